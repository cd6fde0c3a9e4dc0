/*
 * Turns image rows of 1-, 4-, 8- or 24-bit pixels into packed colours, blue-green-red bytes or one
 * byte per palette index. ColourLookup makes a 256-entry table from a palette, and the palette-row
 * converters index it with each pixel's value. ReadRowRgb builds that table anew on every call.
 * BgrRowReader builds it once and keeps it for every row it reads.
 */
#include "image/pixels.h"

#include "image/dibgraphic.h"

#include <cstring>

namespace pixels {

TColourLookup ColourLookup(const TMaxLogPalette &palette, int entries, uint32_t alpha)
{
    // All 256 slots are filled, so any byte index is in range. Slots at or past `entries` hold
    // alpha alone.
    TColourLookup table;
    for (int i = 0; i < 256; ++i) {
        const TPaletteEntry &e = palette.palPalEntry[i];
        table[size_t(i)] = alpha | (i < entries ? Rgb(e.peRed, e.peGreen, e.peBlue) : 0u);
    }
    return table;
}

void RowToColours(const uint8_t *row, int width, int bits, const uint32_t *table, uint32_t alpha, uint32_t *out)
{
    switch (bits) {
    case 1:
        for (int x = 0; x < width; ++x)
            out[x] = table[Px<1>::Get(row, x)];
        break;
    case 4:
        for (int x = 0; x < width; ++x)
            out[x] = table[Px<4>::Get(row, x)];
        break;
    case 8:
        for (int x = 0; x < width; ++x)
            out[x] = table[row[x]];
        break;
    // Any depth other than 1, 4 or 8 is read as 24-bit, with the table unused.
    default:
        for (int x = 0; x < width; ++x)
            out[x] = alpha | Px<24>::Get(row, x);
        break;
    }
}

void RowToBgr(const uint8_t *row, int width, int bits, const uint32_t *table, uint8_t *bgr)
{
    // Writes the table's colour as three bytes in blue, green, red order.
    auto put = [&](int x, uint32_t index) { Px<24>::Set(bgr, x, table[index]); };
    switch (bits) {
    case 1:
        for (int x = 0; x < width; ++x)
            put(x, Px<1>::Get(row, x));
        break;
    case 4:
        for (int x = 0; x < width; ++x)
            put(x, Px<4>::Get(row, x));
        break;
    case 8:
        for (int x = 0; x < width; ++x)
            put(x, row[x]);
        break;
    // A 24-bit row already stores blue, green, red, so its 3 * width bytes are copied as they are.
    default: std::memcpy(bgr, row, size_t(width) * 3); break;
    }
}

void ColoursToBgr(const uint32_t *colours, int width, uint8_t *bgr)
{
    for (int x = 0; x < width; ++x)
        Px<24>::Set(bgr, x, colours[x]);
}

void RowToIndexBytes(const uint8_t *row, int width, int bits, uint8_t *out)
{
    switch (bits) {
    case 1:
        for (int x = 0; x < width; ++x)
            out[x] = uint8_t(Px<1>::Get(row, x));
        break;
    case 4:
        for (int x = 0; x < width; ++x)
            out[x] = uint8_t(Px<4>::Get(row, x));
        break;
    // 8-bit rows, and any other depth, copy width bytes.
    default: std::memcpy(out, row, size_t(width)); break;
    }
}

void ReadRowRgb(const TDibGraphic &image, int y, uint32_t *out)
{
    // GetPixelRgb reads entry (index and 0xFF) of the palette record, past
    // its count as well.
    const TColourLookup table = ColourLookup(image.LogPalette(), 256, 0);
    RowToColours(image.ScanLine(y), image.Width(), image.BitmapInfo().bmiHeader.biBitCount, table.data(), 0, out);
}

// The depth comes from the image format, not from the header's bit count that ReadRowRgb uses. The
// table covers all 256 indices, as GetPixelRgb does.
BgrRowReader::BgrRowReader(const TDibGraphic &image)
    : image_(image), bits_(ImageFormatBitCount(image.ImageFormat())),
      table_(ColourLookup(image.LogPalette(), 256, 0))
{
}

void BgrRowReader::Read(int y, uint8_t *bgr) const
{
    RowToBgr(image_.ScanLine(y), image_.Width(), bits_, table_.data(), bgr);
}

} // namespace pixels
