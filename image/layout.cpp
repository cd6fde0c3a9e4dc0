// Format facts and the row, pixel and colour-table layout of the image memory.
#include "image/layout.h"

#include <algorithm>
#include <utility>

namespace {
const char *const kInvalidFormat = "Internal error: Invalid image format";
} // namespace

int ImageFormatBitCount(TImageFormat format)
{
    switch (format) {
    case ifBlackWhite: return 1;
    case ifGray16:
    case ifColor16: return 4;
    case ifGray256:
    case ifColor256: return 8;
    case ifRgb24: return 24;
    }
    // Each of the six formats returns inside the switch, so this raise is reached only for a value
    // outside them, such as a TImageFormat cast from 6.
    throw EVantrelError(kInvalidFormat);
}

const char *ImageFormatDescription(TImageFormat format)
{
    switch (format) {
    case ifBlackWhite: return "Black and white";
    case ifGray16: return "16 shades of gray";
    case ifGray256: return "256 shades of gray";
    case ifColor16: return "16 color";
    case ifColor256: return "256 color";
    case ifRgb24: return "True color";
    }
    return "";
}

int BytesPerLine(int width, int bitsPerPixel) { return int(DibRowBytes(width, bitsPerPixel)); }

void SwapRedBlue(void *buffer, size_t byteCount)
{
    auto *p = static_cast<uint8_t *>(buffer);
    // Only whole triples are touched: 7 bytes swap bytes 0 and 2 and bytes 3 and 5, and leave byte
    // 6 as it is.
    for (size_t n = byteCount / 3; n > 0; --n, p += 3)
        std::swap(p[0], p[2]);
}

QList<QRgb> ColourTable(const TMaxLogPalette &palette, qsizetype size)
{
    QList<QRgb> table(size, qRgb(0, 0, 0));
    // The copy stops at the smallest of the three limits: a 16-entry palette asked for 256 entries
    // gives 16 colours followed by 240 black ones.
    const qsizetype count = std::min<qsizetype>({size, palette.palNumEntries, 256});
    for (qsizetype i = 0; i < count; ++i) {
        const TPaletteEntry &e = palette.palPalEntry[i];
        table[i] = qRgb(e.peRed, e.peGreen, e.peBlue);
    }
    return table;
}

TMaxLogPalette PaletteFromColourTable(const QList<QRgb> &table)
{
    TMaxLogPalette palette{};
    palette.palVersion = 0x0300;
    // A table longer than 256 entries keeps only its first 256, and each entry's peFlags is zero.
    palette.palNumEntries = uint16_t(std::min<qsizetype>(table.size(), 256));
    for (int i = 0; i < palette.palNumEntries; ++i)
        palette.palPalEntry[i] = {uint8_t(qRed(table[i])), uint8_t(qGreen(table[i])), uint8_t(qBlue(table[i])), 0};
    return palette;
}

TMaxLogPalette PaletteFromRgbQuads(const uint8_t *quads, int count)
{
    TMaxLogPalette palette{};
    palette.palVersion = 0x0300;
    // A negative count gives an empty palette. Each quad is stored blue first, so its bytes 2, 1
    // and 0 become red, green and blue.
    palette.palNumEntries = uint16_t(std::clamp(count, 0, 256));
    for (int i = 0; i < palette.palNumEntries; ++i, quads += 4)
        palette.palPalEntry[i] = {quads[2], quads[1], quads[0], 0};
    return palette;
}
