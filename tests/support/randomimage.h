#pragma once
// Random test images of every pixel format, for comparing fast paths with the
// plain per-pixel definitions. Two kinds, for two kinds of check:
// FillRandomImage gives clean images (zero row padding, a fixed resolution),
// RandomImage gives images as files bring them (garbage in the padding).
#include "image/dibgraphic.h"
#include "image/palettes.h"
#include "tests/support/allformats.h"

#include <random>

// An image of the given format whose pixels (and, for palette formats,
// palette entries) are random; palette formats get a palette of random
// colours of the format's full size so that every index is meaningful.
inline void FillRandomImage(TDibGraphic &image, int width, int height, TImageFormat format, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> byte(0, 255);
    TMaxLogPalette palette{};
    palette.palVersion = 0x0300;
    const int entries = format == ifRgb24 ? 0 : 1 << ImageFormatBitCount(format);
    palette.palNumEntries = uint16_t(entries);
    for (int i = 0; i < entries; ++i)
        palette.palPalEntry[i] = {uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), 0};
    image.NewImage(width, height, format, format == ifRgb24 ? nullptr : &palette, 150, 200);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (format == ifRgb24)
                image.SetPixelRgb(x, y, Rgb(uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng))));
            else
                image.SetPixelIndex(x, y, uint32_t(byte(rng) % entries));
        }
}

// An image with random pixels, random bits in the row padding (files bring
// such padding along), a random palette and a random resolution.
inline void RandomImage(TDibGraphic &image, int width, int height, TImageFormat format, std::mt19937 &rng)
{
    TMaxLogPalette palette{};
    const TMaxLogPalette *pal = nullptr;
    if (format != ifRgb24) {
        palette = DefaultPalette(format);
        // Colour palettes get random entries: the nearest-colour searches then
        // have real work to do. Grey formats keep their grey ramps.
        if (format == ifColor16 || format == ifColor256)
            for (int i = 0; i < palette.palNumEntries; ++i)
                palette.palPalEntry[i] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
        pal = &palette;
    }
    image.NewImage(width, height, format, pal, uint16_t(72 + rng() % 600), uint16_t(72 + rng() % 600));
    for (size_t i = 0; i < image.ImageSize(); ++i)
        image.Bits()[i] = uint8_t(rng());
}
