#pragma once
// Row-level helpers shared by the transforms (not part of their interface).
//
// Every transform is defined pixel by pixel through GetPixelIndex /
// SetPixelIndex / GetPixelRgb / SetPixelRgb. These helpers do the same work
// on whole rows: they read and write the same bits, leave the row padding
// zero as a freshly made image has it, and never read past a row's last byte.
#include "image/dibgraphic.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace transforms_rows {

// Pixel access within one row for a fixed bit depth (1, 4, 8, or 24 giving
// packed RGB). Writing index > 0 into a 1-bit row sets the bit, as the
// image's own writer does.
template <int Bits> struct Px;
template <> struct Px<1> {
    static uint32_t Get(const uint8_t *row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1u; }
    static void Set(uint8_t *row, int x, uint32_t v)
    {
        const uint8_t mask = uint8_t(0x80 >> (x & 7));
        row[x >> 3] = v ? uint8_t(row[x >> 3] | mask) : uint8_t(row[x >> 3] & ~mask);
    }
};
template <> struct Px<4> {
    static uint32_t Get(const uint8_t *row, int x)
    {
        return (x & 1) ? row[x >> 1] & 0x0Fu : uint32_t(row[x >> 1] >> 4);
    }
    static void Set(uint8_t *row, int x, uint32_t v)
    {
        uint8_t &b = row[x >> 1];
        b = (x & 1) ? uint8_t((b & 0xF0) | (v & 0x0F)) : uint8_t((b & 0x0F) | ((v & 0x0F) << 4));
    }
};
template <> struct Px<8> {
    static uint32_t Get(const uint8_t *row, int x) { return row[x]; }
    static void Set(uint8_t *row, int x, uint32_t v) { row[x] = uint8_t(v); }
};
template <> struct Px<24> {
    static uint32_t Get(const uint8_t *row, int x)
    {
        const uint8_t *p = row + 3 * ptrdiff_t(x);
        return Rgb(p[2], p[1], p[0]);
    }
    static void Set(uint8_t *row, int x, uint32_t v)
    {
        uint8_t *p = row + 3 * ptrdiff_t(x);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
};

// Calls f(std::integral_constant<int, Bits>{}) for the bit depth of format.
template <class F> decltype(auto) WithBits(TImageFormat format, F &&f)
{
    switch (ImageFormatBitCount(format)) {
    case 1: return f(std::integral_constant<int, 1>{});
    case 4: return f(std::integral_constant<int, 4>{});
    case 8: return f(std::integral_constant<int, 8>{});
    default: return f(std::integral_constant<int, 24>{});
    }
}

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

// Bytes of a row that hold pixels (the rest is padding).
inline int PixelBytes(int width, int bits) { return int((int64_t(width) * bits + 7) / 8); }

// Copies the pixel bits of a row (width pixels) and clears the unused low
// bits of the last byte, so the destination's padding stays zero.
void CopyRowPixels(uint8_t *dest, const uint8_t *source, int width, int bits);
// Copies width pixels starting at pixel `first` of source to the start of
// dest. sourceBytes bounds the reads to the source row.
void CopyRowSpan(uint8_t *dest, const uint8_t *source, int sourceBytes, int first, int width, int bits);
// dest pixel (width - 1 - x) := source pixel x.
void ReverseRow(uint8_t *dest, const uint8_t *source, int width, int bits);

// Reads rows of any image as blue-green-red bytes (3 * Width), for each pixel
// the packed colour GetPixelRgb answers. Palette formats go through a table
// made once.
class BgrRowReader {
public:
    explicit BgrRowReader(const TDibGraphic &image);
    void Read(int y, uint8_t *bgr) const;

private:
    const TDibGraphic &image_;
    int bits_;
    std::array<std::array<uint8_t, 3>, 256> table_{};
};

// Nearest integer, halves to even, for |v| < 2^51: exactly what nearbyint
// answers under the default rounding mode, without a library call.
inline double RoundHalfEven(double v)
{
    // v + 1.5 * 2^52 lies where the spacing of doubles is exactly 1.
    constexpr double kShift = 6755399441055744.0;
    return (v + kShift) - kShift;
}

// Runs body(first, last) over the rows first..last-1, split in bands that two
// threads share, and calls done(y) for every row in order on the calling
// thread once its band is finished (progress stays on the caller's thread and
// in row order). body must not throw; done may, and ends the run.
void ForRowBands(int first, int last, const std::function<void(int, int)> &body, const std::function<void(int)> &done);

} // namespace transforms_rows
