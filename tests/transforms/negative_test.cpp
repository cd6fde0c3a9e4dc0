// The negative transform: values of the grey formats, the palette of colour
// formats, and a second run giving every format back exactly.
#include "transforms/negative.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Fills all BytesPerLine bytes of every row from a Mersenne Twister, so the same seed always gives
// the same bytes.
void FillRandom(TDibGraphic &g, unsigned seed)
{
    std::mt19937 rng(seed);
    for (int y = 0; y < g.Height(); ++y) {
        uint8_t *row = g.ScanLine(y);
        for (int i = 0; i < g.BytesPerLine(); ++i)
            row[i] = uint8_t(rng());
    }
}

} // namespace

TEST(NegativeTransform, TwiceGivesEveryFormatBack)
{
    for (TImageFormat f : {ifBlackWhite, ifGray16, ifGray256, ifColor16, ifColor256, ifRgb24}) {
        SCOPED_TRACE(ImageFormatDescription(f));
        TDibGraphic g;
        g.NewImage(13, 5, f, nullptr, 300, 200);
        // The format value doubles as the seed, so each format gets different but repeatable
        // content.
        FillRandom(g, f);
        // Pixel bytes and palette are snapshotted here so both runs can be compared against the
        // untouched image.
        std::vector<uint8_t> before(g.Bits(), g.Bits() + g.ImageSize());
        const TMaxLogPalette palette = g.LogPalette();
        TNegativeTransform t;
        t.Apply(g);
        // Colour-palette images keep their pixels and change their palette.
        const bool samePixels = std::memcmp(before.data(), g.Bits(), before.size()) == 0;
        const bool samePalette = std::memcmp(&palette, &g.LogPalette(), sizeof palette) == 0;
        // Only the two colour-palette formats keep their pixel bytes; the grey formats and true
        // colour rewrite them.
        EXPECT_EQ(f == ifColor16 || f == ifColor256, samePixels);
        // Exactly one of the two changes: pixel formats keep their palette, palette formats keep
        // their pixels.
        EXPECT_NE(samePixels, samePalette);
        // A second run must restore bytes and palette exactly, and the resolution given to
        // NewImage must survive both runs.
        t.Apply(g);
        ASSERT_EQ(before.size(), g.ImageSize());
        EXPECT_EQ(0, std::memcmp(before.data(), g.Bits(), before.size()));
        EXPECT_EQ(0, std::memcmp(&palette, &g.LogPalette(), sizeof palette));
        EXPECT_EQ(300, g.XDotsPerInch());
        EXPECT_EQ(200, g.YDotsPerInch());
    }
}

TEST(NegativeTransform, InvertsValuesOrPaletteByFormat)
{
    TDibGraphic grey;
    grey.NewImage(3, 1, ifGray256, nullptr, 0, 0);
    grey.SetPixelIndex(0, 0, 0);
    grey.SetPixelIndex(1, 0, 10);
    grey.SetPixelIndex(2, 0, 255);
    TDibGraphic grey16;
    grey16.NewImage(2, 1, ifGray16, nullptr, 0, 0);
    grey16.SetPixelIndex(0, 0, 3);
    grey16.SetPixelIndex(1, 0, 15);
    TDibGraphic colour;
    colour.NewImage(1, 1, ifColor256, nullptr, 0, 0);
    colour.SetPixelIndex(0, 0, 4);
    TDibGraphic rgb;
    rgb.NewImage(1, 1, ifRgb24, nullptr, 0, 0);
    rgb.SetPixelRgb(0, 0, 0x102030);

    std::vector<int> percents;
    TNegativeTransform t;
    // Records every percentage reported, in order.
    t.OnProgress = [&](TImageTransform *, uint8_t p) { percents.push_back(p); };
    t.Apply(grey);
    // A one-row image reports just 0 and 100, with no repeat for its single row.
    EXPECT_EQ((std::vector<int>{0, 100}), percents);
    t.Apply(grey16);
    t.Apply(colour);
    t.Apply(rgb);

    // Each value becomes 255 minus itself: 0 to 255, 10 to 245, 255 to 0; on Gray16 it is 15
    // minus: 3 to 12, 15 to 0.
    EXPECT_EQ(255u, grey.GetPixelIndex(0, 0));
    EXPECT_EQ(245u, grey.GetPixelIndex(1, 0));
    EXPECT_EQ(0u, grey.GetPixelIndex(2, 0));
    EXPECT_EQ(12u, grey16.GetPixelIndex(0, 0));
    EXPECT_EQ(0u, grey16.GetPixelIndex(1, 0));
    // The index stays 4; only the palette entry behind it is inverted.
    EXPECT_EQ(4u, colour.GetPixelIndex(0, 0));
    EXPECT_EQ(Rgb(255 - 170, 255, 255), colour.GetPixelRgb(0, 0)); // default entry 4 is (170, 0, 0)
    // Each channel of 0x102030 becomes 0xFF minus itself: 0x10 to 0xEF, 0x20 to 0xDF, 0x30 to
    // 0xCF.
    EXPECT_EQ(0xEFDFCFu, rgb.GetPixelRgb(0, 0));
}
