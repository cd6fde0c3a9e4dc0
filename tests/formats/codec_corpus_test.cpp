// Replays the committed fuzzing corpora of the TIFF, PNG and JPEG readers:
// every input either fails with one of Borvane's exceptions or gives a whole
// image (ReadCodecInput aborts otherwise, and the sanitizers watch the rest).
// Also checks that pages too large for the image memory are refused.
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

// Headers that claim 60000 x 60000 pixels (tests/data/*/huge.*): refused with
// NewImage's message before any pixel is decoded or any large block is taken.
TEST(CodecLimits, PagesBeyondTheImageMemoryLimitAreRefused)
{
    struct Case {
        const char *file;
        TFuzzCodec codec;
    } cases[] = {{"/tiff/huge.tif", TFuzzCodec::Tiff},
                 {"/png/huge.png", TFuzzCodec::Png},
                 {"/jpeg/huge.jpg", TFuzzCodec::Jpeg}};
    for (const Case &c : cases) {
        std::unique_ptr<TDibGraphic> g = NewCodecGraphic(c.codec);
        g->NewImage(2, 3, ifGray256, nullptr, 0, 0);
        TFileStream in(QStringLiteral(BORVANE_TEST_DATA) + c.file, TFileStream::fmOpenRead);
        try {
            g->LoadImageFromStream(in, 1);
            ADD_FAILURE() << c.file << " was read";
        } catch (const EVantrelError &e) {
            EXPECT_STREQ("CreateDibSection failed", e.what()) << c.file;
        }
        EXPECT_TRUE(g->Empty()) << c.file; // a failed NewImage leaves the image empty
    }
}
