#include <gtest/gtest.h>

#include "image/nearestcolour.h"
#include "image/palettes.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

namespace {

TEST(NearestColourTableTest, AnswersAsTheConverterDoes)
{
    std::mt19937 rng(19);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int entries : {1, 2, 10, 16, 256}) {
        for (bool duplicates : {false, true}) {
            SCOPED_TRACE(testing::Message() << entries << " entries" << (duplicates ? " with duplicates" : ""));
            TMaxLogPalette palette{};
            palette.palNumEntries = uint16_t(entries);
            for (int i = 0; i < entries; ++i) {
                // Duplicates and coarse levels make many ties.
                const int level = duplicates ? 85 : 1;
                palette.palPalEntry[i] = {uint8_t(byte(rng) / level * level), uint8_t(byte(rng) / level * level),
                                          uint8_t(byte(rng) / level * level), 0};
            }
            TRgbToPaletteConverter converter(palette);
            TNearestColourTable table(palette);
            int wrong = 0;
            for (int n = 0; n < 200000; ++n) {
                const uint32_t rgb = Rgb(uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)));
                wrong += table.NearestIndex(rgb) != converter.NearestIndex(rgb);
            }
            // Every colour of a few whole cells, corners included.
            for (uint32_t base : {0x000000u, 0xF8F8F8u, 0x408020u})
                for (uint32_t d = 0; d < 512; ++d) {
                    const uint32_t rgb = base + ((d & 7) << 16) + (((d >> 3) & 7) << 8) + (d >> 6);
                    wrong += table.NearestIndex(rgb) != converter.NearestIndex(rgb);
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(NearestColourTableTest, AnswersAsTheConverterDoesForPalettesOfEveryShape)
{
    // The greys leave many entries that can be nearest in a cell away from
    // them, more than the four measured at once; a palette of multiples of 8
    // (an optimal palette's) puts entries on the corners of cells; points
    // close together leave a few cells with nearly every entry.
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> byte(0, 255);
    TMaxLogPalette multiplesOf8{}, cluster{};
    multiplesOf8.palNumEntries = 256;
    cluster.palNumEntries = 200;
    for (int i = 0; i < 256; ++i) {
        multiplesOf8.palPalEntry[i] = {uint8_t(byte(rng) & 0xF8), uint8_t(byte(rng) & 0xF8), uint8_t(byte(rng) & 0xF8),
                                       0};
        cluster.palPalEntry[i] = {uint8_t(100 + byte(rng) % 12), uint8_t(60 + byte(rng) % 12),
                                  uint8_t(200 + byte(rng) % 12), 0};
    }
    const struct {
        const char *name;
        const TMaxLogPalette &palette;
    } palettes[] = {{"greys", DefaultPalette(ifGray256)},
                    {"16 greys", DefaultPalette(ifGray16)},
                    {"default 256 colours", DefaultPalette(ifColor256)},
                    {"default 16 colours", DefaultPalette(ifColor16)},
                    {"multiples of 8", multiplesOf8},
                    {"a cluster", cluster}};
    for (const auto &p : palettes) {
        SCOPED_TRACE(p.name);
        TRgbToPaletteConverter converter(p.palette);
        TNearestColourTable table(p.palette);
        int wrong = 0;
        for (int n = 0; n < 100000; ++n) {
            const uint32_t rgb = Rgb(uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)));
            wrong += table.NearestIndex(rgb) != converter.NearestIndex(rgb);
        }
        // Colours on the edges and corners of cells, where candidates tie.
        for (int r = 0; r < 256; r += 7)
            for (int g = 0; g < 256; g += 7)
                for (int b : {0, 7, 8, 127, 128, 248, 255}) {
                    const uint32_t rgb = Rgb(uint8_t(r), uint8_t(g), uint8_t(b));
                    wrong += table.NearestIndex(rgb) != converter.NearestIndex(rgb);
                }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(NearestColourTableTest, ATieAfterTheFirstFourGoesToTheLowerIndex)
{
    // Asked about (8, 8, 8), the corner of its cell: four entries in the
    // cell's far corner are measured first, then 5 (16, 8, 8) and 0
    // (0, 8, 8), both 64 away; 0 is only as near as 5, and no nearer than
    // its distance to the cell, but it has the lower index.
    TMaxLogPalette palette{};
    palette.palNumEntries = 6;
    const TPaletteEntry entries[] = {{0, 8, 8, 0},    {15, 15, 15, 0}, {15, 15, 14, 0},
                                     {15, 14, 15, 0}, {14, 15, 15, 0}, {16, 8, 8, 0}};
    std::copy(std::begin(entries), std::end(entries), palette.palPalEntry);
    TNearestColourTable table(palette);
    EXPECT_EQ(table.NearestIndex(Rgb(8, 8, 8)), 0);
    EXPECT_EQ(TRgbToPaletteConverter(palette).NearestIndex(Rgb(8, 8, 8)), 0);
}

TEST(NearestColourTableTest, ColoursAskedAgainGetTheSameAnswers)
{
    // A dithered page asks for the same colours again and again: answers
    // kept from earlier questions, and those of colours that pushed them out,
    // are the converter's. The byte above the colour plays no part.
    std::mt19937 rng(29);
    std::uniform_int_distribution<int> byte(0, 255);
    TMaxLogPalette palette{};
    palette.palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        palette.palPalEntry[i] = {uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), 0};
    std::vector<uint32_t> colours(40000);
    for (uint32_t &c : colours)
        c = Rgb(uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)));
    // The greys: most cells have more candidates than the four measured at
    // once, and their searches are the ones kept.
    for (const TMaxLogPalette *p : {static_cast<const TMaxLogPalette *>(&palette), &DefaultPalette(ifGray256)}) {
        TRgbToPaletteConverter converter(*p);
        TNearestColourTable table(*p);
        std::uniform_int_distribution<size_t> pick(0, colours.size() - 1);
        int wrong = 0;
        for (int n = 0; n < 300000; ++n) {
            const uint32_t rgb = colours[pick(rng)];
            const uint32_t above = n % 3 == 0 ? 0xFF000000u : 0;
            wrong += table.NearestIndex(rgb | above) != converter.NearestIndex(rgb);
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(NearestColourTableTest, APalettePaddedWithRepeatsAnswersTheFirstOfThem)
{
    // What the optimal palette of a two-colour page looks like: two colours
    // and 254 black entries; black is also entry 1.
    TMaxLogPalette palette{};
    palette.palNumEntries = 256;
    palette.palPalEntry[0] = {248, 248, 248, 0};
    palette.palPalEntry[2] = {8, 16, 8, 0};
    palette.palPalEntry[3] = {248, 248, 248, 0};
    TRgbToPaletteConverter converter(palette);
    TNearestColourTable table(palette);
    int wrong = 0;
    for (uint32_t rgb = 0; rgb < 0x1000000; rgb += 0x000107)
        wrong += table.NearestIndex(rgb) != converter.NearestIndex(rgb);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(table.NearestIndex(0x000000), 1);
    EXPECT_EQ(table.NearestIndex(0xFFFFFF), 0);
}

TEST(NearestColourTableTest, EmptyPaletteAnswersZero)
{
    TMaxLogPalette palette{};
    TNearestColourTable table(palette);
    EXPECT_EQ(table.NearestIndex(0x123456), 0);
}

} // namespace
