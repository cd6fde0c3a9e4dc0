// The BMP codec of the frame: Windows 3.x and OS/2 1.x / 2.x headers, the
// first bitmap of a "BA" bitmap array, uncompressed, RLE8 and RLE4 data.
// Options: "inv" keeps a 1-bit colour table in file order (without it entries 0
// and 1 are exchanged); "invb" inverts every byte of the pixel data.
#include "formats/gbm.h"
#include "image/dibrle.h"

#include "platform/core/littleendian.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t BMP_COMP_RGB = 0;
constexpr uint32_t BMP_COMP_RLE8 = 1;
constexpr uint32_t BMP_COMP_RLE4 = 2;

// The codec's part of GBM::priv.
struct BmpPriv {
    uint32_t base;     // stream offset of the "BM" signature
    bool windows;      // Windows-style header (cbFix != 12)
    uint32_t cbFix;    // header size
    uint32_t comp;     // compression
    uint32_t cclrUsed; // colour-table entries
    uint32_t offBits;  // pixel data, from the start of the stream
    bool inv;
    bool invb;
};
static_assert(sizeof(BmpPriv) <= GBM_PRIV_SIZE);

BmpPriv &Priv(GBM *gbm) { return *reinterpret_cast<BmpPriv *>(gbm->priv); }

bool ValidBitCount(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24; }

GBM_ERR CheckSize(int w, int h, int planes, int bpp)
{
    // Top-down bitmaps (negative height) and negative widths are refused here,
    // before anyone allocates for them.
    if (w <= 0 || h <= 0)
        return GBM_ERR_BAD_SIZE;
    if (planes != 1)
        return GBM_ERR_BMP_PLANES;
    if (!ValidBitCount(bpp))
        return GBM_ERR_BMP_BITCOUNT;
    return GBM_ERR_OK;
}

// Uncompressed data must be in the stream in full; saying so at the header
// keeps a tiny file that claims a huge bitmap from costing an allocation.
GBM_ERR CheckDataPresent(TStream &fd, GBM *gbm, uint32_t offBits)
{
    const size_t size = gbm_data_size(gbm);
    if (size == 0)
        return GBM_ERR_BAD_SIZE;
    int64_t streamSize = 0;
    try {
        streamSize = fd.Size();
    } catch (const Exception &) {
        return GBM_ERR_READ;
    }
    if (int64_t(offBits) > streamSize || uint64_t(streamSize - offBits) < size)
        return GBM_ERR_READ;
    return GBM_ERR_OK;
}

} // namespace

GBM_ERR bmp_qft(GBMFT *gbmft)
{
    *gbmft = {"Bitmap", "OS/2 1.1, 1.2, 2.0 / Windows 3.0 bitmap", "BMP VGA BGA RLE DIB RL4 RL8", 0xFF};
    return GBM_ERR_OK;
}

GBM_ERR bmp_rhdr(const char *, TStream &fd, GBM *gbm, const char *opt)
{
    BmpPriv &priv = Priv(gbm);
    priv = {};
    priv.inv = gbm_find_word(opt, "inv");
    priv.invb = gbm_find_word(opt, "invb");

    uint8_t sig[2];
    if (!gbm_read(fd, sig, 2))
        return GBM_ERR_READ;
    if (sig[0] == 'B' && sig[1] == 'A') {
        uint8_t skip[12]; // rest of the array header: size, next offset, display size
        if (!gbm_read(fd, skip, 12) || !gbm_read(fd, sig, 2))
            return GBM_ERR_READ;
    }
    if (sig[0] != 'B' || sig[1] != 'M')
        return GBM_ERR_BAD_MAGIC;
    int64_t pos = 0;
    try {
        pos = fd.Position();
    } catch (const Exception &) {
        return GBM_ERR_READ;
    }
    priv.base = uint32_t(pos - 2);

    // file size (unused), hotspot x and y (unused), pixel offset, header size
    uint8_t fh[16];
    if (!gbm_read(fd, fh, 16))
        return GBM_ERR_READ;
    priv.offBits = GetLE32(fh + 8);
    priv.cbFix = GetLE32(fh + 12);

    if (priv.cbFix == 12) {
        uint8_t h[8];
        if (!gbm_read(fd, h, 8))
            return GBM_ERR_READ;
        gbm->w = GetLE16(h);
        gbm->h = GetLE16(h + 2);
        gbm->bpp = GetLE16(h + 6);
        if (const GBM_ERR rc = CheckSize(gbm->w, gbm->h, GetLE16(h + 4), gbm->bpp))
            return rc;
        priv.windows = false;
        priv.comp = BMP_COMP_RGB;
        priv.cclrUsed = gbm->bpp <= 8 ? 1u << gbm->bpp : 0;
        return CheckDataPresent(fd, gbm, priv.offBits);
    }

    // OS/2 2.x headers may end after any field: sizes 16 to 64 in steps of 4,
    // and 42 and 46 inside the 16-bit fields. 44 has always been refused here
    // (such files go on to the platform reader).
    if (priv.cbFix < 16 || priv.cbFix > 64 || priv.cbFix == 44
        || (priv.cbFix % 4 != 0 && priv.cbFix != 42 && priv.cbFix != 46))
        return GBM_ERR_BMP_CBFIX;
    // The rest of the header in one read: width, height, planes, bit count, then
    // each later field only when cbFix holds it - compression, image size,
    // resolutions, colours used and important, and the OS/2 2.x fields (units,
    // reserved, recording, rendering, sizes, colour encoding, identifier),
    // which are not used.
    uint8_t h[64] = {};
    if (!gbm_read(fd, h, priv.cbFix - 4))
        return GBM_ERR_READ;
    gbm->w = int32_t(GetLE32(h));
    gbm->h = int32_t(GetLE32(h + 4));
    const int planes = GetLE16(h + 8);
    gbm->bpp = GetLE16(h + 10);
    priv.comp = priv.cbFix > 16 ? GetLE32(h + 12) : BMP_COMP_RGB;
    const bool hasClrUsed = priv.cbFix > 32;
    uint32_t clrUsed = hasClrUsed ? GetLE32(h + 28) : 0;

    if (const GBM_ERR rc = CheckSize(gbm->w, gbm->h, planes, gbm->bpp))
        return rc;
    if (gbm->bpp != 24) {
        const uint32_t full = 1u << gbm->bpp;
        if (!hasClrUsed || clrUsed == 0 || clrUsed > full)
            clrUsed = full;
    }
    priv.cclrUsed = clrUsed;
    priv.windows = true;
    if (priv.comp == BMP_COMP_RGB)
        return CheckDataPresent(fd, gbm, priv.offBits);
    return gbm_data_size(gbm) == 0 ? GBM_ERR_BAD_SIZE : GBM_ERR_OK;
}

GBM_ERR bmp_rpal(TStream &fd, GBM *gbm, GBMRGB *gbmrgb)
{
    const BmpPriv &priv = Priv(gbm);
    if (gbm->bpp == 24)
        return GBM_ERR_OK;
    if (priv.windows) {
        const uint32_t n = std::min<uint32_t>(priv.cclrUsed, 256);
        uint8_t table[256 * 4];
        if (!gbm_seek(fd, int64_t(priv.base) + 14 + priv.cbFix) || !gbm_read(fd, table, 4 * int64_t(n)))
            return GBM_ERR_READ;
        for (uint32_t i = 0; i < n; ++i)
            gbmrgb[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i]};
    } else {
        const int n = 1 << gbm->bpp;
        uint8_t table[256 * 3];
        if (!gbm_seek(fd, int64_t(priv.base) + 26) || !gbm_read(fd, table, 3 * int64_t(n)))
            return GBM_ERR_READ;
        for (int i = 0; i < n; ++i)
            gbmrgb[i] = {table[3 * i + 2], table[3 * i + 1], table[3 * i]};
    }
    if (gbm->bpp == 1 && !priv.inv)
        std::swap(gbmrgb[0], gbmrgb[1]);
    return GBM_ERR_OK;
}

GBM_ERR bmp_rdata(TStream &fd, GBM *gbm, uint8_t *data)
{
    const BmpPriv &priv = Priv(gbm);
    const size_t stride = gbm_stride(gbm);
    const size_t total = gbm_data_size(gbm);
    if (total == 0)
        return GBM_ERR_BAD_SIZE;
    if (!gbm_seek(fd, priv.offBits))
        return GBM_ERR_READ;

    GBM_ERR rc = GBM_ERR_OK;
    if (!priv.windows || priv.comp == BMP_COMP_RGB) {
        if (!gbm_read(fd, data, int64_t(total)))
            rc = GBM_ERR_READ;
    } else if (priv.comp == BMP_COMP_RLE8) {
        DecodeRle8(fd, data, stride, gbm->h);
    } else if (priv.comp == BMP_COMP_RLE4) {
        DecodeRle4(fd, data, stride, gbm->h);
    } else {
        rc = GBM_ERR_BMP_COMP;
    }
    if (rc == GBM_ERR_OK && priv.invb)
        for (size_t i = 0; i < total; ++i)
            data[i] = uint8_t(~data[i]);
    return rc;
}

const char *bmp_err(GBM_ERR rc)
{
    switch (rc) {
    case GBM_ERR_BMP_PLANES: return "number of bitmap planes is not 1";
    case GBM_ERR_BMP_BITCOUNT: return "bit count not 1, 4, 8 or 24";
    case GBM_ERR_BMP_CBFIX: return "cbFix bad";
    case GBM_ERR_BMP_COMP: return "compression type not uncompressed, RLE4 or RLE8";
    }
    return nullptr;
}
