#include "image/stretch.h"

#include "image/nearestcolour.h"
#include "image/pixels.h"
#include "image/rowrunner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Opaque(uint8_t r, uint8_t g, uint8_t b) { return kOpaque | Rgb(r, g, b); }

// Boxes of fewer pixels than this are averaged in 32 bits (255 * n < 2^24)
// and divided through Reciprocal.
constexpr int64_t kSmallBox = 65536;
constexpr int kReciprocalShift = 40;
// Boxes of at most this many pixels are summed in 16 bits (255 * 257 = 65535).
constexpr int64_t kSmall16Box = 257;

// m with floor(x * m / 2^40) = floor(x / n) for every 0 <= x <= 255 * n,
// n < 65536: m exceeds 2^40 / n by less than 1 / n, so x * m / 2^40 exceeds
// x / n by less than 255 * n / 2^40 < 1 / n, less than the distance from x / n
// to the next integer.
uint64_t Reciprocal(uint64_t n) { return (uint64_t(1) << kReciprocalShift) / n + 1; }

// RoundedMean of a small box through the reciprocal of n.
inline uint8_t RoundedMeanBy(uint32_t sum, uint32_t n, uint64_t reciprocal)
{
    uint32_t q = uint32_t((uint64_t(sum) * reciprocal) >> kReciprocalShift);
    const uint32_t twice = 2 * (sum - q * n);
    if (twice > n || (twice == n && (q & 1)))
        ++q;
    return uint8_t(q);
}

// sum / n rounded to the nearest integer, halves to even, in integers.
uint8_t RoundedMean(uint64_t sum, uint64_t n)
{
    uint64_t q = sum / n;
    const uint64_t twice = 2 * (sum % n);
    if (twice > n || (twice == n && (q & 1)))
        ++q;
    return uint8_t(q);
}

// Bytes of true-colour columns lo .. hi - 1 summed over rows from .. to - 1
// into sums (indexed from the row's start), in the width of Sum.
template <typename Sum> void SumColumns(const TDibGraphic &source, int from, int to, int lo, int hi, Sum *sums)
{
    const size_t n = size_t(3 * (hi - lo));
    sums += 3 * lo;
    const uint8_t *first = source.ScanLine(from) + 3 * lo;
    for (size_t j = 0; j < n; ++j)
        sums[j] = first[j];
    for (int sy = from + 1; sy < to; ++sy) {
        const uint8_t *row = source.ScanLine(sy) + 3 * lo;
        for (size_t j = 0; j < n; ++j)
            sums[j] = Sum(sums[j] + row[j]);
    }
}

bool SameLayoutAndPalette(const TDibGraphic &a, const TDibGraphic &b)
{
    if (a.BitmapInfo().bmiHeader.biBitCount != b.BitmapInfo().bmiHeader.biBitCount)
        return false;
    const TMaxLogPalette &pa = a.LogPalette(), &pb = b.LogPalette();
    return pa.palNumEntries == pb.palNumEntries
           && std::memcmp(pa.palPalEntry, pb.palPalEntry, sizeof(TPaletteEntry) * pa.palNumEntries) == 0;
}

// Colour on colour between images of one layout: each destination row is a
// gathered copy of one source row.
void CopyIndexes(const TDibGraphic &source, TDibGraphic &dest)
{
    const int dw = dest.Width(), dh = dest.Height();
    std::vector<int> xs(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x)
        xs[size_t(x)] = TImageStretcher::NearestSource(source.Width(), dw, x);
    const int bits = source.BitmapInfo().bmiHeader.biBitCount;
    int previous = -1;
    for (int y = 0; y < dh; ++y) {
        const int sy = TImageStretcher::NearestSource(source.Height(), dh, y);
        uint8_t *out = dest.ScanLine(y);
        if (sy == previous) {
            std::memcpy(out, dest.ScanLine(y - 1), size_t(dest.BytesPerLine()));
            continue;
        }
        previous = sy;
        const uint8_t *in = source.ScanLine(sy);
        // Whole bytes of 1- and 4-bit rows are written, so the row's padding
        // bits come out zero.
        switch (bits) {
        case 1:
            for (int x = 0; x < dw; x += 8) {
                uint8_t byte = 0;
                for (int k = 0; k < 8 && x + k < dw; ++k)
                    byte |= uint8_t(pixels::Px<1>::Get(in, xs[size_t(x + k)]) << (7 - k));
                out[x >> 3] = byte;
            }
            break;
        case 4:
            for (int x = 0; x < dw; ++x) {
                const uint8_t v = uint8_t(pixels::Px<4>::Get(in, xs[size_t(x)]));
                out[x >> 1] = (x & 1) ? uint8_t(out[x >> 1] | v) : uint8_t(v << 4);
            }
            break;
        case 8:
            for (int x = 0; x < dw; ++x)
                out[x] = in[xs[size_t(x)]];
            break;
        default:
            for (int x = 0; x < dw; ++x)
                std::memcpy(out + 3 * x, in + 3 * xs[size_t(x)], 3);
            break;
        }
    }
}

} // namespace

int TImageStretcher::NearestSource(int64_t srcSize, int64_t destSize, int64_t d)
{
    return int(std::min((2 * d + 1) * srcSize / (2 * destSize), srcSize - 1));
}

void TImageStretcher::SourceBox(int64_t srcSize, int64_t destSize, int64_t d, int &first, int &last)
{
    const int64_t a = d * srcSize / destSize;
    const int64_t b = (d + 1) * srcSize / destSize;
    first = int(std::min(a, srcSize - 1));
    last = int(std::min(std::max(b, a + 1), srcSize));
}

TImageStretcher::TImageStretcher(const TDibGraphic &source, int destWidth, int destHeight, TStretchMode mode, int left,
                                 int count)
    : source_(source), destHeight_(destHeight), mode_(mode),
      table_(pixels::ColourLookup(source.LogPalette(), source.LogPalette().palNumEntries, kOpaque)),
      row_(size_t(source.Width()))
{
    if (count < 0)
        count = destWidth - left;
    xFirst_.resize(size_t(count));
    xLast_.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        if (mode == TStretchMode::ColorOnColor) {
            xFirst_[size_t(i)] = NearestSource(source.Width(), destWidth, left + i);
            xLast_[size_t(i)] = xFirst_[size_t(i)] + 1;
        } else {
            SourceBox(source.Width(), destWidth, left + i, xFirst_[size_t(i)], xLast_[size_t(i)]);
        }
    }
    if (mode != TStretchMode::Halftone)
        return;
    for (int i = 0; i < count; ++i)
        widest_ = std::max(widest_, xLast_[size_t(i)] - xFirst_[size_t(i)]);
    // The tallest box: destination row d covers the rows d * s / n up to
    // (d + 1) * s / n, at least one.
    const int64_t tallest = int64_t(source.Height()) / std::max(1, destHeight) + 1;
    const bool rgb = source.ImageFormat() == ifRgb24 && count > 0;
    small16_ = rgb && int64_t(widest_) * tallest <= kSmall16Box;
    small24_ = rgb && !small16_ && int64_t(widest_) * tallest < kSmallBox;
    if (small16_) {
        sums16_.resize(size_t(source.Width()) * 3);
        widthTables_.assign(size_t(widest_) + 1, nullptr);
    } else if (small24_) {
        sums32_.resize(size_t(source.Width()) * 3);
        reciprocals_.resize(size_t(widest_) + 1);
    } else {
        sums_.resize(size_t(source.Width()) * 3);
    }
}

void TImageStretcher::LoadRow(int sourceY)
{
    if (sourceY != loaded_) {
        pixels::RowToColours(source_.ScanLine(sourceY), source_.Width(), source_.BitmapInfo().bmiHeader.biBitCount,
                             table_.data(), kOpaque, row_.data());
        loaded_ = sourceY;
    }
}

void TImageStretcher::Row(int y, uint32_t *out)
{
    const int count = Count();
    if (mode_ == TStretchMode::ColorOnColor) {
        LoadRow(NearestSource(source_.Height(), destHeight_, y));
        for (int x = 0; x < count; ++x)
            out[x] = row_[size_t(xFirst_[size_t(x)])];
        return;
    }
    if (count == 0)
        return;
    int from, to;
    SourceBox(source_.Height(), destHeight_, y, from, to);
    if (small16_) {
        BoxRow16(from, to, [out](int x, uint8_t r, uint8_t g, uint8_t b) { out[x] = Opaque(r, g, b); });
        return;
    }
    if (small24_) {
        BoxRow24(from, to, out);
        return;
    }
    // Sum each source column over the box's rows first (blue, green, red),
    // then the columns of each box.
    const int lo = xFirst_.front(), hi = xLast_.back();
    std::fill(sums_.begin() + 3 * lo, sums_.begin() + 3 * hi, 0);
    for (int sy = from; sy < to; ++sy) {
        if (source_.ImageFormat() == ifRgb24) {
            const uint8_t *row = source_.ScanLine(sy);
            for (int j = 3 * lo; j < 3 * hi; ++j)
                sums_[size_t(j)] += row[j];
            continue;
        }
        LoadRow(sy);
        for (int sx = lo; sx < hi; ++sx) {
            const uint32_t c = row_[size_t(sx)];
            uint64_t *s = &sums_[size_t(sx) * 3];
            s[0] += c & 0xFF;
            s[1] += (c >> 8) & 0xFF;
            s[2] += (c >> 16) & 0xFF;
        }
    }
    for (int x = 0; x < count; ++x) {
        uint64_t b = 0, g = 0, r = 0;
        for (int sx = xFirst_[size_t(x)]; sx < xLast_[size_t(x)]; ++sx) {
            b += sums_[size_t(sx) * 3];
            g += sums_[size_t(sx) * 3 + 1];
            r += sums_[size_t(sx) * 3 + 2];
        }
        const uint64_t n = uint64_t(xLast_[size_t(x)] - xFirst_[size_t(x)]) * uint64_t(to - from);
        out[x] = Opaque(RoundedMean(r, n), RoundedMean(g, n), RoundedMean(b, n));
    }
}

void TImageStretcher::RowBgr(int y, uint8_t *out)
{
    if (mode_ == TStretchMode::Halftone && small16_) {
        int from, to;
        SourceBox(source_.Height(), destHeight_, y, from, to);
        BoxRow16(from, to, [out](int x, uint8_t r, uint8_t g, uint8_t b) {
            uint8_t *p = out + 3 * ptrdiff_t(x);
            p[0] = b;
            p[1] = g;
            p[2] = r;
        });
        return;
    }
    colours_.resize(size_t(Count()));
    Row(y, colours_.data());
    pixels::ColoursToBgr(colours_.data(), Count(), out);
}

const uint8_t *TImageStretcher::MeanTable(uint32_t n)
{
    if (meanTables_.size() <= n)
        meanTables_.resize(size_t(n) + 1);
    std::vector<uint8_t> &table = meanTables_[n];
    if (table.empty()) {
        // sum = q n + r: RoundedMean without a division.
        table.resize(size_t(255) * n + 1);
        uint32_t q = 0, r = 0;
        for (uint8_t &mean : table) {
            mean = uint8_t(2 * r > n || (2 * r == n && (q & 1)) ? q + 1 : q);
            if (++r == n) {
                r = 0;
                ++q;
            }
        }
    }
    return table.data();
}

template <typename Put> void TImageStretcher::BoxRow16(int from, int to, Put put)
{
    // Each source column summed over the box's rows (blue, green, red, as
    // the bytes lie), then the columns of each box.
    SumColumns(source_, from, to, xFirst_.front(), xLast_.back(), sums16_.data());
    const uint32_t height = uint32_t(to - from);
    if (height != tablesHeight_) {
        std::fill(widthTables_.begin(), widthTables_.end(), nullptr);
        tablesHeight_ = height;
    }
    const int count = Count();
    for (int x = 0; x < count; ++x) {
        const int first = xFirst_[size_t(x)], width = xLast_[size_t(x)] - first;
        const uint16_t *s = sums16_.data() + 3 * first;
        uint32_t b = s[0], g = s[1], r = s[2];
        for (int k = 1; k < width; ++k) {
            b += s[3 * k];
            g += s[3 * k + 1];
            r += s[3 * k + 2];
        }
        const uint8_t *&means = widthTables_[size_t(width)];
        if (!means)
            means = MeanTable(uint32_t(width) * height);
        put(x, means[r], means[g], means[b]);
    }
}

void TImageStretcher::BoxRow24(int from, int to, uint32_t *out)
{
    // Each source column summed over the box's rows (blue, green, red, as
    // the bytes lie), then the columns of each box.
    SumColumns(source_, from, to, xFirst_.front(), xLast_.back(), sums32_.data());
    const uint32_t height = uint32_t(to - from);
    for (int w = 1; w <= widest_; ++w)
        reciprocals_[size_t(w)] = Reciprocal(uint64_t(w) * height);
    const int count = Count();
    for (int x = 0; x < count; ++x) {
        const int first = xFirst_[size_t(x)], last = xLast_[size_t(x)];
        const uint32_t *s = sums32_.data() + 3 * first;
        uint32_t b = s[0], g = s[1], r = s[2];
        for (int k = 1; k < last - first; ++k) {
            b += s[3 * k];
            g += s[3 * k + 1];
            r += s[3 * k + 2];
        }
        const uint32_t boxPixels = uint32_t(last - first) * height;
        const uint64_t m = reciprocals_[size_t(last - first)];
        out[x] = Opaque(RoundedMeanBy(r, boxPixels, m), RoundedMeanBy(g, boxPixels, m), RoundedMeanBy(b, boxPixels, m));
    }
}

void StretchImage(const TDibGraphic &source, TDibGraphic &dest, TStretchMode mode)
{
    if (source.Empty() || dest.Empty())
        return; // nothing to take from or to draw on: dest keeps its pixels
    if (mode == TStretchMode::ColorOnColor && SameLayoutAndPalette(source, dest)) {
        CopyIndexes(source, dest);
        return;
    }
    const int width = dest.Width(), height = dest.Height();
    if (dest.ImageFormat() == ifRgb24) {
        uint8_t *bits = dest.ScanLine(0);
        const ptrdiff_t step = dest.ScanLine(height > 1 ? 1 : 0) - bits;
        StretchRowsBgr(source, width, height, mode, 0, height, [&](int y) { return bits + step * y; });
        return;
    }
    // Colours land on the nearest palette entry, as SetPixelRgb puts them.
    TNearestColourTable nearest(dest.LogPalette());
    TImageStretcher rows(source, width, height, mode);
    std::vector<uint32_t> colours(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        rows.Row(y, colours.data());
        for (int x = 0; x < width; ++x)
            dest.SetPixelIndex(x, y, uint32_t(nearest.NearestIndex(colours[size_t(x)] & 0xFFFFFF)));
    }
}

void StretchRowsBgr(const TDibGraphic &source, int width, int height, TStretchMode mode, int first, int last,
                    const std::function<uint8_t *(int)> &row)
{
    const int rows = last - first;
    if (source.Empty() || width < 1 || rows < 1)
        return;
    // Bands of rows on both cores, each with its own stretcher.
    const bool parallel = int64_t(width) * rows >= 65536 && rows >= 2;
    const int bands = parallel ? std::min(rows, 16) : 1;
    RunChunks(
        bands, parallel,
        [&](int b) {
            TImageStretcher stretcher(source, width, height, mode);
            const int y1 = first + int(int64_t(rows) * (b + 1) / bands);
            for (int y = first + int(int64_t(rows) * b / bands); y < y1; ++y)
                stretcher.RowBgr(y, row(y));
        },
        [](int) {});
}
