/*
 * Tests the conversion between image formats against per-pixel references: a plain copy through
 * SetPixelRgb, or ReferenceDiffusion, which spreads each pixel's colour error with the
 * Floyd–Steinberg weights. The tests cover every pair of formats, with and without dithering, on
 * random images. They also check how TargetPalette is filled, kept or reused from one run to the
 * next, and the exact order of progress reports. The last test checks that an exception thrown by
 * the OnProgress handler leaves ApplyOnDest unchanged.
 */
#include <gtest/gtest.h>

#include "image/colorreduce.h"
#include "image/palettes.h"
#include "image/stretch.h"
#include "tests/support/randomimage.h"
#include "tests/support/throws.h"
#include "transforms/imageformat.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Collects every reported percentage of one run. The handler is cleared before returning because
// it captures the local `seen`, which no longer exists after the return.
std::vector<int> Progress(TImageFormatTransform &t, const TDibGraphic &src, TDibGraphic &dst)
{
    std::vector<int> seen;
    t.OnProgress = [&](TImageTransform *, uint8_t p) { seen.push_back(p); };
    t.ApplyOnDest(src, dst);
    t.OnProgress = nullptr;
    return seen;
}

// The conversion with dithering, pixel by pixel as it is defined.
void ReferenceDiffusion(const TDibGraphic &src, TDibGraphic &dst)
{
    const int w = src.Width();
    std::vector<int> cur(size_t(w) * 3), next(size_t(w) * 3, 0);
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    auto at = [&](int x) { return Rgb(uint8_t(cur[3 * x]), uint8_t(cur[3 * x + 1]), uint8_t(cur[3 * x + 2])); };
    for (int y = 0; y < src.Height(); ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = src.GetPixelRgb(x, y);
            // Rgb packs red into bits 16-23, green into 8-15 and blue into 0-7.
            const int c[3] = {int(p >> 16) & 0xFF, int(p >> 8) & 0xFF, int(p) & 0xFF};
            for (int k = 0; k < 3; ++k) {
                // The carried error is added before clamping. `next` is then cleared so the coming
                // row can gather its own error.
                cur[size_t(3 * x + k)] = clamp(next[size_t(3 * x + k)] + c[k]);
                next[size_t(3 * x + k)] = 0;
            }
        }
        // The first pixel receives error from the row above but spreads none of its own.
        dst.SetPixelRgb(0, y, at(0));
        for (int x = 1; x < w - 1; ++x) {
            dst.SetPixelRgb(x, y, at(x));
            // The error is measured against the colour the destination actually stored, not the
            // requested one.
            const uint32_t q = dst.GetPixelRgb(x, y);
            const int chosen[3] = {int(q >> 16) & 0xFF, int(q >> 8) & 0xFF, int(q) & 0xFF};
            for (int k = 0; k < 3; ++k) {
                const int e = cur[size_t(3 * x + k)] - chosen[k];
                // Integer division truncates, so part of the error can be lost. For e = 32 the
                // four shares are 14, 6, 10 and 2, which add up to 32. For e = 20 they are 8, 3, 6
                // and 1, which add up to 18.
                cur[size_t(3 * (x + 1) + k)] = clamp(cur[size_t(3 * (x + 1) + k)] + 7 * e / 16);
                next[size_t(3 * (x - 1) + k)] = clamp(next[size_t(3 * (x - 1) + k)] + 3 * e / 16);
                next[size_t(3 * x + k)] = clamp(next[size_t(3 * x + k)] + 5 * e / 16);
                next[size_t(3 * (x + 1) + k)] = clamp(next[size_t(3 * (x + 1) + k)] + e / 16);
            }
        }
        // The last pixel spreads nothing either. At width 1 this writes the same pixel as the
        // first-pixel step, and at width 2 no pixel runs the inner loop.
        dst.SetPixelRgb(w - 1, y, at(w - 1));
    }
}

TEST(ImageFormatTransformTest, EqualsThePerPixelReferenceForEveryFormatPair)
{
    std::mt19937 rng(31);
    // The second size carries the diffused errors over many rows and columns;
    // three pixels is the narrowest row that spreads any.
    for (auto [width, height] : {std::pair{23, 17}, std::pair{64, 40}, std::pair{3, 9}})
    for (TImageFormat from : kAllFormats)
        for (TImageFormat to : kAllFormats)
            for (bool dither : {false, true}) {
                SCOPED_TRACE(testing::Message() << width << "x" << height << " " << int(from) << " to " << int(to)
                                                << (dither ? " dithered" : ""));
                // Only the 23-wide size also runs without dithering; the other sizes exist for
                // error diffusion.
                if (width != 23 && !dither)
                    continue;
                TDibGraphic src, dst, reference;
                FillRandomImage(src, width, height, from, rng);
                TImageFormatTransform t;
                t.TargetFormat = to;
                t.ErrorDiffusion = dither;
                t.OptimizePalette = true;
                t.ApplyOnDest(src, dst);
                ASSERT_EQ(dst.ImageFormat(), to);
                EXPECT_EQ(dst.XDotsPerInch(), 150);
                EXPECT_EQ(dst.YDotsPerInch(), 200);
                const TMaxLogPalette *palette = nullptr;
                TMaxLogPalette optimal;
                // With OptimizePalette, the transform's TargetPalette must equal a fresh
                // MakeOptimalPalette of the source for 16 or 256 colours. The reference is built
                // on that same palette.
                if (to == ifColor16 || to == ifColor256) {
                    uint8_t reported = 255;
                    MakeOptimalPalette(src, optimal, to == ifColor16 ? 16 : 256, reported, nullptr);
                    palette = &optimal;
                    EXPECT_EQ(std::memcmp(&t.TargetPalette, &optimal, sizeof optimal), 0);
                }
                // The other formats get nullptr, meaning the format's own palette.
                reference.NewImage(width, height, to, palette, 0, 0);
                // Conversion to true colour is never dithered, so it always equals the plain copy.
                if (dither && to != ifRgb24) {
                    ReferenceDiffusion(src, reference);
                } else {
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x)
                            reference.SetPixelRgb(x, y, src.GetPixelRgb(x, y));
                }
                // Both the palette and the bits, row padding included, are compared byte for byte.
                EXPECT_EQ(std::memcmp(&dst.LogPalette(), &reference.LogPalette(), sizeof(TMaxLogPalette)), 0);
                EXPECT_EQ(std::memcmp(dst.Bits(), reference.Bits(), dst.ImageSize()), 0);
            }
}

// ErrorDiffusion is left at its default, which this comparison with ReferenceDiffusion treats as
// on.
TEST(ImageFormatTransformTest, DitheringToAKeptPaletteOfTwoColoursEqualsTheReference)
{
    // Two entries are chosen between by a plane through colour space, not by
    // the palette search: any two colours, ties to the first.
    std::mt19937 rng(5);
    const TPaletteEntry pairs[][2] = {{{200, 30, 90, 0}, {10, 220, 140, 0}},
                                      {{255, 255, 255, 0}, {0, 0, 0, 0}},
                                      {{0, 0, 0, 0}, {2, 0, 0, 0}}, // many ties
                                      {{90, 90, 90, 0}, {90, 90, 90, 0}}};
    for (const auto &pair : pairs) {
        TDibGraphic src, dst, reference;
        FillRandomImage(src, 37, 21, ifRgb24, rng);
        TImageFormatTransform t;
        t.TargetFormat = ifColor16;
        t.OptimizePalette = false;
        // Only two of the sixteen entries a 4-bit image could index are given.
        t.TargetPalette.palNumEntries = 2;
        t.TargetPalette.palPalEntry[0] = pair[0];
        t.TargetPalette.palPalEntry[1] = pair[1];
        t.ApplyOnDest(src, dst);
        ASSERT_EQ(dst.LogPalette().palNumEntries, 2);
        // The reference uses the destination's own palette, so only the choice of each pixel is
        // compared.
        reference.NewImage(37, 21, ifColor16, &dst.LogPalette(), 0, 0);
        ReferenceDiffusion(src, reference);
        EXPECT_EQ(std::memcmp(dst.Bits(), reference.Bits(), dst.ImageSize()), 0)
            << int(pair[0].peRed) << " " << int(pair[1].peRed);
    }
}

TEST(ImageFormatTransformTest, DitheringOntoFullPalettesEqualsTheReference)
{
    // The optimal palettes of small random pictures are mostly black: these
    // palettes give the nearest-colour search work, short candidate lists
    // and long ones (the greys), repeated entries and ties. The narrow and
    // low sizes are where two rows in work at once start and end: one row
    // alone, a lower row that starts after the upper one has ended, and one
    // that starts two pixels behind.
    std::mt19937 rng(41);
    std::uniform_int_distribution<int> byte(0, 255);
    TMaxLogPalette randomColours{}, fewColours{}, coarseColours{};
    randomColours.palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        randomColours.palPalEntry[i] = {uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), 0};
    // Entries 0 and 2 are equal, so every pixel closest to that colour has a tie to break.
    fewColours.palNumEntries = 3;
    fewColours.palPalEntry[0] = {250, 240, 10, 0};
    fewColours.palPalEntry[1] = {20, 30, 200, 0};
    fewColours.palPalEntry[2] = {250, 240, 10, 0};
    coarseColours.palNumEntries = 256; // components multiples of 85: many ties and repeats
    for (int i = 0; i < 256; ++i)
        coarseColours.palPalEntry[i] = {uint8_t(byte(rng) / 85 * 85), uint8_t(byte(rng) / 85 * 85),
                                        uint8_t(byte(rng) / 85 * 85), 0};
    const struct {
        const char *name;
        TImageFormat format;
        const TMaxLogPalette *palette; // nullptr: the format's own
    } targets[] = {
        {"default 256 colours", ifColor256, &DefaultPalette(ifColor256)},
        {"greys", ifGray256, nullptr},
        {"16 greys", ifGray16, nullptr},
        {"default 16 colours", ifColor16, &DefaultPalette(ifColor16)},
        {"random colours", ifColor256, &randomColours},
        {"three colours, one repeated", ifColor16, &fewColours},
        {"coarse colours", ifColor256, &coarseColours},
    };
    // The two large sizes are followed by every size from 1 x 1 to 6 x 3.
    std::vector<std::pair<int, int>> sizes{{97, 31}, {160, 64}};
    for (int width = 1; width <= 6; ++width)
        for (int height = 1; height <= 3; ++height)
            sizes.emplace_back(width, height);
    for (const auto &target : targets)
        for (auto [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << target.name << ", " << width << "x" << height);
            TDibGraphic src, dst, reference;
            FillRandomImage(src, width, height, ifRgb24, rng);
            TImageFormatTransform t;
            t.TargetFormat = target.format;
            t.OptimizePalette = false;
            // Without a preset, TargetPalette stays empty and the transform falls back to the
            // format's own palette.
            if (target.palette)
                t.TargetPalette = *target.palette;
            t.ApplyOnDest(src, dst);
            reference.NewImage(width, height, target.format, &dst.LogPalette(), 0, 0);
            ReferenceDiffusion(src, reference);
            // ASSERT stops the sweep at the first mismatch so that the trace names that case.
            ASSERT_EQ(std::memcmp(dst.Bits(), reference.Bits(), dst.ImageSize()), 0);
        }
}

// Pure black and white are both exact in the target, so dithering spreads zero error and every
// pixel must come back unchanged.
TEST(ImageFormatTransformTest, BlackAndWhitePicturesStayExact)
{
    TDibGraphic src, dst;
    src.NewImage(41, 13, ifRgb24, nullptr, 0, 0);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 41; ++x)
            src.SetPixelRgb(x, y, (x * 7 + y * y) % 5 < 2 ? 0xFFFFFF : 0);
    TImageFormatTransform t;
    t.TargetFormat = ifBlackWhite;
    t.ApplyOnDest(src, dst);
    int wrong = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 41; ++x)
            wrong += dst.GetPixelRgb(x, y) != src.GetPixelRgb(x, y);
    EXPECT_EQ(wrong, 0);
}

TEST(ImageFormatTransformTest, NarrowImagesSpreadNoError)
{
    // One and two pixels wide only the first- and last-pixel rules apply:
    // every pixel is its own nearest palette entry.
    std::mt19937 rng(8);
    for (int width : {1, 2}) {
        SCOPED_TRACE(width);
        TDibGraphic src, dithered, plain;
        FillRandomImage(src, width, 30, ifRgb24, rng);
        TImageFormatTransform t;
        t.TargetFormat = ifGray16;
        t.ApplyOnDest(src, dithered);
        // The same transform is run again with dithering off, on the same source.
        t.ErrorDiffusion = false;
        t.ApplyOnDest(src, plain);
        EXPECT_EQ(std::memcmp(dithered.Bits(), plain.Bits(), plain.ImageSize()), 0);
    }
}

TEST(ImageFormatTransformTest, ApplyOnTheSameFormatChangesNothing)
{
    std::mt19937 rng(2);
    TDibGraphic g, before;
    FillRandomImage(g, 9, 9, ifColor16, rng);
    before.Assign(&g);
    TImageFormatTransform t;
    t.TargetFormat = ifColor16;
    bool called = false;
    t.OnProgress = [&](TImageTransform *, uint8_t) { called = true; };
    t.Apply(g);
    EXPECT_FALSE(called);
    // A palette count of 0 shows that the same-format shortcut returns before any palette is
    // loaded or quantized.
    EXPECT_EQ(t.TargetPalette.palNumEntries, 0); // not even a palette was chosen
    EXPECT_EQ(std::memcmp(g.Bits(), before.Bits(), g.ImageSize()), 0);
    EXPECT_EQ(std::memcmp(&g.LogPalette(), &before.LogPalette(), sizeof(TMaxLogPalette)), 0);

    // ApplyOnDest always converts: true colour to true colour is a copy.
    TDibGraphic rgb, copy;
    FillRandomImage(rgb, 9, 9, ifRgb24, rng);
    t.TargetFormat = ifRgb24;
    // The copy still reports 0 and 100.
    EXPECT_EQ(Progress(t, rgb, copy), (std::vector<int>{0, 100}));
    EXPECT_EQ(std::memcmp(rgb.Bits(), copy.Bits(), rgb.ImageSize()), 0);
    // Apply to another format does convert.
    t.TargetFormat = ifGray256;
    t.Apply(rgb);
    EXPECT_EQ(rgb.ImageFormat(), ifGray256);
}

TEST(ImageFormatTransformTest, TargetPaletteIsKeptBetweenRuns)
{
    std::mt19937 rng(6);
    TDibGraphic src, first, second, third;
    FillRandomImage(src, 20, 10, ifRgb24, rng);
    TImageFormatTransform t;
    t.TargetFormat = ifColor256;
    t.OptimizePalette = false;
    t.ErrorDiffusion = false;
    // Empty: the default 256-colour palette is loaded and used.
    t.ApplyOnDest(src, first);
    EXPECT_EQ(t.TargetPalette.palNumEntries, 256);
    EXPECT_EQ(std::memcmp(&first.LogPalette(), &DefaultPalette(ifColor256), sizeof(TMaxLogPalette)), 0);
    EXPECT_EQ(first.LogPalette().palPalEntry[30].peRed, 227);

    // A preset palette of 10 entries is used as it is.
    std::memset(&t.TargetPalette, 0, sizeof t.TargetPalette);
    t.TargetPalette.palNumEntries = 10;
    for (int i = 0; i < 10; ++i)
        t.TargetPalette.palPalEntry[i] = {uint8_t(i * 25), uint8_t(255 - i * 25), 40, 0};
    t.ApplyOnDest(src, second);
    EXPECT_EQ(second.LogPalette().palNumEntries, 10);
    EXPECT_EQ(second.LogPalette().palPalEntry[3].peRed, 75);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_LT(second.GetPixelIndex(x, y), 10u);

    // A palette quantized for 256 colours, reused for a 16-colour image,
    // gives it its first 16 entries: a 4-bit pixel cannot index more.
    t.OptimizePalette = true;
    // OptimizePalette overwrites TargetPalette with 256 quantized entries, which the next run then
    // reuses.
    t.ApplyOnDest(src, first);
    ASSERT_EQ(t.TargetPalette.palNumEntries, 256);
    t.OptimizePalette = false;
    t.ErrorDiffusion = true;
    t.TargetFormat = ifColor16;
    t.ApplyOnDest(src, third);
    EXPECT_EQ(third.LogPalette().palNumEntries, 16);
    // The first 16 entries of four bytes each must match.
    EXPECT_EQ(std::memcmp(third.LogPalette().palPalEntry, t.TargetPalette.palPalEntry, 16 * 4), 0);
    EXPECT_EQ(t.TargetPalette.palNumEntries, 256); // kept as it was
}

TEST(ImageFormatTransformTest, ProgressOfQuantizingAndRows)
{
    TDibGraphic src, dst;
    src.NewImage(300, 21, ifRgb24, nullptr, 0, 0);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 300; ++x)
            src.SetPixelRgb(x, y, Rgb(uint8_t(x % 100 / 5 * 12), uint8_t(y / 7 * 80), 100)); // 60 colours
    TImageFormatTransform t;

    // Rows only, and with OptimizePalette the first row already says 50 %.
    t.TargetFormat = ifBlackWhite;
    std::vector<int> seen = Progress(t, src, dst);
    std::vector<int> expected{0};
    for (int y = 0; y < 21; ++y)
        expected.push_back((y + (20 - y) / 2) * 100 / 20);
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(seen[1], 50);

    t.OptimizePalette = false;
    seen = Progress(t, src, dst);
    expected = {0};
    // Without quantizing, row 0 reports only 0, then row y reports y * 5 up to 100.
    for (int y = 1; y < 21; ++y)
        expected.push_back(y * 100 / 20);
    EXPECT_EQ(seen, expected);

    // Quantizing fills 0-50 % when dithering; a percentage may repeat.
    t.OptimizePalette = true;
    t.TargetFormat = ifColor16;
    seen = Progress(t, src, dst);
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Exactly one report at 50, the point where quantizing ends and the rows begin.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 50), 1);
    EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 50; }), 5);

    // Without dithering quantizing fills 0-99 %, then 100.
    t.ErrorDiffusion = false;
    seen = Progress(t, src, dst);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The next-to-last report must be above 80, so quantizing covers most of the range.
    EXPECT_GT(*(seen.end() - 2), 80);
}

TEST(ImageFormatTransformTest, DitheredRowsReportInOrderAndStopOnAHandlersException)
{
    std::mt19937 rng(8);
    TDibGraphic src, dst;
    FillRandomImage(src, 400, 300, ifRgb24, rng);
    TImageFormatTransform t;
    t.TargetFormat = ifBlackWhite;
    t.OptimizePalette = false;
    // The expected percentages are y * 100 / 299 without repeats. Rows 1 and 2 give 0, merged into
    // the first report, and row 3 gives 1.
    std::vector<int> expected{0};
    for (int y = 1; y < 300; ++y)
        if (y * 100 / 299 != expected.back())
            expected.push_back(y * 100 / 299);
    // The whole sequence is compared, so reports arriving out of row order fail.
    EXPECT_EQ(Progress(t, src, dst), expected);

    // Thrown at the first, a middle and a late report. The exception must leave ApplyOnDest with
    // its own type and message.
    for (int stopAt : {1, 50, 99}) {
        SCOPED_TRACE(stopAt);
        t.OnProgress = [&](TImageTransform *, uint8_t p) {
            if (p == stopAt)
                throw std::runtime_error("stopped by the handler");
        };
        EXPECT_TRUE(Throws<std::runtime_error>([&] { t.ApplyOnDest(src, dst); }, "stopped by the handler"));
    }
}

} // namespace
