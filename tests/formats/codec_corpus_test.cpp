// Replays the committed fuzzing corpora of the TIFF, PNG and JPEG readers:
// every input either fails with one of Borvane's exceptions or gives a whole
// image (ReadCodecInput aborts otherwise, and the sanitizers watch the rest).
#include "tests/fuzz/codec_input.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

TEST(CodecCorpus, EveryCommittedInputReadsOrFailsCleanly)
{
    struct Corpus {
        const char *folder;
        TFuzzCodec codec;
    } corpora[] = {{"tiff", TFuzzCodec::Tiff}, {"png", TFuzzCodec::Png}, {"jpeg", TFuzzCodec::Jpeg}};
    const size_t saved = ImageMemoryLimit();
    SetImageMemoryLimit(size_t(64) << 20); // as the fuzz targets run
    for (const Corpus &c : corpora) {
        const QDir dir(QStringLiteral(BORVANE_FUZZ_CORPUS "/") + c.folder);
        const QStringList files = dir.entryList(QDir::Files);
        ASSERT_FALSE(files.isEmpty()) << c.folder;
        int read = 0;
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            read += ReadCodecInput(c.codec, reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        }
        // The seeds are real files: most of them read.
        EXPECT_GT(read, files.size() / 2) << c.folder;
    }
    SetImageMemoryLimit(saved);
}
