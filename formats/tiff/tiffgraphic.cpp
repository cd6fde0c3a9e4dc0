#include "formats/tiff/tiffgraphic.h"

#include "formats/tiff/tiffindex.h"
#include "formats/tiff/tiffio.h"
#include "image/registry.h"
#include "transforms/negative.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Fields of the directory being read, with the defaults Borvane takes.
struct Directory {
    uint32_t width = 0, height = 0;
    uint16_t photometric = 0, compression = 0, bitsPerSample = 1, planar = 1;
    uint16_t xDpi = 0, yDpi = 0;
    bool ccitt = false;
};

bool IsCcitt(uint16_t compression)
{
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3
           || compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW;
}

// Dots per inch of a resolution field: as it is for inches, x 2.54 for any
// other unit, rounded half to even; 0 when missing or beyond 16 bits.
uint16_t Dpi(float value, uint16_t unit)
{
    const double dpi = std::nearbyint(unit == RESUNIT_INCH ? double(value) : double(value) * 2.54);
    return dpi >= 0 && dpi <= 65535 ? uint16_t(dpi) : 0; // NaN fails both tests
}

Directory ReadDirectoryFields(TIFF *tif)
{
    Directory d;
    d.width = GetField32(tif, TIFFTAG_IMAGEWIDTH);
    d.height = GetField32(tif, TIFFTAG_IMAGELENGTH);
    d.photometric = GetField16Or(tif, TIFFTAG_PHOTOMETRIC, 0);
    d.compression = GetField16(tif, TIFFTAG_COMPRESSION);
    d.ccitt = IsCcitt(d.compression);
    d.bitsPerSample = d.ccitt ? GetField16Or(tif, TIFFTAG_BITSPERSAMPLE, 1) : GetField16(tif, TIFFTAG_BITSPERSAMPLE);
    d.planar = GetField16(tif, TIFFTAG_PLANARCONFIG);
    const uint16_t unit = GetField16Or(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    float x = 0, y = 0;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x))
        d.xDpi = Dpi(x, unit);
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y))
        d.yDpi = Dpi(y, unit);
    return d;
}

// Compression tag -> TTiffCompression; Group 3 looks at bit 0 of its options.
TTiffCompression CompressionOf(TIFF *tif, uint16_t code)
{
    switch (code) {
    case COMPRESSION_NONE: return tcNone;
    case COMPRESSION_PACKBITS: return tcPackbits;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW: return tcCcitt3_1D;
    case COMPRESSION_CCITTFAX3: {
        // A Group 3 file without options is 1-D coded: writers such as
        // tiffcp leave the field out when it is 0.
        uint32_t options = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_GROUP3OPTIONS, &options);
        return (options & GROUP3OPT_2DENCODING) ? tcCcitt3_2D : tcCcitt3_1D;
    }
    case COMPRESSION_CCITTFAX4: return tcCcitt4;
    // Deflate under its legacy code and under the registered code every
    // current writer uses (libtiff's tiffcp, ImageMagick, vips): one codec.
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: return tcZLib;
    case COMPRESSION_JPEG: return tcJpeg;
    }
    char message[64];
    std::snprintf(message, sizeof message, "Unsupported compression tag, %d", int(code));
    throw ETiffError(message);
}

// The ColorMap as a palette of 2^bits entries (at most 256). 16-bit maps are
// scaled to 8 bits; maps whose every value is below 256 are 8-bit already.
TMaxLogPalette ReadColorMap(TIFF *tif, uint16_t bitsPerSample)
{
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    GetField3(tif, TIFFTAG_COLORMAP, &red, &green, &blue);
    // libtiff holds 2^bits entries for each array.
    const int count = bitsPerSample >= 8 ? 256 : 1 << bitsPerSample;
    bool sixteen = false;
    for (int i = 0; i < count; ++i)
        sixteen = sixteen || red[i] >= 256 || green[i] >= 256 || blue[i] >= 256;
    auto scale = [sixteen](uint16_t v) { return uint8_t(sixteen ? uint32_t(v) * 255 / 65535 : v); };
    TMaxLogPalette palette{};
    palette.palVersion = 0x0300;
    palette.palNumEntries = uint16_t(count);
    for (int i = 0; i < count; ++i)
        palette.palPalEntry[i] = {scale(red[i]), scale(green[i]), scale(blue[i]), 0};
    return palette;
}

TMaxLogPalette GreyPalette(int levels)
{
    TMaxLogPalette palette{};
    palette.palVersion = 0x0300;
    palette.palNumEntries = uint16_t(levels);
    const int step = 255 / (levels - 1);
    for (int i = 0; i < levels; ++i)
        palette.palPalEntry[i] = {uint8_t(i * step), uint8_t(i * step), uint8_t(i * step), 0};
    return palette;
}

// A row of a 1-bit palette directory into a 4-bit image: each bit becomes the
// palette index 0 or 1 of its pixel.
void ExpandBitsToNibbles(const uint8_t *bits, size_t bitBytes, uint8_t *row, int width)
{
    for (int x = 0; x < width && size_t(x >> 3) < bitBytes; ++x) {
        const uint8_t v = (bits[x >> 3] >> (7 - (x & 7))) & 1;
        row[x >> 1] = (x & 1) ? uint8_t((row[x >> 1] & 0xF0) | v) : uint8_t((row[x >> 1] & 0x0F) | (v << 4));
    }
}

class TiffReader {
public:
    TiffReader(TTiffGraphic &graphic, TIFF *tif) : g_(graphic), tif_(tif) {}

    void Read()
    {
        d_ = ReadDirectoryFields(tif_);
        if (d_.compression == COMPRESSION_LZW)
            throw EVantrelError("LZW compression not supported");
        const bool rgba = d_.compression == COMPRESSION_JPEG || TIFFIsTiled(tif_)
                          || d_.photometric == PHOTOMETRIC_SEPARATED || d_.photometric == PHOTOMETRIC_YCBCR
                          || d_.bitsPerSample > 8 || d_.planar > 1;

        scanlineSize_ = TIFFScanlineSize(tif_);
        // Bytes per pixel of the decoded raster. For subsampled YCbCr (JPEG
        // pages) libtiff's scan line counts the subsampled samples, which say
        // nothing about the pixels libtiff's RGBA reader will deliver.
        const tmsize_t rasterLine = d_.photometric == PHOTOMETRIC_YCBCR ? TIFFRasterScanlineSize(tif_) : scanlineSize_;
        // Both factors come from the file: kept in ranges whose product fits.
        const double perPixel = d_.width ? std::nearbyint(double(rasterLine) / d_.width) : 0;
        bytesPerPixel_ = int(std::clamp(perPixel, 1.0, 65536.0));
        const int bitCount = int(std::min<int64_t>(int64_t(d_.bitsPerSample) * bytesPerPixel_, 24));
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
            RaiseTiffError("Unsupported bit count: " + std::to_string(bitCount));

        // Pixel format, palette and whether to invert, rule by rule.
        uint16_t photometric = d_.photometric;
        if (d_.ccitt && photometric == PHOTOMETRIC_MINISBLACK)
            photometric = PHOTOMETRIC_MINISWHITE;
        TImageFormat format = ifRgb24;
        TMaxLogPalette palette{};
        bool havePalette = false, invert = false;
        const bool black = photometric == PHOTOMETRIC_MINISBLACK, white = photometric == PHOTOMETRIC_MINISWHITE;
        if (d_.bitsPerSample == 1 && (black || white)) {
            format = ifBlackWhite;
            palette = GreyPalette(2);
            havePalette = true;
            invert = white;
        } else if (d_.bitsPerSample == 4 && (black || white)) {
            format = ifGray16;
            palette = GreyPalette(16);
            havePalette = true;
            invert = white;
        } else if (d_.bitsPerSample == 8 && (black || white)) {
            format = ifGray256;
            palette = GreyPalette(256);
            havePalette = true;
            // libtiff's RGBA reader (JPEG pages among them) already shows white as
            // white: turning those again would give the negative.
            invert = white && !rgba;
        }
        if (photometric == PHOTOMETRIC_PALETTE) {
            palette = ReadColorMap(tif_, d_.bitsPerSample);
            havePalette = true;
            format = d_.bitsPerSample <= 4 ? ifColor16 : ifColor256;
        }

        if (d_.width > uint32_t(INT32_MAX) || d_.height > uint32_t(INT32_MAX))
            throw EVantrelError("CreateDibSection failed");
        g_.NewImage(int(d_.width), int(d_.height), format, havePalette ? &palette : nullptr, d_.xDpi, d_.yDpi);
        g_.SetCompression(CompressionOf(tif_, d_.compression));

        if (d_.ccitt)
            ReadCcittRows();
        else if (rgba)
            ReadRgba();
        else
            ReadStrips();

        if (invert) {
            TNegativeTransform negative;
            negative.Apply(g_);
        }
    }

private:
    // Fax pages, row by row; a row that fails to decode keeps what the buffer held.
    void ReadCcittRows()
    {
        // A row of the file's own layout may be far wider than the image's
        // (many samples of many bits): no more than an image may take.
        if (scanlineSize_ <= 0 || uint64_t(scanlineSize_) > ImageMemoryLimit())
            RaiseTiffError("TIFFReadScanline");
        std::vector<uint8_t> buffer(size_t(scanlineSize_), 0);
        const size_t copy = std::min<size_t>(buffer.size(), size_t(g_.BytesPerLine()));
        for (uint32_t y = 0; y < d_.height; ++y) {
            TIFFReadScanline(tif_, buffer.data(), y, 0);
            std::memcpy(g_.ScanLine(int(y)), buffer.data(), copy);
        }
    }

    // Everything libtiff can turn into RGBA; a failure leaves the blank image.
    void ReadRgba()
    {
        const uint64_t words = uint64_t(d_.width) * d_.height;
        if (words > ImageMemoryLimit() / 4)
            throw EOutOfResources("Not enough memory to read a TIFF image of " + std::to_string(d_.width) + " x "
                                  + std::to_string(d_.height) + " pixels");
        std::vector<uint32_t> raster(words);
        if (!TIFFReadRGBAImage(tif_, d_.width, d_.height, raster.data(), 1))
            return;
        const int width = int(d_.width), height = int(d_.height);
        const bool rgb = g_.ImageFormat() == ifRgb24;
        for (int j = 0; j < height; ++j) {
            // The raster's first row is the bottom of the picture.
            const auto *src = reinterpret_cast<const uint8_t *>(raster.data() + size_t(j) * width);
            const int y = height - 1 - j;
            if (rgb) {
                uint8_t *dst = g_.ScanLine(y);
                for (int x = 0; x < width; ++x, src += 4, dst += 3) {
                    dst[0] = src[2];
                    dst[1] = src[1];
                    dst[2] = src[0];
                }
            } else {
                for (int x = 0; x < width; ++x, src += 4)
                    g_.SetPixelRgb(x, y, Rgb(src[0], src[1], src[2]));
            }
        }
    }

    void ReadStrips()
    {
        const tmsize_t stripSize = TIFFStripSize(tif_);
        if (stripSize <= 0 || scanlineSize_ <= 0 || uint64_t(stripSize) > ImageMemoryLimit())
            RaiseTiffError("TIFFReadEncodedStrip");
        uint32_t rowsPerStrip = d_.height;
        TIFFGetFieldDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        if (rowsPerStrip == 0 || rowsPerStrip > d_.height)
            rowsPerStrip = d_.height;
        // A strip never holds more rows than the strip size allows.
        rowsPerStrip = uint32_t(std::min<uint64_t>(rowsPerStrip, uint64_t(stripSize / scanlineSize_)));
        if (rowsPerStrip == 0)
            RaiseTiffError("TIFFReadEncodedStrip");
        std::vector<uint8_t> buffer(size_t(stripSize), 0);
        const size_t line = size_t(scanlineSize_);
        const bool oneBitPalette = g_.ImageFormat() == ifColor16 && d_.bitsPerSample == 1;
        for (uint32_t r = 0; r < d_.height; r += rowsPerStrip) {
            const uint32_t n = std::min(rowsPerStrip, d_.height - r);
            const tstrip_t strip = TIFFComputeStrip(tif_, r, 0);
            if (TIFFReadEncodedStrip(tif_, strip, buffer.data(), tmsize_t(n * line)) == -1)
                RaiseTiffError("TIFFReadEncodedStrip");
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t *src = buffer.data() + i * line;
                const int y = int(r + i);
                if (bytesPerPixel_ == 3 || bytesPerPixel_ == 4)
                    PlacePixels(src, line, y);
                else if (oneBitPalette)
                    ExpandBitsToNibbles(src, line, g_.ScanLine(y), g_.Width());
                else
                    std::memcpy(g_.ScanLine(y), src, std::min(line, size_t(g_.BytesPerLine())));
            }
        }
    }

    // Pixels of three or four bytes: the first three are red, green, blue.
    // Only pixels that lie wholly inside the row are placed.
    void PlacePixels(const uint8_t *src, size_t line, int y)
    {
        const int bpp = bytesPerPixel_;
        if (line < 3)
            return;
        const int width = int(std::min<int64_t>(g_.Width(), int64_t((line - 3) / bpp) + 1));
        if (g_.ImageFormat() == ifRgb24) {
            uint8_t *dst = g_.ScanLine(y);
            for (int x = 0; x < width; ++x, src += bpp, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
            return;
        }
        for (int x = 0; x < width; ++x, src += bpp)
            g_.SetPixelRgb(x, y, Rgb(src[0], src[1], src[2]));
    }

    TTiffGraphic &g_;
    TIFF *tif_;
    Directory d_;
    tmsize_t scanlineSize_ = 0;
    int bytesPerPixel_ = 1;
};

} // namespace

const char *TiffCompressionName(TTiffCompression compression)
{
    switch (compression) {
    case tcNone: return "None";
    case tcPackbits: return "Packbits";
    case tcCcitt3_1D: return "CCITT Group 3, 1D";
    case tcCcitt3_2D: return "CCITT Group 3, 2D";
    case tcCcitt4: return "CCITT Group 4";
    case tcZLib: return "ZLib";
    case tcJpeg: return "JPEG";
    }
    return "";
}

bool TiffCompressionAllowed(TImageFormat format, TTiffCompression compression)
{
    switch (format) {
    case ifBlackWhite: return compression != tcJpeg;
    case ifGray256:
    case ifRgb24:
        return compression == tcNone || compression == tcPackbits || compression == tcZLib || compression == tcJpeg;
    case ifGray16:
    case ifColor16:
    case ifColor256: return compression == tcNone || compression == tcPackbits || compression == tcZLib;
    }
    return true;
}

void TTiffGraphic::SetCompression(TTiffCompression value)
{
    const TImageFormat format = ImageFormat();
    if (format <= ifRgb24 && !TiffCompressionAllowed(format, value)) {
        char message[160];
        std::snprintf(message, sizeof message, "%s compression not supported with %s images",
                      TiffCompressionName(value), ImageFormatDescription(format));
        throw EVantrelError(message);
    }
    compression_ = value;
}

namespace {

// The index of the stream being read by the LoadFromStream below: the frames
// it makes are graphics of their own and find the index here.
thread_local const TiffIndex *t_loadingAll = nullptr;

} // namespace

std::shared_ptr<const TiffIndex> TTiffGraphic::IndexFor(TStream &stream)
{
    if (t_loadingAll && t_loadingAll->IsOn(stream))
        return nullptr;
    if (!index_ || !index_->Matches(stream))
        index_ = TiffIndex::Build(stream);
    return index_;
}

int TTiffGraphic::GetImageCount(TStream &stream)
{
    const std::shared_ptr<const TiffIndex> own = IndexFor(stream);
    return (own ? *own : *t_loadingAll).Count();
}

void TTiffGraphic::LoadImageFromStream(TStream &stream, int imageIndex)
{
    const std::shared_ptr<const TiffIndex> own = IndexFor(stream);
    TiffReader(*this, (own ? *own : *t_loadingAll).Open(imageIndex)).Read();
}

void TTiffGraphic::LoadFromStream(TStream &stream)
{
    if (!LoadAllImages || t_loadingAll)
        return TDibGraphic::LoadFromStream(stream);
    const std::shared_ptr<const TiffIndex> index = IndexFor(stream);
    t_loadingAll = index.get();
    try {
        TDibGraphic::LoadFromStream(stream);
    } catch (...) {
        t_loadingAll = nullptr;
        throw;
    }
    t_loadingAll = nullptr;
}

void RegisterTiffGraphic()
{
    if (GraphicClassForFile("*.TIF"))
        return;
    RegisterGraphicClass("TIF", "TIFF file", GraphicClassOf<TTiffGraphic>());
    RegisterGraphicClass("TIFF", "TIFF file", GraphicClassOf<TTiffGraphic>());
}
