#include "transforms/imageformat.h"

#include "image/colorreduce.h"
#include "image/nearestcolour.h"
#include "image/pixels.h"
#include "image/stretch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

int32_t Clamp(int32_t v) { return std::clamp<int32_t>(v, 0, 255); }

} // namespace

void TImageFormatTransform::Apply(TDibGraphic &graphic)
{
    if (graphic.ImageFormat() != TargetFormat)
        TImageTransform::Apply(graphic);
}

const TMaxLogPalette *TImageFormatTransform::ChoosePalette(const TDibGraphic &source, TMaxLogPalette &usable)
{
    if (TargetFormat != ifColor16 && TargetFormat != ifColor256)
        return nullptr;
    const int entries = TargetFormat == ifColor16 ? 16 : 256;
    if (OptimizePalette) {
        const int64_t high = ErrorDiffusion ? 200 : 99;
        TTransformProgressEvent quantizing = [this, high](TImageTransform *, uint8_t q) {
            ReportedPercent = ReportProgress(this, q, 0, ReportedPercent, high, OnProgress);
        };
        MakeOptimalPalette(source, TargetPalette, uint16_t(entries), ReportedPercent, quantizing);
    } else if (TargetPalette.palNumEntries == 0) {
        if (entries == 16)
            FillDefaultPalette16(TargetPalette);
        else
            FillDefaultPalette256(TargetPalette);
    }
    // A palette kept from a 256-colour run holds more entries than a 4-bit
    // pixel can index: the image gets the first 16 of them.
    usable = TargetPalette;
    usable.palNumEntries = uint16_t(std::min<int>(usable.palNumEntries, entries));
    return &usable;
}

void TImageFormatTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (RanInPlace(source, dest))
        return;
    BeginRun();
    Report(0, 0, 100);
    TMaxLogPalette usable;
    const TMaxLogPalette *palette = ChoosePalette(source, usable);
    dest.NewImage(source.Width(), source.Height(), TargetFormat, palette, source.XDotsPerInch(), source.YDotsPerInch());
    if (ErrorDiffusion && TargetFormat != ifRgb24)
        Diffuse(source, dest);
    else
        StretchImage(source, dest, TStretchMode::Halftone);
    Report(100, 0, 100);
}

void TImageFormatTransform::Diffuse(const TDibGraphic &source, TDibGraphic &dest)
{
    // Whole rows of the destination written at their bit depth: what
    // SetPixelIndex would write, without its per-pixel format test.
    pixels::WithBits(dest.ImageFormat(), [&](auto bits) {
        if constexpr (bits() != 24)
            DiffuseInto<bits()>(source, dest);
    });
}

template <int Bits> void TImageFormatTransform::DiffuseInto(const TDibGraphic &source, TDibGraphic &dest)
{
    const int width = source.Width(), height = source.Height();
    // Red, green, blue and an unused zero of each pixel side by side, in 16
    // bits: every value is clamped to 0 .. 255 and an error times 7 stays
    // within +-1785, so the sums are those of 32-bit arithmetic.
    std::vector<int16_t> cur(size_t(width) * 4, 0), next(size_t(width) * 4, 0);
    // Writing a colour stores its nearest palette entry (what SetPixelRgb
    // does); the entry's colour is what the pixel then holds.
    TNearestColourTable nearest(dest.LogPalette());
    const TPaletteEntry *palette = dest.LogPalette().palPalEntry;
    const int entries = std::min<int>(dest.LogPalette().palNumEntries, 256);
    std::vector<int16_t> chosen(size_t(std::max(entries, 2)) * 4, 0);
    for (int i = 0; i < entries; ++i) {
        chosen[size_t(4 * i)] = palette[i].peRed;
        chosen[size_t(4 * i + 1)] = palette[i].peGreen;
        chosen[size_t(4 * i + 2)] = palette[i].peBlue;
    }
    // Two entries (black and white): the nearer of the two, the first on a
    // tie, as the table answers, without its cells. With f and s the two
    // colours, |c - s|^2 < |c - f|^2 exactly when 2 c.(s - f) > |s|^2 - |f|^2.
    const bool twoEntries = dest.LogPalette().palNumEntries == 2;
    int32_t towards[3] = {}, threshold = 0;
    for (int k = 0; twoEntries && k < 3; ++k) {
        const int32_t f = chosen[size_t(k)], t = chosen[size_t(4 + k)];
        towards[k] = 2 * (t - f);
        threshold += t * t - f * f;
    }
    uint8_t *out = nullptr;
    auto put = [&](int x) {
        const int16_t *c = &cur[size_t(4 * x)];
        const int index = twoEntries ? (towards[0] * c[0] + towards[1] * c[1] + towards[2] * c[2] > threshold ? 1 : 0)
                                     : nearest.NearestIndex(Rgb(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])));
        pixels::Px<Bits>::Set(out, x, uint32_t(index));
        return index;
    };
    const pixels::TColourLookup colours = pixels::ColourLookup(source.LogPalette(), 256, 0);
    const int sourceBits = source.BitmapInfo().bmiHeader.biBitCount;
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        Report(OptimizePalette ? y + (height - 1 - y) / 2 : y, 0, height - 1);
        pixels::RowToColours(source.ScanLine(y), width, sourceBits, colours.data(), 0, row.data());
        out = dest.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[size_t(x)];
            int16_t *c = &cur[size_t(4 * x)], *n = &next[size_t(4 * x)];
            c[0] = int16_t(Clamp(n[0] + int32_t((p >> 16) & 0xFF)));
            c[1] = int16_t(Clamp(n[1] + int32_t((p >> 8) & 0xFF)));
            c[2] = int16_t(Clamp(n[2] + int32_t(p & 0xFF)));
            n[0] = n[1] = n[2] = 0;
        }
        put(0);
        // The error of pixel x: 7/16 to x + 1 on this row, 3/16, 5/16 and
        // 1/16 to x - 1, x and x + 1 on the next, each share rounded towards
        // zero and each sum clamped to 0 .. 255 as it is made.
#if defined(__SSE2__)
        // Pixel x's colour stays in a register from one pixel to the next:
        // the chain from a colour to its choice, its error and the next
        // colour is what the row waits for.
        const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(255), fifteen = _mm_set1_epi16(15);
        const __m128i threeFive = _mm_setr_epi16(3, 3, 3, 0, 5, 5, 5, 0);
        const __m128i weights = _mm_setr_epi16(int16_t(towards[0]), int16_t(towards[1]), int16_t(towards[2]), 0, 0, 0, 0, 0);
        const __m128i limit = _mm_set1_epi32(threshold);
        const __m128i firstColour = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&chosen[0]));
        const __m128i secondColour = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&chosen[4]));
        auto sixteenths = [&](__m128i v) { // v / 16, towards zero
            return _mm_srai_epi16(_mm_add_epi16(v, _mm_and_si128(_mm_srai_epi16(v, 15), fifteen)), 4);
        };
        auto clamped = [&](__m128i v) { return _mm_min_epi16(_mm_max_epi16(v, zero), top); };
        __m128i c = width >= 3 ? _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&cur[4])) : zero;
        for (int x = 1; x <= width - 2; ++x) {
            int index;
            __m128i q;
            if (twoEntries) {
                const __m128i dot = _mm_madd_epi16(c, weights);
                const __m128i more = _mm_cmpgt_epi32(_mm_add_epi32(dot, _mm_shuffle_epi32(dot, 0x55)), limit);
                const __m128i mask = _mm_shuffle_epi32(more, 0);
                q = _mm_or_si128(_mm_and_si128(mask, secondColour), _mm_andnot_si128(mask, firstColour));
                index = _mm_cvtsi128_si32(more) & 1;
            } else {
                index = nearest.NearestIndex(Rgb(uint8_t(_mm_extract_epi16(c, 0)), uint8_t(_mm_extract_epi16(c, 1)),
                                                 uint8_t(_mm_extract_epi16(c, 2))));
                q = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&chosen[size_t(4 * index)]));
            }
            pixels::Px<Bits>::Set(out, x, uint32_t(index));
            int16_t *n = &next[size_t(4 * x)];
            const __m128i e = _mm_sub_epi16(c, q);
            const __m128i right = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&cur[size_t(4 * x + 4)]));
            c = clamped(_mm_add_epi16(right, sixteenths(_mm_sub_epi16(_mm_slli_epi16(e, 3), e))));
            __m128i *below = reinterpret_cast<__m128i *>(n - 4); // x - 1 and x
            _mm_storeu_si128(below, clamped(_mm_add_epi16(_mm_loadu_si128(below),
                                                          sixteenths(_mm_mullo_epi16(_mm_unpacklo_epi64(e, e), threeFive)))));
            __m128i *belowRight = reinterpret_cast<__m128i *>(n + 4);
            _mm_storel_epi64(belowRight, clamped(_mm_add_epi16(_mm_loadl_epi64(belowRight), sixteenths(e))));
        }
        if (width >= 3)
            _mm_storel_epi64(reinterpret_cast<__m128i *>(&cur[size_t(4 * (width - 1))]), c);
#else
        for (int x = 1; x <= width - 2; ++x) {
            const int16_t *q = &chosen[size_t(4 * put(x))];
            int16_t *c = &cur[size_t(4 * x)], *n = &next[size_t(4 * x)];
            for (int k = 0; k < 3; ++k) {
                const int32_t e = c[k] - q[k];
                c[k + 4] = int16_t(Clamp(c[k + 4] + 7 * e / 16));
                n[k - 4] = int16_t(Clamp(n[k - 4] + 3 * e / 16));
                n[k] = int16_t(Clamp(n[k] + 5 * e / 16));
                n[k + 4] = int16_t(Clamp(n[k + 4] + e / 16));
            }
        }
#endif
        put(width - 1);
    }
}
