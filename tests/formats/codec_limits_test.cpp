// The TIFF, PNG and JPEG readers refuse pages too large for the image memory.
// (Their fuzzing corpora replay with every other reader's: tests/fuzz.)
#include "tests/fuzz/codec_input.h"
#include "tests/support/throws.h"

#include <gtest/gtest.h>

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
        EXPECT_TRUE(Throws<EVantrelError>([&] { g->LoadImageFromStream(in, 1); }, "CreateDibSection failed")) << c.file;
        EXPECT_TRUE(g->Empty()) << c.file; // a failed NewImage leaves the image empty
    }
}
