/*
 * Turns one page raster into a TPdfImage by choosing a coding from its format. 1-bit pages go to
 * Group 4 with the lighter colour as 0 bits, and RGB pages to JPEG straight from their blue-first
 * rows or, when lossless, to red-first rows left for Flate. Grey-palette pages go to JPEG of their
 * grey levels, and any other format goes to packed index rows for Flate. EncodePixels makes the
 * choice and EncodePageImage adds the resolution.
 */
#include "pdf/pageimage.h"
#include "image/dibgraphic.h"
#include "image/palettes.h"
#include "pdf/group4.h"
#include "pdf/jpegwrite.h"
#include "pdf/pdferror.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

// The weights sum to 1000, so two entries compare without division; only the order is used. White
// (255, 255, 255) gives 255000.
int Luminance(const TPaletteEntry &e) { return 299 * e.peRed + 587 * e.peGreen + 114 * e.peBlue; }

// flip XORs the index, so flip 1 swaps entries 0 and 1; it is nonzero only in the two-colour Group
// 4 case, where i ^ 1 stays in range.
std::string PaletteBytes(const TMaxLogPalette &palette, int colours, int flip = 0)
{
    std::string out;
    out.reserve(size_t(colours) * 3);
    for (int i = 0; i < colours; ++i) {
        const TPaletteEntry &e = palette.palPalEntry[i ^ flip];
        out += char(e.peRed);
        out += char(e.peGreen);
        out += char(e.peBlue);
    }
    return out;
}

// Rows as held (indices or BGR bytes), the padding cut off, top row first.
std::vector<uint8_t> PackedRows(const TDibGraphic &page, size_t rowBytes)
{
    // rowBytes is only the bytes the pixels need, e.g. width 10 at 1 bit gives 2, so each scan
    // line's padding is dropped.
    std::vector<uint8_t> rows(rowBytes * size_t(page.Height()));
    for (int y = 0; y < page.Height(); ++y)
        std::memcpy(rows.data() + size_t(y) * rowBytes, page.ScanLine(y), rowBytes);
    return rows;
}

TPdfImage Group4Page(const TDibGraphic &page)
{
    // Group 4 codes long white runs cheaply, so the lighter colour goes in as
    // 0 bits; the indexed colour space is ordered to match, so each decoded
    // sample shows the page's own colour.
    const TMaxLogPalette &palette = page.LogPalette();
    // flip is 1 when entry 1 is lighter; equal luminance keeps flip 0. Inverting every byte then
    // makes that lighter colour the 0 bits.
    const int flip = Luminance(palette.palPalEntry[1]) > Luminance(palette.palPalEntry[0]) ? 1 : 0;
    const size_t rowBytes = (size_t(page.Width()) + 7) / 8;
    std::vector<uint8_t> rows = PackedRows(page, rowBytes);
    if (flip)
        for (uint8_t &b : rows)
            b = uint8_t(~b);
    TPdfImage image;
    image.Width = page.Width();
    image.Height = page.Height();
    image.BitsPerComponent = 1;
    image.Coding = TPdfImageCoding::Group4;
    // The palette is written in the same flipped order, so a decoded sample's index still names
    // the pixel's original colour.
    image.Palette = PaletteBytes(palette, 2, flip);
    image.Data = EncodeGroup4(rows, page.Width(), page.Height());
    return image;
}

TPdfImage IndexedPage(const TDibGraphic &page, int bits)
{
    TPdfImage image;
    image.Width = page.Width();
    image.Height = page.Height();
    image.BitsPerComponent = bits;
    image.Coding = TPdfImageCoding::Flate;
    // The palette has 1 << bits entries, e.g. 4 bits gives 16 colours and 48 bytes.
    image.Palette = PaletteBytes(page.LogPalette(), 1 << bits);
    const size_t rowBytes = (size_t(page.Width()) * bits + 7) / 8;
    const std::vector<uint8_t> rows = PackedRows(page, rowBytes);
    image.Data.assign(rows.begin(), rows.end());
    return image;
}

// Grey levels of a grey-palette page, one byte per pixel.
std::vector<uint8_t> GreyRows(const TDibGraphic &page, int bits)
{
    const int w = page.Width();
    std::vector<uint8_t> rows(size_t(w) * size_t(page.Height()));
    // Called only after IsGreyPalette passes, and the red channel is taken as the grey level of
    // each index.
    uint8_t level[256];
    for (int i = 0; i < 256; ++i)
        level[i] = page.LogPalette().palPalEntry[i].peRed;
    for (int y = 0; y < page.Height(); ++y) {
        const uint8_t *src = page.ScanLine(y);
        uint8_t *dst = rows.data() + size_t(y) * w;
        if (bits == 8)
            for (int x = 0; x < w; ++x)
                dst[x] = level[src[x]];
        else
            for (int x = 0; x < w; ++x)
                dst[x] = level[(src[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
    }
    return rows;
}

// Swaps bytes 0 and 2 of each pixel, turning the page's blue-first rows into the red-first order
// DeviceRGB reads, for the lossless path.
std::vector<uint8_t> RgbRows(const TDibGraphic &page)
{
    const int w = page.Width();
    std::vector<uint8_t> rows(size_t(w) * 3 * size_t(page.Height()));
    for (int y = 0; y < page.Height(); ++y) {
        const uint8_t *src = page.ScanLine(y);
        uint8_t *dst = rows.data() + size_t(y) * w * 3;
        for (int x = 0; x < w; ++x, src += 3, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return rows;
}

TPdfImage JpegPage(const TDibGraphic &page, TJpegPixels pixels, int quality,
                   const std::function<const uint8_t *(int y)> &row)
{
    TPdfImage image;
    image.Width = page.Width();
    image.Height = page.Height();
    image.Coding = TPdfImageCoding::Jpeg;
    // Palette stays empty, so Components alone picks DeviceGray or DeviceRGB.
    image.Components = pixels == TJpegPixels::Grey ? 1 : 3;
    image.Data = EncodeJpeg(page.Width(), page.Height(), pixels, quality, row);
    return image;
}

} // namespace

namespace {

TPdfImage EncodePixels(const TDibGraphic &page, const TPdfImageOptions &options)
{
    if (page.Empty())
        throw EPdfError("An empty page cannot be written");
    const TImageFormat format = page.ImageFormat();
    if (format == ifBlackWhite)
        return Group4Page(page);
    if (format == ifRgb24) {
        if (!options.Lossless) // straight from the page's rows
            return JpegPage(page, TJpegPixels::Bgr, options.JpegQuality, [&page](int y) { return page.ScanLine(y); });
        // Lossless RGB keeps the default Flate coding at 8 bits per component.
        TPdfImage image;
        image.Width = page.Width();
        image.Height = page.Height();
        image.Components = 3;
        const std::vector<uint8_t> rows = RgbRows(page);
        image.Data.assign(rows.begin(), rows.end());
        return image;
    }
    const int bits = ImageFormatBitCount(format);
    // Grey pages are photographs of paper and take JPEG; a grey format whose
    // palette is not grey after all is kept as the palette page it is.
    const bool grey = (format == ifGray16 || format == ifGray256) && IsGreyPalette(page.LogPalette(), 1 << bits);
    if (grey && !options.Lossless) {
        const std::vector<uint8_t> rows = GreyRows(page, bits);
        const size_t width = size_t(page.Width());
        return JpegPage(page, TJpegPixels::Grey, options.JpegQuality,
                        [&rows, width](int y) { return rows.data() + size_t(y) * width; });
    }
    // Reached by palette formats, and by grey formats whose palette is not grey or when Lossless
    // is set.
    return IndexedPage(page, bits);
}

} // namespace

TPdfImage EncodePageImage(const TDibGraphic &page, const TPdfImageOptions &options)
{
    TPdfImage image = EncodePixels(page, options);
    // A resolution of 0 means none; the document then takes the page at its default dpi.
    image.XDpi = page.XDotsPerInch();
    image.YDpi = page.YDotsPerInch();
    return image;
}
