/*
 * Copies a TDibGraphic's scan lines straight into a Leptonica PIX's word buffer. ToPix picks a
 * converter by bit count: 1 bpp goes to FromBlackWhite, grey palettes to FromGreyPalette as 8 bpp,
 * and 24 bpp and other palettes to FromColour as 32 bpp RGB. Each converter allocates through
 * Create, which throws when Leptonica cannot allocate. ToPix then sets the resolution, using
 * fallbackDpi for a zero value, and PixPtr frees the result through PixDeleter's pixDestroy.
 */
#include "ocr/pix.h"

#include "image/dibgraphic.h"
#include "image/layout.h"
#include "image/pixels.h"

#include <allheaders.h>

#include <array>

void PixDeleter::operator()(Pix *pix) const { pixDestroy(&pix); }

namespace {

// The weights add to 256, so the shift by 8 divides and the +128 rounds: white (255,255,255) gives
// (255*256+128)>>8 = 255.
int Grey(const TPaletteEntry &e) { return (e.peRed * 77 + e.peGreen * 150 + e.peBlue * 29 + 128) >> 8; }

// True when each of the first count entries has equal red, green and blue; with count 0 it is
// true, so a paletteless image takes the grey path.
bool IsGreyPalette(const TMaxLogPalette &palette, int count)
{
    for (int i = 0; i < count; ++i) {
        const TPaletteEntry &e = palette.palPalEntry[i];
        if (e.peRed != e.peGreen || e.peGreen != e.peBlue)
            return false;
    }
    return true;
}

PixPtr Create(int width, int height, int depth)
{
    PixPtr pix(pixCreate(width, height, depth));
    if (!pix)
        throw EVantrelError("Out of memory converting the image for reading");
    return pix;
}

PixPtr FromBlackWhite(const TDibGraphic &image)
{
    const TMaxLogPalette &pal = image.LogPalette();
    // Leptonica's 1 is black; a DIB's 1 is whatever the palette says.
    bool oneIsDark = pal.palNumEntries < 2 || Grey(pal.palPalEntry[1]) < Grey(pal.palPalEntry[0]);
    uint8_t flip = oneIsDark ? 0x00 : 0xFF;
    PixPtr pix = Create(image.Width(), image.Height(), 1);
    l_uint32 *data = pixGetData(pix.get());
    int wpl = pixGetWpl(pix.get());
    int bytes = (image.Width() + 7) / 8;
    // Bits past the width stay zero, as Leptonica expects.
    uint8_t lastMask = uint8_t(0xFF << ((8 - image.Width() % 8) % 8));
    for (int y = 0; y < image.Height(); ++y) {
        const uint8_t *row = image.ScanLine(y);
        // wpl counts 32-bit words; the ptrdiff_t keeps y * wpl from overflowing int on tall
        // images.
        l_uint32 *line = data + ptrdiff_t(y) * wpl;
        for (int k = 0; k < bytes; ++k) {
            uint8_t b = row[k] ^ flip;
            if (k == bytes - 1)
                b &= lastMask;
            // Leptonica's byte macro handles its in-word byte order, so DIB bytes keep their
            // MSB-first pixel order on any host.
            SET_DATA_BYTE(line, k, b);
        }
    }
    return pix;
}

PixPtr FromGreyPalette(const TDibGraphic &image, int bits)
{
    // Red stands for the grey, as IsGreyPalette required equal channels; indices past the palette
    // map to 0.
    std::array<uint8_t, 256> grey{};
    const TMaxLogPalette &pal = image.LogPalette();
    for (int i = 0; i < pal.palNumEntries && i < 256; ++i)
        grey[i] = pal.palPalEntry[i].peRed;
    PixPtr pix = Create(image.Width(), image.Height(), 8);
    l_uint32 *data = pixGetData(pix.get());
    int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < image.Height(); ++y) {
        const uint8_t *row = image.ScanLine(y);
        l_uint32 *line = data + ptrdiff_t(y) * wpl;
        for (int x = 0; x < image.Width(); ++x)
            SET_DATA_BYTE(line, x, grey[pixels::PackedIndex(row, x, bits)]);
    }
    return pix;
}

PixPtr FromColour(const TDibGraphic &image, int bits)
{
    // Palette index to packed Leptonica RGB; indices past palNumEntries stay 0, which is black.
    std::array<l_uint32, 256> colour{};
    const TMaxLogPalette &pal = image.LogPalette();
    for (int i = 0; i < pal.palNumEntries && i < 256; ++i) {
        const TPaletteEntry &e = pal.palPalEntry[i];
        composeRGBPixel(e.peRed, e.peGreen, e.peBlue, &colour[i]);
    }
    PixPtr pix = Create(image.Width(), image.Height(), 32);
    l_uint32 *data = pixGetData(pix.get());
    int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < image.Height(); ++y) {
        const uint8_t *row = image.ScanLine(y);
        l_uint32 *line = data + ptrdiff_t(y) * wpl;
        if (bits == 24) {
            for (int x = 0; x < image.Width(); ++x) // blue, green, red
                composeRGBPixel(row[3 * x + 2], row[3 * x + 1], row[3 * x], line + x);
        } else {
            for (int x = 0; x < image.Width(); ++x)
                line[x] = colour[pixels::PackedIndex(row, x, bits)];
        }
    }
    return pix;
}

} // namespace

PixPtr ToPix(const TDibGraphic &image, int fallbackDpi)
{
    if (image.Empty())
        throw EVantrelError("Cannot read the words of an empty image");
    // The 24 bpp test precedes the palette test, and 1 bpp is always treated as black and white,
    // even with coloured entries.
    int bits = ImageFormatBitCount(image.ImageFormat());
    PixPtr pix;
    if (bits == 1)
        pix = FromBlackWhite(image);
    else if (bits == 24)
        pix = FromColour(image, 24);
    else if (IsGreyPalette(image.LogPalette(), image.LogPalette().palNumEntries))
        pix = FromGreyPalette(image, bits);
    else
        pix = FromColour(image, bits);
    // A resolution of 0 means unknown; the default fallback of 300 passes TOrientationDetector's
    // halving test at 240.
    int xDpi = image.XDotsPerInch() ? image.XDotsPerInch() : fallbackDpi;
    int yDpi = image.YDotsPerInch() ? image.YDotsPerInch() : fallbackDpi;
    pixSetResolution(pix.get(), xDpi, yDpi);
    return pix;
}
