#pragma once
// The pixels of the image memory, defined once: a pixel of each bit depth
// read and written within its row, a row turned into colours through a
// palette's lookup table, and the tables themselves. TDibGraphic's own
// GetPixel / SetPixel, the stretch, the transforms and the view all go
// through here.
//
//   const auto table = pixels::ColourLookup(image.LogPalette(), 256, 0);
//   pixels::RowToColours(image.ScanLine(y), image.Width(), 8, table.data(), 0, out);
//
// 1- and 4-bit pixels are packed from the high bit; a 24-bit pixel is three
// bytes, blue, green, red, and reads as the packed colour 0x00RRGGBB.
#include "image/layout.h"

#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

class TDibGraphic;

namespace pixels {

// Pixel access within one row for a fixed bit depth (1, 4, 8, or 24 giving
// packed RGB). Writing a value > 0 into a 1-bit row sets the bit; a 4-bit
// pixel keeps the value's low four bits.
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

// Calls f(std::integral_constant<int, Bits>{}) for a bit depth of 1, 4, 8 or
// (anything else) 24.
template <class F> decltype(auto) WithBits(int bits, F &&f)
{
    switch (bits) {
    case 1: return f(std::integral_constant<int, 1>{});
    case 4: return f(std::integral_constant<int, 4>{});
    case 8: return f(std::integral_constant<int, 8>{});
    default: return f(std::integral_constant<int, 24>{});
    }
}
template <class F> decltype(auto) WithBits(TImageFormat format, F &&f)
{
    return WithBits(ImageFormatBitCount(format), std::forward<F>(f));
}

// Pixel x of a row of 1-, 4- or 8-bit palette indices.
inline uint8_t PackedIndex(const uint8_t *row, int x, int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1: return uint8_t(Px<1>::Get(row, x));
    case 4: return uint8_t(Px<4>::Get(row, x));
    default: return row[x];
    }
}

// Bytes of a row that hold pixels (the rest is padding).
constexpr int PixelBytes(int width, int bits) { return int((int64_t(width) * bits + 7) / 8); }

// A palette as packed colours alpha | 0x00RRGGBB, one per index: the first
// `entries` entries of the record, black beyond them.
using TColourLookup = std::array<uint32_t, 256>;
TColourLookup ColourLookup(const TMaxLogPalette &palette, int entries, uint32_t alpha);

// The width pixels of a row as packed colours: palette indices through table,
// 24-bit pixels with alpha added.
void RowToColours(const uint8_t *row, int width, int bits, const uint32_t *table, uint32_t alpha, uint32_t *out);
// The same as blue-green-red bytes (3 * width).
void RowToBgr(const uint8_t *row, int width, int bits, const uint32_t *table, uint8_t *bgr);
// Packed colours as blue-green-red bytes.
void ColoursToBgr(const uint32_t *colours, int width, uint8_t *bgr);
// The width palette indices of a 1-, 4- or 8-bit row, one byte each.
void RowToIndexBytes(const uint8_t *row, int width, int bits, uint8_t *out);

// Row y (from the top) of an image as packed colours 0x00RRGGBB: what
// GetPixelRgb gives for each of its pixels.
void ReadRowRgb(const TDibGraphic &image, int y, uint32_t *out);

// Reads rows of any image as blue-green-red bytes (3 * Width), for each pixel
// the packed colour GetPixelRgb answers; palette formats through a table made
// once.
class BgrRowReader {
public:
    explicit BgrRowReader(const TDibGraphic &image);
    void Read(int y, uint8_t *bgr) const;

private:
    const TDibGraphic &image_;
    int bits_;
    TColourLookup table_{};
};

} // namespace pixels
