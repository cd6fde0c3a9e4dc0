// Images of every pixel format handed to Leptonica without a file.
#include <gtest/gtest.h>

#include "image/dibgraphic.h"
#include "ocr/pix.h"

#include <allheaders.h>

namespace {

struct FormatCase {
    TImageFormat format;
    int pixDepth;
};

class ToPixFormats : public ::testing::TestWithParam<FormatCase> {};

// Odd sizes make every row end in padding, where a wrong stride shows.
constexpr int kW = 37, kH = 5;

// Leptonica's grey for a pixel of the converted image, whatever its depth.
int GreyAt(Pix *pix, int x, int y)
{
    l_uint32 v = 0;
    pixGetPixel(pix, x, y, &v);
    switch (pixGetDepth(pix)) {
    case 1: return v ? 0 : 255;
    case 8: return int(v);
    default: {
        l_int32 r, g, b;
        extractRGBValues(v, &r, &g, &b);
        return (r + g + b) / 3;
    }
    }
}

TEST_P(ToPixFormats, KeepsEveryPixelSizeAndResolution)
{
    const FormatCase c = GetParam();
    TDibGraphic image;
    image.NewImage(kW, kH, c.format, nullptr, 200, 150);
    // A black diagonal on white, written by colour so that the palette decides the index.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            image.SetPixelRgb(x, y, x % kW == (y * 7) % kW ? Rgb(0, 0, 0) : Rgb(255, 255, 255));
    PixPtr pix = ToPix(image);
    ASSERT_TRUE(pix);
    EXPECT_EQ(pixGetWidth(pix.get()), kW);
    EXPECT_EQ(pixGetHeight(pix.get()), kH);
    EXPECT_EQ(pixGetDepth(pix.get()), c.pixDepth);
    EXPECT_EQ(pixGetXRes(pix.get()), 200);
    EXPECT_EQ(pixGetYRes(pix.get()), 150);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(GreyAt(pix.get(), x, y) < 128, x == (y * 7) % kW) << "x " << x << " y " << y;
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ToPixFormats,
                         ::testing::Values(FormatCase{ifBlackWhite, 1}, FormatCase{ifGray16, 8},
                                           FormatCase{ifGray256, 8}, FormatCase{ifColor16, 32},
                                           FormatCase{ifColor256, 32}, FormatCase{ifRgb24, 32}));

TEST(ToPix, OneBitPolarityFollowsThePalette)
{
    // Index 1 black (as some scanners write it) and index 1 white must both
    // give Leptonica 1 for black.
    for (bool oneIsBlack : {false, true}) {
        TMaxLogPalette pal{0x300, 2, {}};
        pal.palPalEntry[oneIsBlack ? 1 : 0] = {0, 0, 0, 0};
        pal.palPalEntry[oneIsBlack ? 0 : 1] = {255, 255, 255, 0};
        TDibGraphic image;
        image.NewImage(9, 2, ifBlackWhite, &pal, 300, 300);
        image.SetPixelIndex(3, 1, oneIsBlack ? 1 : 0); // the one black pixel
        for (int x = 0; x < 9; ++x)
            if (x != 3)
                image.SetPixelIndex(x, 1, oneIsBlack ? 0 : 1);
        for (int x = 0; x < 9; ++x)
            image.SetPixelIndex(x, 0, oneIsBlack ? 0 : 1);
        PixPtr pix = ToPix(image);
        l_int32 count = 0;
        pixCountPixels(pix.get(), &count, nullptr);
        EXPECT_EQ(count, 1) << "index 1 black: " << oneIsBlack;
        l_uint32 v = 0;
        pixGetPixel(pix.get(), 3, 1, &v);
        EXPECT_EQ(v, 1u);
    }
}

TEST(ToPix, ImageWithoutResolutionIsTakenAt300Dpi)
{
    TDibGraphic image;
    image.NewImage(4, 4, ifGray256, nullptr, 1, 1);
    image.SetXDotsPerInch(0);
    image.SetYDotsPerInch(0);
    PixPtr pix = ToPix(image);
    EXPECT_EQ(pixGetXRes(pix.get()), 300);
    EXPECT_EQ(pixGetYRes(pix.get()), 300);
}

TEST(ToPix, EmptyImageIsRefused)
{
    TDibGraphic image;
    EXPECT_THROW(ToPix(image), EVantrelError);
}

} // namespace
