#pragma once
// The layout of the image memory: the six pixel formats, the DIB header and
// palette records as Windows writes them, rows padded to four bytes with
// 1- and 4-bit pixels packed from the high bit, and the crossings between
// a palette and Qt's colour tables.
#include "image/imageerror.h"
#include "platform/core/dibheader.h"

#include <QList>
#include <QRgb>

#include <cstddef>
#include <cstdint>

enum TImageFormat : uint8_t {
    ifBlackWhite = 0, // 1 bit, 2 colours
    ifGray16 = 1,     // 4 bits, 16 greys
    ifGray256 = 2,    // 8 bits, 256 greys
    ifColor16 = 3,    // 4 bits, 16 colours
    ifColor256 = 4,   // 8 bits, 256 colours
    ifRgb24 = 5,      // 24 bits, blue-green-red bytes, no palette
};

// Natural alignment already gives the Windows layouts (checked below).
struct TPaletteEntry {
    uint8_t peRed, peGreen, peBlue, peFlags;
};
// The maximal logical palette: version 0x0300, entry count, 256 entries.
struct TMaxLogPalette {
    uint16_t palVersion;
    uint16_t palNumEntries;
    TPaletteEntry palPalEntry[256];
};
struct TRGBQuad {
    uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct TBitmapInfo {
    TBitmapInfoHeader bmiHeader;
    TRGBQuad bmiColors[256];
};
static_assert(sizeof(TMaxLogPalette) == 4 + 4 * 256);
static_assert(sizeof(TBitmapInfo) == 40 + 4 * 256);

// Packed colour 0x00RRGGBB.
constexpr uint32_t Rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
}

// Bits per pixel of a format; raises EVantrelError for a value outside 0..5.
int ImageFormatBitCount(TImageFormat format);
// "Black and white", ..., "True color"; empty for a value outside 0..5.
const char *ImageFormatDescription(TImageFormat format);
// DibRowBytes for an image that exists (its rows fit an int).
int BytesPerLine(int width, int bitsPerPixel);
// Exchanges the first and third byte of each of the byteCount / 3 triples.
void SwapRedBlue(void *buffer, size_t byteCount);
// The palette as a colour table of `size` entries; entries past the
// palette's own count are black.
QList<QRgb> ColourTable(const TMaxLogPalette &palette, qsizetype size);
// A palette record (version 0x0300) holding a colour table of 1..256 entries.
TMaxLogPalette PaletteFromColourTable(const QList<QRgb> &table);
// A palette record from `count` (at most 256) blue-green-red-reserved quads,
// as BMP files and packed DIBs store their colour tables.
TMaxLogPalette PaletteFromRgbQuads(const uint8_t *quads, int count);
