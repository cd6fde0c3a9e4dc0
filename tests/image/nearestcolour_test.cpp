#include <gtest/gtest.h>

#include "image/nearestcolour.h"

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
    TRgbToPaletteConverter converter(palette);
    TNearestColourTable table(palette);
    std::uniform_int_distribution<size_t> pick(0, colours.size() - 1);
    int wrong = 0;
    for (int n = 0; n < 300000; ++n) {
        const uint32_t rgb = colours[pick(rng)];
        const uint32_t above = n % 3 == 0 ? 0xFF000000u : 0;
        wrong += table.NearestIndex(rgb | above) != converter.NearestIndex(rgb);
    }
    EXPECT_EQ(wrong, 0);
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
