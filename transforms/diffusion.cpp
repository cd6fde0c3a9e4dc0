#include "transforms/diffusion.h"

#include "image/nearestcolour.h"
#include "image/pixels.h"

#include <algorithm>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A colour in work: red, green, blue and an unused zero side by side, in 16
// bits. Every value is clamped to 0 .. 255 and an error times 7 stays within
// +-1785, so the sums are those of 32-bit arithmetic.
constexpr int kLanes = 4;

// The palette of the destination and how a colour finds its entry there.
class TPaletteChoice {
public:
    explicit TPaletteChoice(const TMaxLogPalette &palette)
    {
        const int entries = std::min<int>(palette.palNumEntries, 256);
        colours_.assign(size_t(std::max(entries, 2)) * kLanes, 0);
        for (int i = 0; i < entries; ++i) {
            colours_[size_t(kLanes * i)] = palette.palPalEntry[i].peRed;
            colours_[size_t(kLanes * i + 1)] = palette.palPalEntry[i].peGreen;
            colours_[size_t(kLanes * i + 2)] = palette.palPalEntry[i].peBlue;
        }
        // Two entries (black and white): the nearer of the two, the first on
        // a tie, as the table answers, without its cells. With f and s the
        // two colours, |c - s|^2 < |c - f|^2 exactly when
        // 2 c.(s - f) > |s|^2 - |f|^2.
        twoEntries_ = palette.palNumEntries == 2;
        for (int k = 0; twoEntries_ && k < 3; ++k) {
            const int32_t f = colours_[size_t(k)], s = colours_[size_t(kLanes + k)];
            towards_[k] = 2 * (s - f);
            threshold_ += s * s - f * f;
        }
        if (!twoEntries_)
            nearest_.emplace(palette);
    }
    bool TwoEntries() const { return twoEntries_; }
    // The entry of colour c (kLanes values).
    int Index(const int16_t *c)
    {
        if (twoEntries_)
            return towards_[0] * c[0] + towards_[1] * c[1] + towards_[2] * c[2] > threshold_ ? 1 : 0;
        return nearest_->NearestIndex(Rgb(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])));
    }
    const int16_t *Colour(int index) const { return &colours_[size_t(kLanes * index)]; }

#if defined(__SSE2__)
    // The entry of colour c, with more than two entries.
    int NearestIndex(__m128i c)
    {
        return nearest_->NearestIndex(
            Rgb(uint8_t(_mm_extract_epi16(c, 0)), uint8_t(_mm_extract_epi16(c, 1)), uint8_t(_mm_extract_epi16(c, 2))));
    }
    __m128i Weights() const
    {
        return _mm_setr_epi16(int16_t(towards_[0]), int16_t(towards_[1]), int16_t(towards_[2]), 0, 0, 0, 0, 0);
    }
    int32_t Threshold() const { return threshold_; }
#endif

private:
    std::vector<int16_t> colours_;
    bool twoEntries_ = false;
    int32_t towards_[3] = {};
    int32_t threshold_ = 0;
    std::optional<TNearestColourTable> nearest_;
};

// The rows of the source as work lanes.
class TSourceRows {
public:
    explicit TSourceRows(const TDibGraphic &source)
        : source_(source), lookup_(pixels::ColourLookup(source.LogPalette(), 256, 0)),
          bits_(source.BitmapInfo().bmiHeader.biBitCount), colours_(static_cast<size_t>(source.Width()))
    {}
    void Read(int y, int16_t *lanes)
    {
        const int width = source_.Width();
        pixels::RowToColours(source_.ScanLine(y), width, bits_, lookup_.data(), 0, colours_.data());
        for (int x = 0; x < width; ++x) {
            const uint32_t p = colours_[size_t(x)];
            lanes[kLanes * x] = int16_t((p >> 16) & 0xFF);
            lanes[kLanes * x + 1] = int16_t((p >> 8) & 0xFF);
            lanes[kLanes * x + 2] = int16_t(p & 0xFF);
            lanes[kLanes * x + 3] = 0;
        }
    }

private:
    const TDibGraphic &source_;
    const pixels::TColourLookup lookup_;
    const int bits_;
    std::vector<uint32_t> colours_;
};

#if defined(__SSE2__)

// One row in work. Its pixels go left to right; pixel x can be taken once
// the row above has passed on the errors of its pixels up to x + 2 (pixel
// x + 1 takes the 3/16 of x + 2), so the row below can follow this one a few
// pixels behind, and the chains of the two, each pixel's colour waiting for
// the choice and the error of the one before, overlap.
template <int Bits, bool TwoEntries> class TRowInWork {
public:
    TRowInWork(TPaletteChoice &palette, const int16_t *source, int16_t *fromAbove, int16_t *toBelow, uint8_t *out)
        : palette_(palette), source_(source), fromAbove_(fromAbove), toBelow_(toBelow), out_(out),
          weights_(palette.Weights()), limit_(_mm_set1_epi32(palette.Threshold())),
          first_(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(palette.Colour(0)))),
          second_(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(palette.Colour(1))))
    {}

    // Pixel 0, which passes on nothing, and the colour of pixel 1.
    void Start(int width)
    {
        Put(0, Take(0));
        if (width >= 2)
            colour_ = Take(1);
    }
    // Pixel x, 1 <= x <= width - 2.
    void Step(int x)
    {
        const __m128i threeFive = _mm_setr_epi16(3, 3, 3, 0, 5, 5, 5, 0);
        __m128i entry;
        const int index = Choose(colour_, entry);
        pixels::Px<Bits>::Set(out_, x, uint32_t(index));
        const __m128i e = _mm_sub_epi16(colour_, entry);
        const __m128i right = Take(x + 1);
        colour_ = Clamped(_mm_add_epi16(right, Sixteenths(_mm_sub_epi16(_mm_slli_epi16(e, 3), e))));
        __m128i *below = reinterpret_cast<__m128i *>(toBelow_ + kLanes * (x - 1)); // x - 1 and x
        _mm_storeu_si128(below,
                         Clamped(_mm_add_epi16(_mm_loadu_si128(below),
                                               Sixteenths(_mm_mullo_epi16(_mm_unpacklo_epi64(e, e), threeFive)))));
        __m128i *belowRight = reinterpret_cast<__m128i *>(toBelow_ + kLanes * (x + 1));
        _mm_storel_epi64(belowRight, Clamped(_mm_add_epi16(_mm_loadl_epi64(belowRight), Sixteenths(e))));
    }
    // The last pixel, which passes on nothing.
    void Finish(int width)
    {
        if (width >= 2)
            Put(width - 1, colour_);
    }

private:
    static __m128i Clamped(__m128i v)
    {
        return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
    }
    // v / 16, towards zero.
    static __m128i Sixteenths(__m128i v)
    {
        return _mm_srai_epi16(_mm_add_epi16(v, _mm_and_si128(_mm_srai_epi16(v, 15), _mm_set1_epi16(15))), 4);
    }
    // Pixel x's own colour plus what the row above left to it; that share is
    // then cleared, so the row's buffer is ready for the row after next.
    __m128i Take(int x)
    {
        int16_t *left = fromAbove_ + kLanes * x;
        const __m128i c =
            Clamped(_mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(left)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i *>(source_ + kLanes * x))));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(left), _mm_setzero_si128());
        return c;
    }
    int Choose(__m128i c, __m128i &entry)
    {
        if constexpr (TwoEntries) {
            const __m128i dot = _mm_madd_epi16(c, weights_);
            const __m128i more = _mm_cmpgt_epi32(_mm_add_epi32(dot, _mm_shuffle_epi32(dot, 0x55)), limit_);
            const __m128i mask = _mm_shuffle_epi32(more, 0);
            entry = _mm_or_si128(_mm_and_si128(mask, second_), _mm_andnot_si128(mask, first_));
            return _mm_cvtsi128_si32(more) & 1;
        } else {
            const int index = palette_.NearestIndex(c);
            entry = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(palette_.Colour(index)));
            return index;
        }
    }
    void Put(int x, __m128i c)
    {
        __m128i entry;
        pixels::Px<Bits>::Set(out_, x, uint32_t(Choose(c, entry)));
    }

    TPaletteChoice &palette_;
    const int16_t *source_;
    int16_t *fromAbove_;
    int16_t *toBelow_;
    uint8_t *out_;
    const __m128i weights_, limit_, first_, second_;
    __m128i colour_ = _mm_setzero_si128();
};

// Rows y and y + 1 together, the second two pixels behind the first.
template <int Bits, bool TwoEntries>
void DiffusePair(TRowInWork<Bits, TwoEntries> &upper, TRowInWork<Bits, TwoEntries> *lower, int width)
{
    upper.Start(width);
    int next = -1; // the lower row's next pixel; -1: not started
    for (int x = 1; x <= width - 2; ++x) {
        upper.Step(x);
        // The upper row has passed on the errors of its pixels up to x: the
        // lower one can start (pixel 1 takes from 2) or take pixel x - 2.
        if (!lower || x < 2)
            continue;
        if (next < 0) {
            lower->Start(width);
            next = 1;
        } else {
            lower->Step(next++);
        }
    }
    upper.Finish(width);
    if (!lower)
        return;
    if (next < 0) {
        lower->Start(width);
        next = 1;
    }
    for (; next <= width - 2; ++next)
        lower->Step(next);
    lower->Finish(width);
}

template <int Bits, bool TwoEntries>
void DiffuseRows(const TDibGraphic &source, TDibGraphic &dest, TPaletteChoice &palette,
                 const std::function<void(int)> &rowStarted)
{
    const int width = source.Width(), height = source.Height();
    TSourceRows sourceRows(source);
    // The source colours of the two rows in work, and what is passed on to
    // the rows below: row y takes from buffer y % 3 and gives to (y + 1) % 3.
    std::vector<int16_t> rows[2], passed[3];
    for (auto &r : rows)
        r.assign(size_t(width) * kLanes, 0);
    for (auto &p : passed)
        p.assign(size_t(width) * kLanes, 0);
    for (int y = 0; y < height; y += 2) {
        const int count = std::min(2, height - y);
        for (int k = 0; k < count; ++k) {
            rowStarted(y + k);
            sourceRows.Read(y + k, rows[k].data());
        }
        TRowInWork<Bits, TwoEntries> upper(palette, rows[0].data(), passed[y % 3].data(), passed[(y + 1) % 3].data(),
                                           dest.ScanLine(y));
        if (count == 1) {
            DiffusePair<Bits, TwoEntries>(upper, nullptr, width);
            continue;
        }
        TRowInWork<Bits, TwoEntries> lower(palette, rows[1].data(), passed[(y + 1) % 3].data(),
                                           passed[(y + 2) % 3].data(), dest.ScanLine(y + 1));
        DiffusePair<Bits, TwoEntries>(upper, &lower, width);
    }
}

#else

// One row at a time, one lane at a time.
template <int Bits, bool TwoEntries>
void DiffuseRows(const TDibGraphic &source, TDibGraphic &dest, TPaletteChoice &palette,
                 const std::function<void(int)> &rowStarted)
{
    const int width = source.Width(), height = source.Height();
    TSourceRows sourceRows(source);
    std::vector<int16_t> cur(size_t(width) * kLanes, 0), next(size_t(width) * kLanes, 0), own(size_t(width) * kLanes);
    auto clamp = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, 0, 255)); };
    for (int y = 0; y < height; ++y) {
        rowStarted(y);
        sourceRows.Read(y, own.data());
        uint8_t *out = dest.ScanLine(y);
        for (size_t i = 0; i < cur.size(); ++i) {
            cur[i] = clamp(next[i] + own[i]);
            next[i] = 0;
        }
        pixels::Px<Bits>::Set(out, 0, uint32_t(palette.Index(&cur[0])));
        for (int x = 1; x <= width - 2; ++x) {
            int16_t *c = &cur[size_t(kLanes * x)], *n = &next[size_t(kLanes * x)];
            const int index = palette.Index(c);
            pixels::Px<Bits>::Set(out, x, uint32_t(index));
            const int16_t *q = palette.Colour(index);
            for (int k = 0; k < 3; ++k) {
                const int32_t e = c[k] - q[k];
                c[k + kLanes] = clamp(c[k + kLanes] + 7 * e / 16);
                n[k - kLanes] = clamp(n[k - kLanes] + 3 * e / 16);
                n[k] = clamp(n[k] + 5 * e / 16);
                n[k + kLanes] = clamp(n[k + kLanes] + e / 16);
            }
        }
        pixels::Px<Bits>::Set(out, width - 1, uint32_t(palette.Index(&cur[size_t(kLanes * (width - 1))])));
    }
}

#endif

} // namespace

void DiffuseOntoPalette(const TDibGraphic &source, TDibGraphic &dest, const std::function<void(int)> &rowStarted)
{
    TPaletteChoice palette(dest.LogPalette());
    pixels::WithBits(dest.ImageFormat(), [&](auto bits) {
        if constexpr (bits() != 24) {
            if (palette.TwoEntries())
                DiffuseRows<bits(), true>(source, dest, palette, rowStarted);
            else
                DiffuseRows<bits(), false>(source, dest, palette, rowStarted);
        }
    });
}
