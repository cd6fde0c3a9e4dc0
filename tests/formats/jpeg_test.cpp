// TJpegGraphic on files written by libjpeg-turbo's cjpeg and ImageMagick
// (tests/data/jpeg, see tests/data/README.md), compared with what ImageMagick
// reads from them.
#include "formats/jpeg/jpeggraphic.h"
#include "tests/formats/codec_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace {

std::string Load(TJpegGraphic &g, const char *file, const std::type_info **raised = nullptr)
{
    TFileStream in(CodecData("jpeg", file), TFileStream::fmOpenRead);
    try {
        g.LoadImageFromStream(in, 1);
    } catch (const Exception &e) {
        if (raised)
            *raised = &typeid(e);
        return e.what();
    }
    return "";
}

} // namespace

TEST(JpegGraphic, ReadsBaselineProgressiveAndGreyFilesAsImageMagickDoes)
{
    struct Case {
        const char *file, *reference;
        TImageFormat format;
    } cases[] = {
        {"baseline.jpg", "baseline.ppm", ifRgb24},
        {"progressive.jpg", "progressive.ppm", ifRgb24},
        {"gray.jpg", "gray.ppm", ifGray256},
    };
    for (const Case &c : cases) {
        TJpegGraphic g;
        ASSERT_EQ("", Load(g, c.file)) << c.file;
        EXPECT_EQ(c.format, g.ImageFormat()) << c.file;
        EXPECT_EQ(0, LargestDifference(g, QImage(CodecData("jpeg", c.reference)))) << c.file;
        EXPECT_EQ(0, g.Warnings());
        // cjpeg's JFIF density has no unit: the screen's resolution.
        EXPECT_EQ(ScreenLogicalDpiX(), g.XDotsPerInch());
    }
}

TEST(JpegGraphic, DotsPerCentimetreBecomeDotsPerInch)
{
    TJpegGraphic g;
    ASSERT_EQ("", Load(g, "dpcm.jpg"));
    EXPECT_EQ(300, g.XDotsPerInch()); // 118 x 2.54 = 299.72
    EXPECT_EQ(300, g.YDotsPerInch());
}

TEST(JpegGraphic, AFileCutShortStillLoadsWithAWarningCounted)
{
    TJpegGraphic g;
    ASSERT_EQ("", Load(g, "cut_short.jpg"));
    EXPECT_EQ(64, g.Width());
    EXPECT_EQ(48, g.Height());
    EXPECT_GT(g.Warnings(), 0);
    // The top row was in the file: red fading towards blue, not blank.
    EXPECT_GT(int(g.GetPixelRgb(0, 0) >> 16), 200);
}

TEST(JpegGraphic, LibjpegErrorsCarryItsTextAsTheBaseException)
{
    struct Case {
        const char *file, *message;
    } cases[] = {
        {"cmyk.jpg", "Unsupported color conversion request"},
        {"empty.jpg", "Empty input file"},
        {"not_jpeg.jpg", "Not a JPEG file: starts with 0x89 0x50"},
    };
    for (const Case &c : cases) {
        TJpegGraphic g;
        g.NewImage(2, 2, ifRgb24, nullptr, 0, 0);
        const std::type_info *raised = nullptr;
        EXPECT_EQ(c.message, Load(g, c.file, &raised));
        ASSERT_NE(nullptr, raised);
        EXPECT_EQ(typeid(Exception), *raised) << c.file;
        EXPECT_EQ(2, g.Width()) << c.file; // failed before NewImage: the previous image stays
    }
}
