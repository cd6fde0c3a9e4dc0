#pragma once
// Row-level helpers shared by the transforms (not part of their interface).
//
// Every transform is defined pixel by pixel through GetPixelIndex /
// SetPixelIndex / GetPixelRgb / SetPixelRgb. These helpers do the same work
// on whole rows: they read and write the same bits, leave the row padding
// zero as a freshly made image has it, and never read past a row's last byte.
#include "image/dibgraphic.h"
#include "image/pixels.h"
#include "image/rowrunner.h"

#include <cstdint>
#include <cstring>

namespace transforms_rows {

// The pixel accessors and row readers every transform uses; their rows run
// on both cores through ForRowBands.
using pixels::BgrRowReader;
using pixels::PixelBytes;
using pixels::Px;
using pixels::WithBits;

// dest := a zeroed image of the given size in source's format, palette and
// resolution (what the geometric transforms build).
inline void NewImageLike(const TDibGraphic &source, TDibGraphic &dest, int width, int height)
{
    dest.NewImage(width, height, source.ImageFormat(), &source.LogPalette(), source.XDotsPerInch(),
                  source.YDotsPerInch());
}

// Moving one 24-bit pixel: as three bytes, or as a four-byte word whose
// fourth byte is the next pixel's first, which the next pixel's own store then
// puts right. Loops that write a row from left to right move the pixels as
// words and only the first pixel they read or the last they write as bytes
// where a word would reach past a row's pixels.
inline void MovePixelBytes(uint8_t *dest, const uint8_t *source)
{
    dest[0] = source[0];
    dest[1] = source[1];
    dest[2] = source[2];
}
inline void MovePixelWord(uint8_t *dest, const uint8_t *source)
{
    uint32_t v;
    std::memcpy(&v, source, 4);
    std::memcpy(dest, &v, 4);
}

// Copies the pixel bits of a row (width pixels) and clears the unused low
// bits of the last byte, so the destination's padding stays zero.
void CopyRowPixels(uint8_t *dest, const uint8_t *source, int width, int bits);
// Copies width pixels starting at pixel `first` of source to the start of
// dest. sourceBytes bounds the reads to the source row.
void CopyRowSpan(uint8_t *dest, const uint8_t *source, int sourceBytes, int first, int width, int bits);
// dest pixel (width - 1 - x) := source pixel x.
void ReverseRow(uint8_t *dest, const uint8_t *source, int width, int bits);

// Nearest integer, halves to even, for |v| < 2^51: exactly what nearbyint
// answers under the default rounding mode, without a library call.
inline double RoundHalfEven(double v)
{
    // v + 1.5 * 2^52 lies where the spacing of doubles is exactly 1.
    constexpr double kShift = 6755399441055744.0;
    return (v + kShift) - kShift;
}

} // namespace transforms_rows
