/*
 * Tests MakeOptimalPalette on one-row ifRgb24 images built by MakeImage. The palettes Quantize
 * returns are checked against fixed tables, against the steps of the popularity threshold, against
 * a plain reference selection, and for the progress callback's percentages. ReferencePalette does
 * its own work: it builds a 15-bit histogram and keeps the colours counted more than a threshold
 * that grows with the number of distinct colours. When more candidates remain than were asked for,
 * it picks the one nearest to white first. After that it keeps adding the candidate whose summed
 * inverse squared distance to those already chosen is lowest.
 */
#include <gtest/gtest.h>

#include "image/colorreduce.h"
#include "tests/support/randomimage.h"

#include <algorithm>
#include <vector>

namespace {

TPaletteEntry Entry(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 0}; }
bool Same(const TPaletteEntry &a, const TPaletteEntry &b)
{
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue && a.peFlags == b.peFlags;
}

TMaxLogPalette Quantize(const TDibGraphic &g, int count)
{
    TMaxLogPalette palette;
    // Because 0xAB is neither zero nor any expected channel value, any entry or count the function
    // leaves unwritten shows up as a mismatch.
    std::memset(&palette, 0xAB, sizeof palette); // every byte must be written
    uint8_t reported = 255;
    MakeOptimalPalette(g, palette, uint16_t(count), reported, nullptr);
    return palette;
}

// An ifRgb24 image of the given colours, each repeated `times` times.
void MakeImage(TDibGraphic &g, const std::vector<uint32_t> &colours, int times)
{
    // Pixel i takes colours[i / times]; with two colours and times 3, pixels 0 to 2 get the first
    // colour and pixels 3 to 5 the second.
    const int n = int(colours.size()) * times;
    g.NewImage(n, 1, ifRgb24, nullptr, 0, 0);
    for (int i = 0; i < n; ++i)
        g.SetPixelRgb(i, 0, colours[size_t(i / times)]);
}

TEST(MakeOptimalPaletteTest, SmallImages)
{
    const uint32_t white = 0xFFFFFF, black = 0;
    // White keeps only its top five bits per channel, 31 << 3 = 248, which is why a white image
    // yields grey248 rather than 255.
    const TPaletteEntry grey248 = Entry(248, 248, 248), zero = Entry(0, 0, 0);
    const struct {
        const char *name;
        std::vector<uint32_t> colours;
        int times, count;
        std::vector<TPaletteEntry> leading; // then black up to count
        // Expected palNumEntries; a count of 300 is held to 256.
        int entries;
    } cases[] = {
        {"white only", {white}, 3, 16, {grey248}, 16},
        {"black and white", {black, white}, 3, 16, {zero, grey248}, 16},
        {"black and white, one colour: nearest to white first", {black, white}, 3, 1, {grey248}, 1},
        {"four colours once each: nothing is popular", {0xFF0000, 0x00FF00, 0x0000FF, 0x808080}, 1, 16, {}, 16},
        {"two occurrences are not enough", {0x123456}, 2, 16, {}, 16},
        {"ColorCount above 256 fills 256", {black, white}, 3, 300, {zero, grey248}, 256},
        {"ascending 15-bit order when all fit",
         {0x0000F8, 0xF80000, 0x00F800},
         3,
         4,
         {Entry(248, 0, 0), Entry(0, 248, 0), Entry(0, 0, 248)},
         4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDibGraphic g;
        MakeImage(g, c.colours, c.times);
        const TMaxLogPalette p = Quantize(g, c.count);
        EXPECT_EQ(p.palVersion, 0x0300);
        ASSERT_EQ(p.palNumEntries, c.entries);
        for (int k = 0; k < 256; ++k) {
            // All 256 entries are compared, not only the first `entries`, so everything past the
            // leading colours must be zero-filled.
            const TPaletteEntry expected = k < int(c.leading.size()) ? c.leading[size_t(k)] : zero;
            EXPECT_TRUE(Same(p.palPalEntry[k], expected)) << "entry " << k;
        }
    }
}

TEST(MakeOptimalPaletteTest, ThresholdGrowsWithTheNumberOfDistinctColours)
{
    // distinct colours each occurring 3 times: popular below 1250 distinct
    // (threshold 2), not from 1250 on (threshold 5); 6 times is popular up to
    // 2499 distinct, 11 times up to 4999.
    const struct {
        int distinct, times;
        bool popular;
    } cases[] = {{1249, 3, true},   {1250, 3, false}, {2499, 6, true},    {2500, 6, false}, {4999, 11, true},
                 {5000, 11, false}, {9999, 16, true}, {10000, 16, false}, {10000, 21, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.distinct << " colours x " << c.times);
        std::vector<uint32_t> colours;
        // Index i is split into three 5-bit fields, one per channel, so every i below 32768 gives
        // a different 15-bit colour.
        for (int i = 0; i < c.distinct; ++i) // distinct 15-bit colours
            colours.push_back(Rgb(uint8_t((i & 31) << 3), uint8_t(((i >> 5) & 31) << 3), uint8_t((i >> 10) << 3)));
        TDibGraphic g;
        MakeImage(g, colours, c.times);
        // Two entries are asked for, so the first choice is the one nearest to white among the
        // popular colours, or black padding if none is popular.
        const TMaxLogPalette p = Quantize(g, 2);
        // The first choice, nearest to white, is never black when anything is popular.
        EXPECT_EQ(Same(p.palPalEntry[0], Entry(0, 0, 0)), !c.popular);
    }
}

// The selection as written down: every score summed anew over the chosen ones.
std::vector<TPaletteEntry> ReferencePalette(const TDibGraphic &g, int count)
{
    // One counter per 15-bit colour; the counters saturate at 65535.
    std::vector<uint32_t> histogram(32768, 0);
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) {
            uint32_t &h = histogram[Colour15(g.GetPixelRgb(x, y))];
            if (h < 65535)
                ++h;
        }
    const int distinct = int(std::count_if(histogram.begin(), histogram.end(), [](uint32_t h) { return h > 0; }));
    // A colour must be counted more than t times, so at most 1249 distinct colours, a colour seen
    // twice is dropped and one seen three times kept.
    const uint32_t t = distinct < 1250 ? 2 : distinct < 2500 ? 5 : distinct < 5000 ? 10 : distinct < 10000 ? 15 : 20;
    std::vector<TPaletteEntry> list;
    // Candidates are gathered in ascending 15-bit order, which is the order kept when they all
    // fit.
    for (int i = 0; i < 32768; ++i)
        if (histogram[size_t(i)] > t)
            list.push_back(Entry(uint8_t((i & 31) << 3), uint8_t(((i >> 5) & 31) << 3), uint8_t((i >> 10) << 3)));
    auto d2 = [](const TPaletteEntry &a, const TPaletteEntry &b) {
        const int r = a.peRed - b.peRed, gr = a.peGreen - b.peGreen, bl = a.peBlue - b.peBlue;
        return r * r + gr * gr + bl * bl;
    };
    const int c = int(list.size());
    if (c > count) {
        size_t chosen = 0;
        // The strict < keeps the earliest candidate among those equally near white.
        for (size_t k = 1; k < list.size(); ++k)
            if (d2(list[k], Entry(255, 255, 255)) < d2(list[chosen], Entry(255, 255, 255)))
                chosen = k;
        for (int i = 0; i < count; ++i) {
            // The chosen candidate moves to slot i, and every later k is scored against slots
            // 0..i.
            std::swap(list[size_t(i)], list[chosen]);
            // Scores start at 2^30, and chosen defaults to i + 1, so a candidate is taken only if
            // it scores below that.
            int64_t best = 1073741824;
            chosen = size_t(i + 1);
            for (int k = i + 1; k < c; ++k) {
                int64_t score = 0;
                for (int j = 0; j <= i; ++j) {
                    const int d = d2(list[size_t(k)], list[size_t(j)]);
                    // A candidate equal to a chosen colour gets the maximum score.
                    if (d == 0) {
                        score = 1073741824;
                        break;
                    }
                    // Integer division: a candidate 8 steps away on one channel has d = 64 and
                    // adds 16777216.
                    score += 1073741824 / d;
                }
                if (score < best) {
                    best = score;
                    chosen = size_t(k);
                }
            }
        }
    }
    // Truncates to the chosen first count entries, or pads with black when fewer were popular.
    list.resize(size_t(count), Entry(0, 0, 0));
    return list;
}

TEST(MakeOptimalPaletteTest, EqualsTheReferenceOnRandomImagesOfEveryFormat)
{
    // A fixed seed makes the random images the same on every run.
    std::mt19937 rng(21);
    for (TImageFormat format : kAllFormats)
        for (int count : {1, 16, 256}) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << " colours " << count);
            TDibGraphic g;
            FillRandomImage(g, 120, 90, format, rng);
            // Masking with 0xC0E0F8 keeps 2, 3 and 5 bits, at most 4 * 8 * 32 = 1024 colours,
            // under 1250, so the threshold is 2 and the 10800 pixels repeat most colours.
            if (format == ifRgb24) // few enough colours that many are popular
                for (int y = 0; y < 90; ++y)
                    for (int x = 0; x < 120; ++x)
                        g.SetPixelRgb(x, y, g.GetPixelRgb(x, y) & 0xC0E0F8);
            const TMaxLogPalette p = Quantize(g, count);
            const std::vector<TPaletteEntry> expected = ReferencePalette(g, count);
            int wrong = 0;
            // Only the first count entries are compared.
            for (int k = 0; k < count; ++k)
                wrong += !Same(p.palPalEntry[k], expected[size_t(k)]);
            EXPECT_EQ(wrong, 0);
        }
}

TEST(MakeOptimalPaletteTest, ReportsTheSelectionThroughTheGivenPercentage)
{
    std::vector<uint32_t> colours;
    // Each of the 40 colours appears 3 times, above the threshold of 2, so 40 candidates compete
    // for 16 slots and the selection loop runs.
    for (int i = 0; i < 40; ++i)
        colours.push_back(Rgb(uint8_t(i * 6), uint8_t(255 - i * 6), uint8_t(i * 3)));
    TDibGraphic g;
    MakeImage(g, colours, 3);
    std::vector<int> seen;
    uint8_t reported = 255;
    TMaxLogPalette p;
    // The callback receives a null sender here.
    MakeOptimalPalette(g, p, 16, reported, [&](TImageTransform *sender, uint8_t percent) {
        EXPECT_EQ(sender, nullptr);
        seen.push_back(percent);
    });
    // i of 0..16 for i = 0..15: 0, 6, 12, ..., 93; nothing at 100.
    std::vector<int> expected;
    // One report per chosen entry; the last is 15 * 100 / 16 = 93, and `reported` ends on that
    // value.
    for (int i = 0; i < 16; ++i)
        expected.push_back(i * 100 / 16);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(reported, 93);
}

} // namespace
