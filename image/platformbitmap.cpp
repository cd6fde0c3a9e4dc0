#include "image/platformbitmap.h"

#include "image/dibrle.h"
#include "platform/core/littleendian.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

constexpr int64_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;     // OS/2 1.x: 16-bit sizes, 3-byte colours
constexpr uint32_t kInfoHeaderSize = 40;     // Windows 3.x
constexpr uint32_t kLargestHeaderSize = 124; // V5; larger sizes are taken as V5 plus unknown fields

[[noreturn]] void NotValid() { throw EInvalidGraphic("Bitmap image is not valid"); }

// Reads exactly n bytes at pos, or fails as a structural fault.
void ReadAt(TStream &stream, int64_t pos, void *buffer, int64_t n)
{
    stream.SetPosition(pos);
    if (stream.Read(buffer, n) != n)
        NotValid();
}

// One colour channel of a bit-field pixel: the masked value shifted down and
// scaled from 0..max to 0..255, through a table when the field is narrow.
class Channel {
public:
    explicit Channel(uint32_t mask) : mask_(mask)
    {
        if (mask == 0)
            return;
        shift_ = std::countr_zero(mask);
        max_ = mask >> shift_;
        if (max_ <= 0xFFFF) {
            table_.resize(max_ + 1);
            for (uint32_t v = 0; v <= max_; ++v)
                table_[v] = Scale(v);
        }
    }
    uint8_t operator()(uint32_t pixel) const
    {
        if (mask_ == 0)
            return 0;
        const uint32_t v = (pixel & mask_) >> shift_;
        return table_.empty() ? Scale(v) : table_[v];
    }

private:
    uint8_t Scale(uint32_t v) const { return uint8_t(std::nearbyint(double(v) * 255.0 / double(max_))); }

    uint32_t mask_;
    int shift_ = 0;
    uint32_t max_ = 0;
    std::vector<uint8_t> table_;
};

// What the header says, in the reader's terms.
struct Layout {
    int64_t headerPos = 0;   // stream offset of the DIB header
    uint32_t headerSize = 0; // cbFix
    int32_t width = 0;
    int32_t height = 0; // rows, always positive here
    bool topDown = false;
    int bits = 0;
    uint32_t compression = BI_RGB;
    uint32_t masks[3] = {};
    int64_t tableOffset = 0; // stream offset of the colour table
    int tableEntrySize = 4;
    int colours = 0; // colour-table entries taken as the palette
    int64_t tableEnd = 0;
    uint64_t fileStride = 0; // bytes per row of uncompressed data in the file
};

Layout ReadHeader(TStream &stream, int64_t headerPos)
{
    Layout l;
    l.headerPos = headerPos;
    uint8_t h[kLargestHeaderSize] = {};
    ReadAt(stream, headerPos, h, 4);
    l.headerSize = GetLE32(h);
    uint32_t clrUsed = 0;
    if (l.headerSize == kCoreHeaderSize) {
        ReadAt(stream, headerPos, h, kCoreHeaderSize);
        l.width = GetLE16(h + 4);
        l.height = GetLE16(h + 6);
        l.bits = GetLE16(h + 10);
        l.tableEntrySize = 3;
    } else {
        // 16..64 are OS/2 2.x sizes, 40 Windows 3.x, 52 and 56 the bit-field
        // extensions, 108 V4, 124 V5. The fields each size holds are read;
        // the rest count as zero.
        if (l.headerSize < 16)
            NotValid();
        const uint32_t known = std::min(l.headerSize, kLargestHeaderSize);
        ReadAt(stream, headerPos, h, known);
        l.width = int32_t(GetLE32(h + 4));
        const int32_t height = int32_t(GetLE32(h + 8));
        if (height == INT32_MIN)
            NotValid();
        l.topDown = height < 0;
        l.height = l.topDown ? -height : height;
        l.bits = GetLE16(h + 14);
        l.compression = GetLE32(h + 16);
        clrUsed = GetLE32(h + 32);
        // OS/2 2.x headers (sizes other than Windows' 40 and up) number their
        // compressions differently; 3 and 4 there are Huffman and RLE24.
        const bool windows = l.headerSize == kInfoHeaderSize || l.headerSize >= 52;
        if (!windows && l.compression > BI_RLE4)
            throw EVantrelError("Unsupported compression");
    }
    if (l.width <= 0 || l.height <= 0)
        NotValid();
    l.fileStride = (uint64_t(l.width) * uint64_t(l.bits) + 31) / 32 * 4;

    switch (l.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: throw EVantrelError("Unsupported bit count");
    }
    const bool bitFields = l.compression == BI_BITFIELDS || l.compression == BI_ALPHABITFIELDS;
    const bool rle = (l.compression == BI_RLE8 && l.bits == 8) || (l.compression == BI_RLE4 && l.bits == 4);
    if (!(l.compression == BI_RGB || rle || (bitFields && (l.bits == 16 || l.bits == 32))))
        throw EVantrelError("Unsupported compression");

    // Bit fields: in the header from 52 bytes up, else right after it.
    int64_t tableOffset = headerPos + l.headerSize;
    if (bitFields) {
        uint8_t m[12];
        if (l.headerSize >= 52) {
            std::memcpy(m, h + 40, 12);
        } else {
            ReadAt(stream, tableOffset, m, 12);
            tableOffset += l.compression == BI_ALPHABITFIELDS ? 16 : 12;
        }
        for (int i = 0; i < 3; ++i)
            l.masks[i] = GetLE32(m + 4 * i);
    } else if (l.bits == 16) {
        l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F; // 5-5-5
    } else if (l.bits == 32) {
        l.masks[0] = 0xFF0000, l.masks[1] = 0x00FF00, l.masks[2] = 0x0000FF;
    }
    l.tableOffset = tableOffset;

    // Colour table: colours used, 2^bits when that says 0 (or more than the
    // depth can index); deeper bitmaps may list colours too, which are skipped.
    const uint32_t depthColours = l.bits <= 8 ? (1u << l.bits) : 0;
    uint32_t listed = l.headerSize == kCoreHeaderSize ? depthColours : clrUsed;
    if (l.bits <= 8 && (listed == 0 || listed > depthColours))
        listed = depthColours;
    if (l.bits > 8 && listed > 1u << 16)
        listed = 0; // a nonsense count: assume no table rather than skip past the pixels
    l.colours = l.bits <= 8 ? int(listed) : 0;
    l.tableEnd = tableOffset + int64_t(listed) * l.tableEntrySize;
    return l;
}

TMaxLogPalette ReadPalette(TStream &stream, const Layout &l)
{
    TMaxLogPalette palette{};
    palette.palVersion = 0x0300;
    palette.palNumEntries = uint16_t(l.colours);
    uint8_t table[256 * 4] = {}; // entries past the end of the file stay black
    stream.SetPosition(l.tableOffset);
    stream.Read(table, int64_t(l.colours) * l.tableEntrySize);
    for (int i = 0; i < l.colours; ++i) {
        const uint8_t *q = table + i * l.tableEntrySize;
        palette.palPalEntry[i] = {q[2], q[1], q[0], 0};
    }
    return palette;
}

// 16- and 32-bit rows through the bit fields into blue-green-red.
void ExpandBitFields(const uint8_t *src, uint8_t *dst, int width, int bits, const Channel (&ch)[3])
{
    for (int x = 0; x < width; ++x) {
        const uint32_t v = bits == 16 ? GetLE16(src + 2 * x) : GetLE32(src + 4 * x);
        dst[3 * x] = ch[2](v);
        dst[3 * x + 1] = ch[1](v);
        dst[3 * x + 2] = ch[0](v);
    }
}

void ReadPixels(TStream &stream, const Layout &l, int64_t pixelOffset, TDibGraphic &graphic)
{
    const int height = l.height;
    const size_t stride = size_t(graphic.BytesPerLine());
    stream.SetPosition(std::min(pixelOffset, stream.Size()));

    if (l.compression == BI_RLE8 || l.compression == BI_RLE4) {
        // Decoded in the file's row order; top-down rows are turned over after.
        if (l.compression == BI_RLE8)
            DecodeRle8(stream, graphic.Bits(), stride, height);
        else
            DecodeRle4(stream, graphic.Bits(), stride, height);
        if (l.topDown) {
            std::vector<uint8_t> tmp(stride);
            for (int y = 0; y < height / 2; ++y) {
                uint8_t *a = graphic.Bits() + size_t(y) * stride;
                uint8_t *b = graphic.Bits() + size_t(height - 1 - y) * stride;
                std::memcpy(tmp.data(), a, stride);
                std::memcpy(a, b, stride);
                std::memcpy(b, tmp.data(), stride);
            }
        }
        return;
    }

    // Uncompressed: file row r is the bottom row + r, or the top row + r. Rows
    // past the end of the data stay zero as NewImage made them; a row cut in
    // the middle keeps what it has.
    const size_t fileStride = size_t(l.fileStride);
    const bool direct = l.bits != 16 && l.bits != 32;
    std::vector<uint8_t> row(direct ? 0 : fileStride);
    Channel ch[3] = {Channel(l.masks[0]), Channel(l.masks[1]), Channel(l.masks[2])};
    for (int r = 0; r < height; ++r) {
        uint8_t *dst = l.topDown ? graphic.ScanLine(r) : graphic.Bits() + size_t(r) * stride;
        if (direct) {
            const int64_t got = stream.Read(dst, int64_t(fileStride));
            if (got < int64_t(fileStride))
                return;
        } else {
            const int64_t got = stream.Read(row.data(), int64_t(fileStride));
            if (got <= 0)
                return;
            std::memset(row.data() + got, 0, fileStride - size_t(got));
            // Whole pixels that arrived; a pixel cut in half counts as missing.
            const int whole = int(std::min<int64_t>(l.width, got / (l.bits / 8)));
            ExpandBitFields(row.data(), dst, whole, l.bits, ch);
            if (got < int64_t(fileStride))
                return;
        }
    }
}

TImageFormat FormatFor(int bits)
{
    switch (bits) {
    case 1: return ifBlackWhite;
    case 4: return ifColor16;
    case 8: return ifColor256;
    default: return ifRgb24;
    }
}

void Load(TStream &stream, int64_t headerPos, int64_t pixelOffset, TDibGraphic &graphic)
{
    const Layout l = ReadHeader(stream, headerPos);
    TMaxLogPalette palette{};
    if (l.bits <= 8)
        palette = ReadPalette(stream, l);
    // A pixel-data offset of 0, or one inside the headers, is taken as "right
    // after the colour table".
    if (pixelOffset < l.tableEnd)
        pixelOffset = l.tableEnd;
    // Uncompressed data cut short is read with the missing rows zero, but a
    // file that holds less than an eighth of what its header claims is far
    // more likely a hostile header than a damaged page: it is refused before
    // anything is allocated for it. (Run lengths can legitimately expand far
    // more; their size is bounded by the image memory limit alone.)
    if (l.compression != BI_RLE8 && l.compression != BI_RLE4) {
        const uint64_t needed = l.fileStride * uint64_t(l.height);
        const uint64_t held = uint64_t(std::max<int64_t>(stream.Size() - pixelOffset, 0));
        if (held < needed / 8)
            NotValid();
    }
    graphic.NewImage(l.width, l.height, FormatFor(l.bits), l.bits <= 8 ? &palette : nullptr, 0, 0);
    ReadPixels(stream, l, pixelOffset, graphic);
}

} // namespace

void LoadPlatformBitmap(TStream &stream, TDibGraphic &graphic)
{
    uint8_t fh[kFileHeaderSize];
    ReadAt(stream, 0, fh, kFileHeaderSize);
    int64_t base = 0;
    if (fh[0] == 'B' && fh[1] == 'A') {
        // A bitmap array: its first bitmap's file header follows the array's.
        base = kFileHeaderSize;
        ReadAt(stream, base, fh, kFileHeaderSize);
    }
    if (fh[0] != 'B' || fh[1] != 'M')
        NotValid();
    // The pixel-data offset counts from the start of the data, as the codec
    // frame counts it.
    Load(stream, base + kFileHeaderSize, int64_t(GetLE32(fh + 10)), graphic);
}

void LoadPlatformDib(TStream &stream, TDibGraphic &graphic, int64_t pixelOffset)
{
    Load(stream, 0, pixelOffset, graphic);
}
