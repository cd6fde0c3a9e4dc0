// Replays the committed fuzzing corpora of every reader in the normal test
// suite, under the sanitizers: each input is refused with one of Borvane's
// exceptions or reads as the reader promises (fuzz::kReaders aborts otherwise).
#include "tests/fuzz/readers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

TEST(FuzzCorpus, EveryCommittedInputReadsOrFailsCleanly)
{
    const size_t saved = ImageMemoryLimit();
    for (const fuzz::TReader &reader : fuzz::kReaders) {
        SCOPED_TRACE(reader.name);
        const QDir dir(QStringLiteral(BORVANE_FUZZ_CORPUS "/") + reader.name);
        const QStringList files = dir.entryList(QDir::Files);
        if (std::string_view(reader.name) == "gbm") {
            EXPECT_FALSE(dir.exists()) << "the frame's seeds would need their option byte";
            continue;
        }
        // An empty folder would test nothing.
        ASSERT_FALSE(files.isEmpty());
        fuzz::SetUpReader(reader);
        int read = 0;
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray bytes = f.readAll();
            read += reader.read(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())) ? 1 : 0;
        }
        // Real files as seeds: most of them read.
        if (reader.mostSeedsRead) {
            EXPECT_GT(read, files.size() / 2);
        }
    }
    SetImageMemoryLimit(saved);
}
