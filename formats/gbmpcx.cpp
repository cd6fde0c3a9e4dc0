// The PCX codec of the frame: ZSoft PC Paintbrush files of 1, 4 (one plane or
// four bit planes), 8 and 24 (three planes) bits per pixel, run-length coded.
// Lines are decoded through the read-ahead reader; a run may carry over into
// the next line, and the end of the data reads as endless bytes 255, so a cut
// file is filled with 255 rather than refused.
#include "formats/gbm.h"
#include "platform/core/littleendian.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kHeaderRead = 70; // only the first 70 of the 128 header bytes matter
constexpr int64_t kDataStart = 128;
constexpr int64_t kTrailerSize = 769; // 12, then 256 x (red, green, blue)

// The codec's part of GBM::priv.
struct PcxPriv {
    int bitsPerPlane;
    int planes;
    int bytesPerLine; // length of every decoded plane line
    uint8_t palette16[48];
};
static_assert(sizeof(PcxPriv) <= GBM_PRIV_SIZE);

PcxPriv &Priv(GBM *gbm) { return *reinterpret_cast<PcxPriv *>(gbm->priv); }

// Image depth of an accepted (bits per plane, planes) pair; 0 for any other.
int DepthOf(int bitsPerPlane, int planes)
{
    if (planes == 1 && (bitsPerPlane == 1 || bitsPerPlane == 4 || bitsPerPlane == 8))
        return bitsPerPlane;
    if (bitsPerPlane == 1 && planes == 4)
        return 4;
    if (bitsPerPlane == 8 && planes == 3)
        return 24;
    return 0;
}

// Decodes run-length lines one after another. Past the end of the data every
// byte reads as 255: a count byte of 63 followed by the value 255, forever.
class LineDecoder {
public:
    explicit LineDecoder(TStream &fd) : ahead_(fd) {}

    // Fills line[0, n) with the next n decoded bytes.
    void Decode(uint8_t *line, size_t n)
    {
        size_t x = 0;
        while (x < n) {
            if (carry_ > 0) {
                const size_t k = std::min(carry_, n - x);
                std::memset(line + x, carryValue_, k);
                carry_ -= k;
                x += k;
                continue;
            }
            if (ended_) {
                std::memset(line + x, 0xFF, n - x);
                return;
            }
            const int b = Next();
            if (b >= 0xC0) {
                carry_ = size_t(b & 0x3F);
                carryValue_ = uint8_t(Next());
            } else {
                line[x++] = uint8_t(b);
            }
        }
    }

    // From here on every line decodes to bytes 255 only.
    bool OnlyFillLeft() const { return ended_ && carry_ == 0; }

private:
    int Next()
    {
        const int b = ahead_.get();
        if (b < 0) {
            ended_ = true;
            return 0xFF;
        }
        return b;
    }

    AheadReader ahead_;
    size_t carry_ = 0; // bytes of the current run still to be written
    uint8_t carryValue_ = 0;
    bool ended_ = false;
};

// For a plane byte b (8 pixels, most significant bit first), pairs[b][q] is
// the 4-bit pixel pair 2q, 2q + 1 with the plane's bit at bit 0 of each
// nibble; shifted left by the plane number it is ORed into the output byte.
struct SpreadTable {
    uint8_t pairs[256][4];
    SpreadTable()
    {
        for (int b = 0; b < 256; ++b)
            for (int j = 0; j < 4; ++j) {
                const int hi = (b >> (7 - 2 * j)) & 1;
                const int lo = (b >> (6 - 2 * j)) & 1;
                pairs[b][j] = uint8_t((hi << 4) | lo);
            }
    }
};

// The row for file line `line` in the bottom-up buffer.
uint8_t *RowOf(uint8_t *data, size_t stride, int height, int line) { return data + size_t(height - 1 - line) * stride; }

} // namespace

GBM_ERR pcx_qft(GBMFT *gbmft)
{
    *gbmft = {"PCX", "ZSoft PC Paintbrush Image format", "PCX PCC",
              GBM_FT_R1 | GBM_FT_R4 | GBM_FT_R8 | GBM_FT_R24 | GBM_FT_W1 | GBM_FT_W4 | GBM_FT_W8 | GBM_FT_W24};
    return GBM_ERR_OK;
}

GBM_ERR pcx_rhdr(const char *, TStream &fd, GBM *gbm, const char *)
{
    PcxPriv &priv = Priv(gbm);
    priv = {};
    uint8_t h[kHeaderRead];
    if (!gbm_read(fd, h, kHeaderRead))
        return GBM_ERR_READ;
    if (h[0] != 10)
        return GBM_ERR_BAD_MAGIC;
    if (h[1] == 4 || h[1] > 5)
        return GBM_ERR_PCX_BAD_VERSION;
    if (h[2] != 1)
        return GBM_ERR_PCX_BAD_ENCMODE;
    priv.bitsPerPlane = h[3];
    priv.planes = h[65];
    const int depth = DepthOf(priv.bitsPerPlane, priv.planes);
    if (depth == 0)
        return GBM_ERR_PCX_BAD_BITS;
    const int xmin = GetLE16(h + 4), ymin = GetLE16(h + 6), xmax = GetLE16(h + 8), ymax = GetLE16(h + 10);
    if (xmax < xmin || ymax < ymin)
        return GBM_ERR_BAD_SIZE;
    gbm->w = xmax - xmin + 1;
    gbm->h = ymax - ymin + 1;
    gbm->bpp = depth;
    priv.bytesPerLine = GetLE16(h + 66);
    std::memcpy(priv.palette16, h + 16, sizeof priv.palette16);
    return GBM_ERR_OK;
}

GBM_ERR pcx_rpal(TStream &fd, GBM *gbm, GBMRGB *gbmrgb)
{
    const PcxPriv &priv = Priv(gbm);
    switch (gbm->bpp) {
    case 1:
        // The header palette of 1-bit files is not trusted: always black, white.
        gbmrgb[0] = {0, 0, 0};
        gbmrgb[1] = {255, 255, 255};
        return GBM_ERR_OK;
    case 4:
        for (int i = 0; i < 16; ++i)
            gbmrgb[i] = {priv.palette16[3 * i], priv.palette16[3 * i + 1], priv.palette16[3 * i + 2]};
        return GBM_ERR_OK;
    case 8: {
        int64_t size = 0;
        try {
            size = fd.Size();
        } catch (const Exception &) {
            return GBM_ERR_READ;
        }
        uint8_t trailer[kTrailerSize];
        if (size < kTrailerSize || !gbm_seek(fd, size - kTrailerSize) || !gbm_read(fd, trailer, kTrailerSize)
            || trailer[0] != 12)
            return GBM_ERR_PCX_BAD_TRAILER;
        for (int i = 0; i < 256; ++i)
            gbmrgb[i] = {trailer[1 + 3 * i], trailer[2 + 3 * i], trailer[3 + 3 * i]};
        return GBM_ERR_OK;
    }
    default: return GBM_ERR_OK;
    }
}

GBM_ERR pcx_rdata(TStream &fd, GBM *gbm, uint8_t *data)
{
    const PcxPriv &priv = Priv(gbm);
    const size_t stride = gbm_stride(gbm);
    const size_t total = gbm_data_size(gbm);
    if (total == 0)
        return GBM_ERR_BAD_SIZE;
    if (!gbm_seek(fd, kDataStart))
        return GBM_ERR_READ;

    // Bytes a plane line holds that the row can use; the rest of a line is
    // decoded and dropped, and a short line leaves the rest of its row zero.
    const size_t bpl = size_t(priv.bytesPerLine);
    const int width = gbm->w, height = gbm->h;
    std::memset(data, 0, total);
    std::vector<uint8_t> lines;
    try {
        lines.resize(bpl * size_t(priv.planes) + 1);
    } catch (const std::bad_alloc &) {
        return GBM_ERR_MEM;
    }
    LineDecoder dec(fd);

    // Puts the decoded plane lines of one file line into its row.
    auto storeRow = [&](uint8_t *row) {
        if (priv.planes == 1) {
            std::memcpy(row, lines.data(), std::min(bpl, stride));
        } else if (priv.planes == 3) {
            const uint8_t *r = lines.data(), *g = r + bpl, *b = g + bpl;
            const size_t have = std::min(bpl, size_t(width));
            for (size_t x = 0; x < have; ++x) {
                row[3 * x] = b[x];
                row[3 * x + 1] = g[x];
                row[3 * x + 2] = r[x];
            }
        } else {
            // Four bit planes: plane k gives bit k of each 4-bit pixel.
            static const SpreadTable spread;
            const size_t fullBytes = size_t(width) / 8;
            const size_t used = std::min(bpl, (size_t(width) + 7) / 8);
            for (size_t j = 0; j < used; ++j) {
                uint8_t out[4] = {};
                for (int k = 0; k < 4; ++k) {
                    const uint8_t *pairs = spread.pairs[lines[size_t(k) * bpl + j]];
                    for (int q = 0; q < 4; ++q)
                        out[q] |= uint8_t(pairs[q] << k);
                }
                if (j < fullBytes) {
                    std::memcpy(row + 4 * j, out, 4);
                } else {
                    // The last, partial byte: only the pixels inside the width.
                    const int pixels = width - int(8 * j);
                    for (int p = 0; p < pixels; ++p) {
                        const uint8_t nibble = (p & 1) ? (out[p / 2] & 0x0F) : (out[p / 2] & 0xF0);
                        row[4 * j + size_t(p / 2)] |= nibble;
                    }
                }
            }
        }
    };

    for (int line = 0; line < height; ++line) {
        const bool fillOnly = dec.OnlyFillLeft();
        for (int k = 0; k < priv.planes; ++k)
            dec.Decode(lines.data() + size_t(k) * bpl, bpl);
        uint8_t *row = RowOf(data, stride, height, line);
        storeRow(row);
        if (fillOnly) {
            // Past the end of the data every line is the same: copy this row
            // to the rest instead of decoding them one by one.
            for (int rest = line + 1; rest < height; ++rest)
                std::memcpy(RowOf(data, stride, height, rest), row, stride);
            break;
        }
    }
    return GBM_ERR_OK;
}

const char *pcx_err(GBM_ERR rc)
{
    switch (rc) {
    case GBM_ERR_PCX_BAD_VERSION: return "version number not 4 or 5";
    case GBM_ERR_PCX_BAD_ENCMODE: return "encoding mode not 1";
    case GBM_ERR_PCX_BAD_BITS: return "unsupported bpp/plane / plane combination";
    case GBM_ERR_PCX_BAD_TRAILER: return "corrupt file trailer";
    }
    return nullptr;
}
