#pragma once
// Random test images of every pixel format, for comparing fast paths with the
// plain per-pixel definitions.
#include "image/dibgraphic.h"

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

constexpr TImageFormat kAllFormats[] = {ifBlackWhite, ifGray16, ifGray256, ifColor16, ifColor256, ifRgb24};
