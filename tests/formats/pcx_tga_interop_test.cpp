// PCX, DCX and Targa files written by ImageMagick and netpbm (tests/data/pcx
// and tests/data/tga, see tests/data/README.md) read through the registry must
// give the pixels ImageMagick itself reads from them.
#include "formats/formats.h"
#include "image/registry.h"
#include "ppm.h"
#include "tests/support/testname.h"

#include <gtest/gtest.h>

namespace {

// One table row: a file, which image in it to read, the reference PPM and the format the graphic
// must report after loading.
struct Case {
    const char *file;     // under tests/data
    // Single-image files use 1; the three DCX cases use 1, 2 and 3, copied into ImageIndex before
    // the load.
    int page;             // image number (DCX pages)
    const char *expected; // the PPM ImageMagick reads
    TImageFormat format;
};

// Formats are registered once before the suite's first case and unregistered after its last, so
// CreateGraphicForFile can find a graphic class by file name in every case.
class PcxTgaInterop : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { RegisterStartupFormats(); }
    static void TearDownTestSuite() { UnregisterFormats(); }
};

} // namespace

TEST_P(PcxTgaInterop, GivesThePixelsImageMagickReads)
{
    const Case &c = GetParam();
    const QString data = QStringLiteral(BORVANE_TEST_DATA "/");
    const Ppm expected = ReadPpm(data + QLatin1String(c.expected));
    // A zero width is taken to mean the reference was not read, so the case stops here and names
    // that file instead of comparing against an empty picture.
    ASSERT_GT(expected.width, 0) << "missing " << c.expected;

    // The graphic class is picked from the file name alone, and ImageIndex is set before
    // LoadFromFile so the load is asked for that page; for example, page 2 of im_3.dcx must come
    // out as ifColor256.
    std::unique_ptr<TDibGraphic> g = CreateGraphicForFile(QLatin1String(c.file));
    g->ImageIndex = c.page;
    g->LoadFromFile(data + QLatin1String(c.file));
    // Greyscale PCX and TGA files are expected as ifColor256, and 32-bit Targa as ifRgb24.
    EXPECT_EQ(g->ImageFormat(), c.format);
    ExpectSamePixels(*g, expected);
}

// Names join TestNameOf(file) and the page, so the three im_3.dcx cases differ only by _1, _2 and
// _3.
INSTANTIATE_TEST_SUITE_P(
    ImageMagickAndNetpbm, PcxTgaInterop,
    ::testing::Values(
        Case{"pcx/im_1.pcx", 1, "pcx/im_1.ppm", ifBlackWhite}, Case{"pcx/im_8.pcx", 1, "pcx/im_8.ppm", ifColor256},
        Case{"pcx/im_gray.pcx", 1, "pcx/im_gray.ppm", ifColor256}, Case{"pcx/im_24.pcx", 1, "pcx/im_24.ppm", ifRgb24},
        Case{"pcx/im_3.dcx", 1, "pcx/im_3_p1.ppm", ifRgb24}, Case{"pcx/im_3.dcx", 2, "pcx/im_3_p2.ppm", ifColor256},
        Case{"pcx/im_3.dcx", 3, "pcx/im_3_p3.ppm", ifBlackWhite}, Case{"pcx/nb_1.pcx", 1, "pcx/nb_1.ppm", ifBlackWhite},
        Case{"pcx/nb_4_planes.pcx", 1, "pcx/nb_4_planes.ppm", ifColor16},
        Case{"pcx/nb_4_packed.pcx", 1, "pcx/nb_4_packed.ppm", ifColor16},
        Case{"pcx/nb_8.pcx", 1, "pcx/nb_8.ppm", ifColor256}, Case{"pcx/nb_24.pcx", 1, "pcx/nb_24.ppm", ifRgb24},
        Case{"tga/im_24.tga", 1, "tga/im_24.ppm", ifRgb24}, Case{"tga/im_24_rle.tga", 1, "tga/im_24_rle.ppm", ifRgb24},
        Case{"tga/im_24_rle_top.tga", 1, "tga/im_24_rle_top.ppm", ifRgb24},
        Case{"tga/im_32.tga", 1, "tga/im_32.ppm", ifRgb24}, Case{"tga/im_32_rle.tga", 1, "tga/im_32_rle.ppm", ifRgb24},
        Case{"tga/im_cmap.tga", 1, "tga/im_cmap.ppm", ifColor256},
        Case{"tga/im_cmap_rle.tga", 1, "tga/im_cmap_rle.ppm", ifColor256},
        Case{"tga/im_gray.tga", 1, "tga/im_gray.ppm", ifColor256},
        Case{"tga/im_gray_rle.tga", 1, "tga/im_gray_rle.ppm", ifColor256},
        Case{"tga/nb_rgb.tga", 1, "tga/nb_rgb.ppm", ifRgb24},
        Case{"tga/nb_rgb_rle.tga", 1, "tga/nb_rgb_rle.ppm", ifRgb24},
        Case{"tga/nb_cmap.tga", 1, "tga/nb_cmap.ppm", ifColor256},
        Case{"tga/nb_cmap_rle.tga", 1, "tga/nb_cmap_rle.ppm", ifColor256},
        Case{"tga/nb_mono.tga", 1, "tga/nb_mono.ppm", ifColor256},
        Case{"tga/nb_mono_rle.tga", 1, "tga/nb_mono_rle.ppm", ifColor256}),
    [](const auto &info) { return TestNameOf(info.param.file) + "_" + std::to_string(info.param.page); });

// This test is not part of the parameterised suite, so it registers and unregisters formats
// itself.
TEST(PcxTgaInterop, RefusesFourColoursInTwoBitPlanes)
{
    // ppmtopcx -planes=2: two 1-bit planes are no combination Borvane reads.
    RegisterStartupFormats();
    // Only the name picks the graphic class; the file actually loaded is nb_2_planes.pcx.
    std::unique_ptr<TDibGraphic> g = CreateGraphicForFile("x.pcx");
    EXPECT_THROW(g->LoadFromFile(QStringLiteral(BORVANE_TEST_DATA "/pcx/nb_2_planes.pcx")), Exception);
    // EXPECT_THROW does not end the test when it fails, so this line runs either way.
    UnregisterFormats();
}
