// The default palettes of the palette formats.
#include "image/palettes.h"

#include <algorithm>
#include <cstring>

namespace {

// Thrown by DefaultPalette for any format past ifColor256.
const char *const kInvalidFormat = "Internal error: Invalid image format";

constexpr uint8_t kColor16[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

constexpr uint8_t kGreyRamp[16] = {0, 20, 32, 44, 56, 69, 81, 97, 113, 130, 146, 162, 182, 203, 227, 255};

// Component levels (min, s1, s2, s3, max) of the nine hue blocks: intensity
// high, medium, low; within each, saturation high, medium, low.
constexpr uint8_t kBlockLevels[9][5] = {
    {0, 65, 125, 190, 255}, {125, 158, 190, 223, 255}, {182, 199, 219, 235, 255},
    {0, 28, 56, 85, 113},   {56, 69, 85, 97, 113},     {81, 89, 97, 105, 113},
    {0, 16, 32, 48, 65},    {32, 40, 48, 56, 65},      {44, 48, 52, 60, 65},
};

// The 24 steps around the hue circle, as level numbers (0 = min .. 4 = max)
// for red, green, blue.
constexpr uint8_t kHueSteps[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};

// The entry's fourth field is always zero.
void SetEntry(TMaxLogPalette &p, int i, uint8_t r, uint8_t g, uint8_t b) { p.palPalEntry[i] = {r, g, b, 0}; }

// One palette per format, indexed by the TImageFormat value, so ifBlackWhite through ifColor256
// must be 0 to 4.
struct DefaultPalettes {
    TMaxLogPalette table[5];
    DefaultPalettes()
    {
        // Zeroing first leaves the black-and-white palette's entry 0 black and every entry past a
        // palette's count zero.
        std::memset(table, 0, sizeof table);
        TMaxLogPalette &bw = table[ifBlackWhite];
        bw.palVersion = 0x0300;
        bw.palNumEntries = 2;
        SetEntry(bw, 1, 255, 255, 255);

        TMaxLogPalette &g16 = table[ifGray16];
        g16.palVersion = 0x0300;
        g16.palNumEntries = 16;
        // Steps of 17 spread 16 levels across the full range: i = 1 gives 17, i = 15 gives 255.
        for (int i = 0; i < 16; ++i)
            SetEntry(g16, i, uint8_t(17 * i), uint8_t(17 * i), uint8_t(17 * i));

        TMaxLogPalette &g256 = table[ifGray256];
        g256.palVersion = 0x0300;
        g256.palNumEntries = 256;
        for (int i = 0; i < 256; ++i)
            SetEntry(g256, i, uint8_t(i), uint8_t(i), uint8_t(i));

        FillDefaultPalette16(table[ifColor16]);
        FillDefaultPalette256(table[ifColor256]);
    }
};

// A function-local static, so the palettes are built on the first call only, and C++ runs that
// construction once even when first calls overlap.
const DefaultPalettes &Defaults()
{
    static const DefaultPalettes palettes;
    return palettes;
}

} // namespace

const TMaxLogPalette &DefaultPalette(TImageFormat format)
{
    // This single comparison rejects ifRgb24 and every later format.
    if (format > ifColor256)
        throw EVantrelError(kInvalidFormat);
    return Defaults().table[format];
}

void FillDefaultPalette16(TMaxLogPalette &palette)
{
    palette.palVersion = 0x0300;
    palette.palNumEntries = 16;
    for (int i = 0; i < 16; ++i)
        SetEntry(palette, i, kColor16[i][0], kColor16[i][1], kColor16[i][2]);
}

void FillDefaultPalette256(TMaxLogPalette &palette)
{
    // Entries 0 to 15 are the 16-colour palette; only the count then changes.
    FillDefaultPalette16(palette);
    palette.palNumEntries = 256;
    for (int i = 0; i < 16; ++i)
        SetEntry(palette, 16 + i, kGreyRamp[i], kGreyRamp[i], kGreyRamp[i]);
    // Nine blocks of 24 steps fill 216 entries, 32 to 247. Each step picks one of its block's five
    // levels per channel; for example, step {1, 0, 4} of the first block gives (65, 0, 255).
    int n = 32;
    for (const auto &levels : kBlockLevels)
        for (const auto &step : kHueSteps)
            SetEntry(palette, n++, levels[step[0]], levels[step[1]], levels[step[2]]);
    // Entries 248 to 255 are set to black.
    for (; n < 256; ++n)
        SetEntry(palette, n, 0, 0, 0);
    // Three entries of the VGA table differ from the rule above.
    SetEntry(palette, 30, 227, 179, 179);
    // These overwrites must come after the loops, which would otherwise replace them.
    SetEntry(palette, 85, 223, 182, 235);
    SetEntry(palette, 96, 182, 223, 182);
}
