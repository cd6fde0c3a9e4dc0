/*
 * Resizes an image to NewWidth by NewHeight, either through StretchImage or by separable
 * resampling with one of six filters. Resample first weighs each source row into a true-colour
 * temp image that is already dest wide. It then weighs the temp rows into dest, one strip of
 * columns at a time. Contributors gives the source pixels and weights for one output position,
 * mirroring positions past either edge. Progress runs through column weights, the horizontal pass
 * and row weights at about 20 % each, then the vertical pass over the last 40 %.
 */
#include "transforms/resize.h"

#include "image/pixels.h"
#include "image/rowrunner.h"
#include "image/stretch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr float kPi = 3.14159265358979323846f;

float Triangle(float x)
{
    x = std::fabs(x);
    return x < 1.0f ? 1.0f - x : 0.0f;
}

float Hermite(float x)
{
    x = std::fabs(x);
    return x < 1.0f ? x * x * (2.0f * x - 3.0f) + 1.0f : 0.0f;
}

float Bell(float x)
{
    x = std::fabs(x);
    if (x < 0.5f)
        return 0.75f - x * x;
    if (x < 1.5f) {
        const float t = x - 1.5f;
        return 0.5f * (t * t);
    }
    return 0.0f;
}

float BSpline(float x)
{
    x = std::fabs(x);
    if (x < 1.0f)
        return 0.5f * (x * x * x) - x * x + 2.0f / 3.0f;
    if (x < 2.0f) {
        const float t = 2.0f - x;
        return t * t * t / 6.0f;
    }
    return 0.0f;
}

// Normalised sinc, sin(pi t) / (pi t), with its limit 1 at 0.
float Sinc(float t)
{
    if (t == 0.0f)
        return 1.0f;
    t *= kPi;
    return std::sin(t) / t;
}

float Lanczos3(float x) { return std::fabs(x) < 3.0f ? Sinc(x) * Sinc(x / 3.0f) : 0.0f; }

float Mitchell(float x)
{
    x = std::fabs(x);
    const float x2 = x * x;
    if (x < 1.0f)
        return (7.0f * (x2 * x) - 12.0f * x2 + 16.0f / 3.0f) / 6.0f;
    if (x < 2.0f)
        return (-(7.0f / 3.0f) * (x2 * x) + 12.0f * x2 - 20.0f * x + 32.0f / 3.0f) / 6.0f;
    return 0.0f;
}

uint8_t ToByte(float sum)
{
    if (sum > 255.0f)
        return 255;
    if (sum < 0.0f)
        return 0;
    return uint8_t(std::nearbyint(sum));
}

// A source row as four floats per pixel (red, green, blue, 0), so that one
// vector operation adds a contributor to all three channels of a pixel.
void RowAsFloats(const TDibGraphic &source, int y, float *out)
{
    const int width = source.Width();
    // True-colour rows are stored blue, green, red, hence the reversed reads. Other formats go
    // through ReadRowRgb as 0xRRGGBB values.
    if (source.ImageFormat() == ifRgb24) {
        const uint8_t *p = source.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3, out += 4) {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = 0.0f;
        }
    } else {
        std::vector<uint32_t> colours(static_cast<size_t>(width));
        pixels::ReadRowRgb(source, y, colours.data());
        for (int x = 0; x < width; ++x, out += 4) {
            const uint32_t c = colours[size_t(x)];
            out[0] = float((c >> 16) & 0xFF);
            out[1] = float((c >> 8) & 0xFF);
            out[2] = float(c & 0xFF);
            out[3] = 0.0f;
        }
    }
}

// One output pixel of the horizontal pass, as blue, green, red bytes.
void WeighPixel(const float *row, const TContributorList &list, uint8_t *bgr)
{
#if defined(__SSE2__)
    __m128 sum = _mm_setzero_ps();
    for (const TContributor &c : list)
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(row + 4 * c.Pixel), _mm_set1_ps(c.Weight)));
    // Clamping first and converting under the default rounding (to nearest,
    // halves to even) gives ToByte for every channel.
    sum = _mm_min_ps(_mm_max_ps(sum, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    alignas(16) int32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(v), _mm_cvtps_epi32(sum));
    // Lane 0 holds red, as in RowAsFloats, so the lanes are written out in reverse.
    bgr[0] = uint8_t(v[2]);
    bgr[1] = uint8_t(v[1]);
    bgr[2] = uint8_t(v[0]);
#else
    float r = 0, g = 0, b = 0;
    for (const TContributor &c : list) {
        const float *p = row + 4 * c.Pixel;
        r += p[0] * c.Weight;
        g += p[1] * c.Weight;
        b += p[2] * c.Weight;
    }
    bgr[0] = ToByte(b);
    bgr[1] = ToByte(g);
    bgr[2] = ToByte(r);
#endif
}

// acc[j] += bytes[j] * weight for j < count: one contributing row of the
// vertical pass added to every channel of a run of pixels.
void AddWeightedRow(float *acc, const uint8_t *bytes, int count, float weight)
{
    int j = 0;
#if defined(__SSE2__)
    const __m128 w = _mm_set1_ps(weight);
    const __m128i zero = _mm_setzero_si128();
    // Sixteen bytes are widened to 16-bit and then 32-bit lanes, giving four vectors of four
    // floats in the same order as acc. The scalar loop below finishes whatever is left.
    for (; j + 16 <= count; j += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + j));
        const __m128i lo = _mm_unpacklo_epi8(b, zero), hi = _mm_unpackhi_epi8(b, zero);
        const __m128 f[4] = {
            _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)),
            _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero))};
        for (int k = 0; k < 4; ++k)
            _mm_storeu_ps(acc + j + 4 * k, _mm_add_ps(_mm_loadu_ps(acc + j + 4 * k), _mm_mul_ps(f[k], w)));
    }
#endif
    for (; j < count; ++j)
        acc[j] += float(bytes[j]) * weight;
}

// Columns of the vertical pass done at once: their sums stay in the cache.
constexpr int kStripPixels = 256;
// Source rows of the horizontal pass handed out at once.
constexpr int kRowChunk = 32;

} // namespace

const std::array<TResizeFilter, 6> ResizeFilters = {{
    {"Triangle", Triangle, 1.0f},
    {"Hermite", Hermite, 1.0f},
    {"Bell", Bell, 1.5f},
    {"B-Spline", BSpline, 2.0f},
    {"Lanczos3", Lanczos3, 3.0f},
    {"Mitchell", Mitchell, 2.0f},
}};

TContributorList Contributors(int i, float scale, int srcSize, const TResizeFilter &filter)
{
    TContributorList list;
    const float center = float(i) / scale;
    float width = filter.Support, fscale = 1.0f;
    // Shrinking widens the support by 1 / scale and divides the weights by the same factor, so
    // they still sum to about 1. With Triangle and scale 0.5, output 3 centres on source 6 and
    // gets 0.25, 0.5 and 0.25 from sources 5, 6 and 7.
    if (scale < 1.0f) {
        width = filter.Support / scale;
        fscale = 1.0f / scale;
    }
    const int left = int(std::floor(center - width));
    const int right = int(std::ceil(center + width));
    for (int j = left; j <= right; ++j) {
        const float weight =
            scale < 1.0f ? filter.Weight((center - float(j)) / fscale) / fscale : filter.Weight(center - float(j));
        if (weight == 0.0f)
            continue;
        // j = -1 reads pixel 1. For srcSize 5, j = 5 reads pixel 4 and j = 6 reads pixel 3.
        int n = j;
        if (j < 0)
            n = -j;
        else if (j >= srcSize)
            n = 2 * srcSize - 1 - j;
        // Still outside after mirroring (a source narrower than the filter):
        // such a weight counts as 0.
        if (n < 0 || n >= srcSize)
            continue;
        list.push_back({n, weight});
    }
    return list;
}

TStretchMode UnfilteredStretchMode(const TDibGraphic &source)
{
    // A 32 by 32 true-colour source (1024 pixels) is still stretched colour-on-colour, while 33 by
    // 32 gets Halftone. Palette sources never get Halftone.
    const bool halftone = source.ImageFormat() == ifRgb24 && int64_t(source.Width()) * source.Height() > 1024;
    return halftone ? TStretchMode::Halftone : TStretchMode::ColorOnColor;
}

void TResizeTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (RanInPlace(source, dest))
        return;
    // The index is checked only for filtered resizing; the unfiltered path never reads it.
    if (Filtered && FilterIndex >= ResizeFilters.size())
        throw EVantrelError("Invalid filter index");
    BeginRun();
    Report(0, 0, 100);
    const TImageFormat format = ChangeFormat ? TargetFormat : source.ImageFormat();
    // The source palette is handed on only when the format is unchanged and is not true colour.
    // Otherwise NewImage gets nullptr.
    const TMaxLogPalette *palette = format == source.ImageFormat() ? &source.LogPalette() : nullptr;
    if (format == ifRgb24)
        palette = nullptr;
    dest.NewImage(NewWidth, NewHeight, format, palette, source.XDotsPerInch(), source.YDotsPerInch());
    if (Filtered) {
        Resample(source, dest, ResizeFilters[FilterIndex]);
    } else {
        Report(50, 0, 100);
        StretchImage(source, dest, UnfilteredStretchMode(source));
    }
    Report(100, 0, 100);
}

void TResizeTransform::Resample(const TDibGraphic &source, TDibGraphic &dest, const TResizeFilter &filter)
{
    const int sw = source.Width(), sh = source.Height();
    const int dw = dest.Width(), dh = dest.Height();
    if (sw < 1 || sh < 1)
        throw EVantrelError("Source graphic too small");
    if (dw <= 1 || dh <= 1)
        throw EVantrelError("Destination graphic too small");
    // temp has dest's width and the source's height and is always 24-bit, so the vertical pass
    // reads plain bytes whatever the formats are.
    TDibGraphic temp;
    temp.NewImage(dw, sh, ifRgb24, nullptr, 0, 0);

    // Output 0 and output dw - 1 land on source 0 and source sw - 1. For sw = 5 and dw = 9 the
    // scale is 2, so output 8 centres on source 4.
    const float xscale = sw == 1 ? float(dw) / float(sw) : float(dw - 1) / float(sw - 1);
    const float yscale = sh == 1 ? float(dh) / float(sh) : float(dh - 1) / float(sh - 1);

    std::vector<TContributorList> columns(static_cast<size_t>(dw));
    for (int i = 0; i < dw; ++i) {
        // Column weights fill the first fifth of progress: i runs up to dw - 1 out of 5 * (dw -
        // 1).
        Report(i, 0, 5 * int64_t(dw - 1));
        columns[size_t(i)] = Contributors(i, xscale, sw, filter);
    }

    // Rows of the source are independent: two threads share them when the
    // source can be read from both (every format: reads only).
    const bool parallel = int64_t(sw) * sh >= 65536;
    const int rowChunks = (sh + kRowChunk - 1) / kRowChunk;
    RunChunks(
        rowChunks, parallel,
        [&](int chunk) {
            std::vector<float> row(size_t(sw) * 4);
            for (int k = chunk * kRowChunk; k < std::min(sh, (chunk + 1) * kRowChunk); ++k) {
                RowAsFloats(source, k, row.data());
                uint8_t *out = temp.ScanLine(k);
                for (int i = 0; i < dw; ++i)
                    WeighPixel(row.data(), columns[size_t(i)], out + 3 * i);
            }
        },
        [&](int chunk) {
            // Adding sh places the horizontal pass at roughly 20 % to 40 %.
            for (int k = chunk * kRowChunk; k < std::min(sh, (chunk + 1) * kRowChunk); ++k)
                Report(k + int64_t(sh), 0, 5 * int64_t(sh - 1));
        });

    std::vector<TContributorList> rows(static_cast<size_t>(dh));
    for (int i = 0; i < dh; ++i) {
        // Row weights start at 2 * dh, roughly 40 % to 60 %.
        Report(i + 2 * int64_t(dh), 0, 5 * int64_t(dh - 1));
        rows[size_t(i)] = Contributors(i, yscale, sh, filter);
    }

    // The columns are done in strips, all rows of a strip at once; the
    // progress of each column is reported once its strip is done.
    const bool trueColour = dest.ImageFormat() == ifRgb24;
    // For dw = 101, column 0 reports 151 of 250, about 60 %, so the vertical pass fills the top
    // two fifths.
    const int64_t columnBase = int64_t(1.5 * dw), columnHigh = int64_t(2.5 * (dw - 1));
    // Palette destinations find their entries through the image's own
    // converter, which is not shared between threads.
    const int strips = (dw + kStripPixels - 1) / kStripPixels;
    RunChunks(
        strips, trueColour && int64_t(dw) * dh >= 65536,
        [&](int strip) {
            const int x0 = strip * kStripPixels;
            const int n = std::min(kStripPixels, dw - x0);
            // Three floats per column, in temp's blue, green, red order: 768 floats for a full
            // strip.
            std::vector<float> acc(size_t(n) * 3);
            for (int i = 0; i < dh; ++i) {
                // Each output row restarts its sums, then adds each contributing temp row's slice
                // of the strip.
                std::fill(acc.begin(), acc.end(), 0.0f);
                for (const TContributor &c : rows[size_t(i)])
                    AddWeightedRow(acc.data(), temp.ScanLine(c.Pixel) + 3 * x0, 3 * n, c.Weight);
                if (trueColour) {
                    uint8_t *out = dest.ScanLine(i) + 3 * x0;
                    for (int j = 0; j < 3 * n; ++j)
                        out[j] = ToByte(acc[size_t(j)]);
                } else {
                    for (int x = 0; x < n; ++x) {
                        const float *bgr = &acc[size_t(3 * x)];
                        dest.SetPixelRgb(x0 + x, i, Rgb(ToByte(bgr[2]), ToByte(bgr[1]), ToByte(bgr[0])));
                    }
                }
            }
        },
        [&](int strip) {
            const int x0 = strip * kStripPixels;
            for (int k = x0; k < std::min(dw, x0 + kStripPixels); ++k)
                Report(k + columnBase, 0, columnHigh);
        });
}
