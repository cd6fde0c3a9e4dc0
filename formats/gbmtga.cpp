// The Targa codec of the frame: colour-mapped (8 bits, 24-bit map entries),
// true-colour (16, 24, 32 bits) and grey (8 bits) images, uncompressed or
// run-length coded. 8-bit images stay 8 bits; every other depth becomes 24
// bits blue-green-red. Descriptor bit 5 says the first stored row is the top.
#include "formats/gbm.h"
#include "platform/core/littleendian.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kHeaderSize = 18;

// The codec's part of GBM::priv.
struct TgaPriv {
    uint8_t idLength;
    uint8_t cmapType;
    uint8_t imageType;
    uint16_t cmapFirst;
    uint16_t cmapLength;
    uint8_t cmapEntryBits;
    uint8_t depth; // bits per stored pixel
    bool topDown;  // descriptor bit 5
};
static_assert(sizeof(TgaPriv) <= GBM_PRIV_SIZE);

TgaPriv &Priv(GBM *gbm) { return *reinterpret_cast<TgaPriv *>(gbm->priv); }

bool RunLength(int type) { return type >= 9; }

// Bytes of the colour map stored before the pixels (15-bit entries take 16).
int64_t ColourMapBytes(const TgaPriv &priv)
{
    if (priv.cmapType == 0)
        return 0;
    const int bits = priv.cmapEntryBits == 15 ? 16 : priv.cmapEntryBits;
    return int64_t(bits) * priv.cmapLength / 8;
}

int64_t DataStart(const TgaPriv &priv) { return kHeaderSize + int64_t(priv.idLength) + ColourMapBytes(priv); }

// Stores one stored pixel (bytesPerPixel bytes) as the image's pixel: 8 bits as
// is; 16 bits as 5-bit red, green, blue widened by a shift of 3; 24 and 32
// bits as blue, green, red.
inline void PutPixel(uint8_t *dst, const uint8_t *src, int bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 1: dst[0] = src[0]; break;
    case 2: {
        const unsigned v = unsigned(src[0]) | (unsigned(src[1]) << 8);
        dst[0] = uint8_t((v & 0x1F) << 3);
        dst[1] = uint8_t(((v >> 5) & 0x1F) << 3);
        dst[2] = uint8_t(((v >> 10) & 0x1F) << 3);
        break;
    }
    default:
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        break;
    }
}

// Rows in the order they are stored: from the top down when the descriptor
// says so, else from the bottom up.
class RowOrder {
public:
    RowOrder(uint8_t *data, size_t stride, int height, bool topDown)
        : data_(data), stride_(stride), height_(height), topDown_(topDown)
    {}
    uint8_t *Row(int n) const
    {
        const int bufferRow = topDown_ ? height_ - 1 - n : n;
        return data_ + size_t(bufferRow) * stride_;
    }

private:
    uint8_t *data_;
    size_t stride_;
    int height_;
    bool topDown_;
};

GBM_ERR ReadUncompressed(TStream &fd, const GBM *gbm, const RowOrder &rows, int bytesPerPixel)
{
    const size_t inLine = size_t(gbm->w) * size_t(bytesPerPixel);
    std::vector<uint8_t> line(inLine);
    for (int n = 0; n < gbm->h; ++n) {
        uint8_t *row = rows.Row(n);
        if (bytesPerPixel == 1 || bytesPerPixel == 3) {
            if (!gbm_read(fd, row, int64_t(inLine)))
                return GBM_ERR_READ;
            continue;
        }
        if (!gbm_read(fd, line.data(), int64_t(inLine)))
            return GBM_ERR_READ;
        for (int x = 0; x < gbm->w; ++x)
            PutPixel(row + 3 * size_t(x), line.data() + size_t(x) * size_t(bytesPerPixel), bytesPerPixel);
    }
    return GBM_ERR_OK;
}

// Run-length packets, decoded a row span at a time; a packet may run across
// the end of a row into the next one, and pixels past the last row are
// dropped. A missing byte inside a packet reads as 255.
template <int BytesPerPixel> GBM_ERR ReadRunLength(TStream &fd, const GBM *gbm, const RowOrder &rows)
{
    constexpr int outBytes = BytesPerPixel == 1 ? 1 : 3;
    AheadReader ahead(fd);
    const int width = gbm->w, height = gbm->h;
    int n = 0, x = 0;
    uint8_t *row = rows.Row(0);
    auto readPixel = [&](uint8_t *px) {
        for (int i = 0; i < BytesPerPixel; ++i) {
            const int b = ahead.get();
            px[i] = b < 0 ? 0xFF : uint8_t(b);
        }
    };
    // Moves on after k pixels of the row; false once the last row is full.
    auto advance = [&](int k) {
        x += k;
        if (x < width)
            return true;
        x = 0;
        if (++n == height)
            return false;
        row = rows.Row(n);
        return true;
    };
    for (;;) {
        const int h = ahead.get();
        if (h < 0)
            return GBM_ERR_READ;
        int count = (h & 0x7F) + 1;
        uint8_t px[4];
        if (h & 0x80) {
            readPixel(px);
            uint8_t out[3];
            PutPixel(out, px, BytesPerPixel);
            while (count > 0) {
                const int k = std::min(count, width - x);
                uint8_t *dst = row + size_t(x) * outBytes;
                if constexpr (outBytes == 1) {
                    std::memset(dst, out[0], size_t(k));
                } else {
                    for (int i = 0; i < k; ++i, dst += 3) {
                        dst[0] = out[0];
                        dst[1] = out[1];
                        dst[2] = out[2];
                    }
                }
                count -= k;
                if (!advance(k))
                    return GBM_ERR_OK;
            }
        } else {
            while (count > 0) {
                const int k = std::min(count, width - x);
                uint8_t *dst = row + size_t(x) * outBytes;
                for (int i = 0; i < k; ++i, dst += outBytes) {
                    readPixel(px);
                    PutPixel(dst, px, BytesPerPixel);
                }
                count -= k;
                if (!advance(k))
                    return GBM_ERR_OK;
            }
        }
    }
}

} // namespace

GBM_ERR tga_qft(GBMFT *gbmft)
{
    *gbmft = {"Targa", "Truevision Targa/Vista bitmap", "TGA VST AFI", GBM_FT_R8 | GBM_FT_R24 | GBM_FT_W8 | GBM_FT_W24};
    return GBM_ERR_OK;
}

GBM_ERR tga_rhdr(const char *, TStream &fd, GBM *gbm, const char *)
{
    TgaPriv &priv = Priv(gbm);
    priv = {};
    uint8_t h[kHeaderSize];
    if (!gbm_read(fd, h, kHeaderSize))
        return GBM_ERR_READ;
    priv.idLength = h[0];
    priv.cmapType = h[1];
    priv.imageType = h[2];
    priv.cmapFirst = GetLE16(h + 3);
    priv.cmapLength = GetLE16(h + 5);
    priv.cmapEntryBits = h[7];
    priv.depth = h[16];
    priv.topDown = (h[17] & 0x20) != 0;

    switch (priv.imageType) {
    case 1:
    case 9:
    case 3:
    case 11:
        if (priv.depth != 8)
            return GBM_ERR_TGA_BAD_BPP;
        break;
    case 2:
    case 10:
        if (priv.depth != 16 && priv.depth != 24 && priv.depth != 32)
            return GBM_ERR_TGA_BAD_BPP;
        break;
    default: return GBM_ERR_TGA_BAD_TYPE;
    }
    if ((priv.imageType == 1 || priv.imageType == 9) && priv.cmapEntryBits != 24)
        return GBM_ERR_TGA_BAD_PAL;
    gbm->w = GetLE16(h + 12);
    gbm->h = GetLE16(h + 14);
    if (gbm->w == 0 || gbm->h == 0)
        return GBM_ERR_BAD_SIZE;
    gbm->bpp = priv.depth == 8 ? 8 : 24;

    // The pixels must be in the stream before anyone allocates for them: all
    // of them when uncompressed; when run-length coded at least one packet
    // header per 128 pixels, or the decoder would stop at a missing header.
    int64_t size = 0;
    try {
        size = fd.Size();
    } catch (const Exception &) {
        return GBM_ERR_READ;
    }
    const int64_t available = std::max<int64_t>(0, size - DataStart(priv));
    const int64_t pixels = int64_t(gbm->w) * gbm->h;
    const int64_t needed = RunLength(priv.imageType) ? (pixels + 127) / 128 : pixels * ((priv.depth + 7) / 8);
    if (available < needed)
        return GBM_ERR_READ;
    return GBM_ERR_OK;
}

GBM_ERR tga_rpal(TStream &fd, GBM *gbm, GBMRGB *gbmrgb)
{
    const TgaPriv &priv = Priv(gbm);
    switch (priv.imageType) {
    case 1:
    case 9: {
        std::fill(gbmrgb, gbmrgb + 256, GBMRGB{0, 0, 0});
        std::vector<uint8_t> map(size_t(priv.cmapLength) * 3);
        if (!gbm_seek(fd, kHeaderSize + int64_t(priv.idLength)) || !gbm_read(fd, map.data(), int64_t(map.size())))
            return GBM_ERR_READ;
        // Entries whose index would pass 255 are read and dropped.
        for (int i = 0; i < priv.cmapLength && priv.cmapFirst + i < 256; ++i)
            gbmrgb[priv.cmapFirst + i] = {map[3 * size_t(i) + 2], map[3 * size_t(i) + 1], map[3 * size_t(i)]};
        return GBM_ERR_OK;
    }
    case 3:
    case 11:
        for (int i = 0; i < 256; ++i)
            gbmrgb[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
        return GBM_ERR_OK;
    default: return GBM_ERR_OK;
    }
}

GBM_ERR tga_rdata(TStream &fd, GBM *gbm, uint8_t *data)
{
    const TgaPriv &priv = Priv(gbm);
    const size_t stride = gbm_stride(gbm);
    if (gbm_data_size(gbm) == 0)
        return GBM_ERR_BAD_SIZE;
    if (!gbm_seek(fd, DataStart(priv)))
        return GBM_ERR_READ;
    // Padding at the end of each row stays zero.
    std::memset(data, 0, gbm_data_size(gbm));
    const RowOrder rows(data, stride, gbm->h, priv.topDown);
    const int bytesPerPixel = (priv.depth + 7) / 8;
    if (!RunLength(priv.imageType))
        return ReadUncompressed(fd, gbm, rows, bytesPerPixel);
    switch (bytesPerPixel) {
    case 1: return ReadRunLength<1>(fd, gbm, rows);
    case 2: return ReadRunLength<2>(fd, gbm, rows);
    case 3: return ReadRunLength<3>(fd, gbm, rows);
    default: return ReadRunLength<4>(fd, gbm, rows);
    }
}

const char *tga_err(GBM_ERR rc)
{
    switch (rc) {
    case GBM_ERR_TGA_BAD_BPP: return "bits per pixel not 8, 16, 24 or 32";
    case GBM_ERR_TGA_BAD_TYPE: return "unsupported compression type for bits per pixel";
    case GBM_ERR_TGA_BAD_PAL: return "color map entry size not 24 bits per pixel";
    }
    return nullptr;
}
