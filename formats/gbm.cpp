// The codec frame: the codec table and the entry points that dispatch to it.
#include "formats/gbm.h"

#include "image/layout.h"

#include <cctype>
#include <cstring>

namespace {

// A codec's position in this table is its file type number (0 BMP, 1 PCX, 2 Targa), and
// gbm_guess_filetype answers the first row whose extension list matches.
const GbmCodec kCodecs[] = {
    {bmp_qft, bmp_rhdr, bmp_rpal, bmp_rdata, bmp_err},
    {pcx_qft, pcx_rhdr, pcx_rpal, pcx_rdata, pcx_err},
    {tga_qft, tga_rhdr, tga_rpal, tga_rdata, tga_err},
};
constexpr int kCodecCount = int(sizeof kCodecs / sizeof kCodecs[0]);

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Lengths are compared first, so "bm" never matches "bmp"; each byte goes through unsigned char
// before tolower, as tolower requires.
bool SameIgnoringCase(const char *a, size_t alen, const char *b, size_t blen)
{
    if (alen != blen)
        return false;
    for (size_t i = 0; i < alen; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Calls f(word, length) for each word of text until f answers true.
template <class F> bool AnyWord(const char *text, F f)
{
    const char *p = text;
    while (*p) {
        while (*p && IsSeparator(*p))
            ++p;
        const char *start = p;
        while (*p && !IsSeparator(*p))
            ++p;
        // Runs of separators and a trailing separator produce no empty word, so " inv,,invb "
        // yields only "inv" and "invb".
        if (p > start && f(start, size_t(p - start)))
            return true;
    }
    return false;
}

bool ValidType(int ft) { return ft >= 0 && ft < kCodecCount; }

} // namespace

bool gbm_find_word(const char *opt, const char *word)
{
    if (!opt || !word)
        return false;
    const size_t wlen = std::strlen(word);
    // An empty word never matches, because AnyWord passes only non-empty words.
    return AnyWord(opt, [&](const char *w, size_t n) { return SameIgnoringCase(w, n, word, wlen); });
}

GBM_ERR gbm_guess_filetype(const char *fn, int *ft)
{
    if (!fn || !ft)
        return GBM_ERR_BAD_ARG;
    const char *dot = std::strrchr(fn, '.');
    // The extension stays empty when there is no dot or when the first separator comes after the
    // last dot; for "scan.PCX" it is "PCX", which matches case-insensitively and gives type 1.
    const char *sep = std::strpbrk(fn, "/\\");
    const char *ext = "";
    if (dot && !(sep && sep > dot))
        ext = dot + 1;
    // An empty extension matches no codec and ends in GBM_ERR_NOT_FOUND.
    const size_t elen = std::strlen(ext);
    for (int i = 0; i < kCodecCount; ++i) {
        GBMFT desc;
        kCodecs[i].query(&desc);
        if (AnyWord(desc.extensions, [&](const char *w, size_t n) { return SameIgnoringCase(w, n, ext, elen); })) {
            *ft = i;
            return GBM_ERR_OK;
        }
    }
    return GBM_ERR_NOT_FOUND;
}

int gbm_query_n_filetypes() { return kCodecCount; }

GBM_ERR gbm_query_filetype(int ft, GBMFT *gbmft)
{
    if (!gbmft || !ValidType(ft))
        return GBM_ERR_BAD_ARG;
    return kCodecs[ft].query(gbmft);
}

GBM_ERR gbm_read_header(const char *fn, TStream *fd, int ft, GBM *gbm, const char *opt)
{
    if (!fn || !fd || !gbm || !ValidType(ft))
        return GBM_ERR_BAD_ARG;
    // A codec row may leave a function null; that is answered with GBM_ERR_NOT_SUPP rather than a
    // call through null.
    if (!kCodecs[ft].read_header)
        return GBM_ERR_NOT_SUPP;
    // Codecs always receive a non-null options string.
    return kCodecs[ft].read_header(fn, *fd, gbm, opt ? opt : "");
}

GBM_ERR gbm_read_palette(TStream *fd, int ft, GBM *gbm, GBMRGB *gbmrgb)
{
    if (!fd || !gbm || !gbmrgb || !ValidType(ft))
        return GBM_ERR_BAD_ARG;
    if (!kCodecs[ft].read_palette)
        return GBM_ERR_NOT_SUPP;
    return kCodecs[ft].read_palette(*fd, gbm, gbmrgb);
}

GBM_ERR gbm_read_data(TStream *fd, int ft, GBM *gbm, uint8_t *data)
{
    if (!fd || !gbm || !data || !ValidType(ft))
        return GBM_ERR_BAD_ARG;
    if (!kCodecs[ft].read_data)
        return GBM_ERR_NOT_SUPP;
    // A description whose size is zero (non-positive or too large) is refused before the codec
    // writes into data.
    if (gbm_data_size(gbm) == 0)
        return GBM_ERR_BAD_SIZE;
    return kCodecs[ft].read_data(*fd, gbm, data);
}

const char *gbm_err(GBM_ERR rc)
{
    switch (rc) {
    case GBM_ERR_OK: return "ok";
    case GBM_ERR_MEM: return "out of memory";
    case GBM_ERR_NOT_SUPP: return "not supported";
    case GBM_ERR_BAD_OPTION: return "bad option(s)";
    case GBM_ERR_NOT_FOUND: return "file type not found";
    case GBM_ERR_BAD_MAGIC: return "bad magic number / signature";
    case GBM_ERR_BAD_SIZE: return "bad bitmap size";
    case GBM_ERR_READ: return "can't read file";
    case GBM_ERR_WRITE: return "can't write file";
    case GBM_ERR_BAD_ARG: return "bad argument to gbm function";
    }
    // Codec codes lie in separate ranges (300s, 400s, 700s), so the first codec whose err function
    // answers non-null text supplies the message.
    for (const GbmCodec &c : kCodecs)
        if (c.err)
            if (const char *s = c.err(rc))
                return s;
    return "general error";
}

size_t gbm_stride(const GBM *gbm)
{
    if (gbm->w <= 0 || gbm->bpp <= 0 || gbm->bpp > 32)
        return 0;
    // DibRowBytes gives the row padded to 4 bytes; for example w 10 at 24 bpp gives 32.
    return size_t(DibRowBytes(gbm->w, gbm->bpp));
}

size_t gbm_data_size(const GBM *gbm)
{
    const size_t stride = gbm_stride(gbm);
    if (stride == 0 || gbm->h <= 0)
        return 0;
    // The product is formed in 64 bits, and anything over SIZE_MAX / 2 counts as 0, which callers
    // treat as a bad size; stride 32 by h 3 gives 96.
    const uint64_t total = uint64_t(stride) * uint64_t(gbm->h);
    return total > SIZE_MAX / 2 ? 0 : size_t(total);
}

bool gbm_seek(TStream &fd, int64_t pos)
{
    try {
        // Success only when the stream ends up exactly at pos; exceptions become false, so no
        // stream exception leaves the frame.
        return fd.Seek(pos, TSeekOrigin::soBeginning) == pos;
    } catch (const Exception &) {
        return false;
    }
}

bool gbm_read(TStream &fd, void *buf, int64_t n)
{
    try {
        // A short read and a thrown read both answer false.
        return fd.Read(buf, n) == n;
    } catch (const Exception &) {
        return false;
    }
}
