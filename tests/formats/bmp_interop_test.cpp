// BMP files written by ImageMagick and netpbm (tests/data/bmp, see
// tests/data/README.md) must give the pixels ImageMagick itself reads from
// them, stored beside each file as a binary PPM.
#include "formats/bitmapgraphic.h"
#include "ppm.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs a base name under tests/data/bmp with the pixel format the loader must report
// for that file.
struct Case {
    const char *file;
    TImageFormat format;
};

class BmpInterop : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(BmpInterop, GivesThePixelsImageMagickReads)
{
    // The .bmp under test and its reference .ppm come from this one base path, so a case name must
    // match both files.
    const QString base = QStringLiteral(BORVANE_TEST_DATA "/bmp/") + GetParam().file;
    const Ppm expected = ReadPpm(base + ".ppm");
    // Stops the test at once when the reference yields no width, so an absent .ppm is reported as
    // missing rather than as a pixel mismatch.
    ASSERT_GT(expected.width, 0) << "missing " << base.toStdString() << ".ppm";

    TBitmapGraphic g;
    g.LoadFromFile(base + ".bmp");
    EXPECT_EQ(g.ImageFormat(), GetParam().format);
    ExpectSamePixels(g, expected);
}

// The name generator turns each base name into the test name, so a failure names its file.
// im_v5_32 expects ifRgb24 because 32-bit input is reported as 24-bit colour.
INSTANTIATE_TEST_SUITE_P(
    ImageMagickAndNetpbm, BmpInterop,
    ::testing::Values(Case{"im_bmp3_1", ifBlackWhite}, Case{"im_bmp3_4", ifColor16}, Case{"im_bmp3_8", ifColor256},
                      Case{"im_bmp3_8_rle", ifColor256}, Case{"im_bmp3_24", ifRgb24}, Case{"im_bmp2_1", ifBlackWhite},
                      Case{"im_bmp2_4", ifColor16}, Case{"im_bmp2_8", ifColor256}, Case{"im_bmp2_24", ifRgb24},
                      Case{"im_v5_24", ifRgb24}, Case{"im_v5_32", ifRgb24}, Case{"nb_win_1", ifBlackWhite},
                      Case{"nb_win_4", ifColor16}, Case{"nb_win_8", ifColor256}, Case{"nb_win_24", ifRgb24},
                      Case{"nb_os2_1", ifBlackWhite}, Case{"nb_os2_4", ifColor16}, Case{"nb_os2_8", ifColor256},
                      Case{"nb_os2_24", ifRgb24}),
    [](const auto &info) { return std::string(info.param.file); });
