#pragma once
// The two nearest-colour finders over a palette.
//
// TRgbToPaletteConverter: the finder behind SetPixelRgb, a full search of the
// palette with a small cache of recent answers.
//
// TNearestColourTable: the answers of TRgbToPaletteConverter::NearestIndex
// (nearest palette entry by squared distance, the lowest index on ties),
// found fast for images with many different colours, such as a dithered
// page, where the converter's cache keeps missing and every miss searches
// the whole palette.
//
// Colour space is cut into 32 x 32 x 32 cells of 8 x 8 x 8 colours. For each
// cell, the first time it is asked about, the table keeps the entries that
// can be nearest to some colour in it. The entry best in the worst case
// (whose farthest point of the cell is nearest) is nearer than every entry
// whose nearest point of the cell is farther than that, and nearer
// everywhere in the cell than every entry when the plane halfway between the
// two leaves the whole cell on its side; all others are kept. The four kept
// entries nearest to the cell (fewer repeated up to four) are measured
// together without a branch, which is the whole search for most cells of a
// palette of 256 colours; the others, in order of their distance to the
// cell, only as long as one of them could still be nearer, and the answers
// of those searches are kept for colours asked again. Ties go to the lowest
// index, as in a full search.
//
// The entries of a cell are taken from those of the 16 x 16 x 16 block
// around it, those of a block from its 32 x 32 x 32 block, and so on up from
// the whole palette (every entry that can be nearest to some colour of a
// cube can be nearest to some colour of the larger cube holding it), each
// block made the first time one of its cells is: a cell is built from a few
// entries instead of all 256.
#include "image/layout.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Nearest-colour finder over a palette record (not copied: it must outlive the
// converter). Answers are cached in 1020 slots keyed by colour mod 1020.
class TRgbToPaletteConverter {
public:
    static constexpr int kCacheSlots = 1020;
    explicit TRgbToPaletteConverter(const TMaxLogPalette &palette);
    // Index of the nearest palette entry by squared distance; the lowest index
    // wins ties.
    int16_t NearestIndex(uint32_t rgb);
    uint32_t Hits() const { return hits_; }
    uint32_t Misses() const { return misses_; }

private:
    struct Slot {
        uint32_t colour;
        int16_t index;
    };
    const TMaxLogPalette &palette_;
    Slot cache_[kCacheSlots];
    uint32_t hits_ = 0;
    uint32_t misses_ = 0;
};

class TNearestColourTable {
public:
    // The palette is copied.
    explicit TNearestColourTable(const TMaxLogPalette &palette);
    int NearestIndex(uint32_t rgb)
    {
        const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        const size_t cell = size_t((r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10));
        if (more_[cell] != 0)
            return SearchFurther(cell, r, g, b);
        return int(FirstFour(cells_[cell], r, g, b) & 0xFF);
    }

private:
    // more_ of a cell not built yet.
    static constexpr uint32_t kUnbuilt = 0xFFFFFFFFu;
    static constexpr int kLevels = 3; // blocks of 64, 32 and 16 colours a side
    // The four candidates of a cell nearest to it, each red | green << 8 |
    // blue << 16 | index << 24.
    struct alignas(16) TCell {
        uint32_t candidate[4];
    };
    // A candidate after the first four; a cell's list of them starts with a
    // record whose bound is how many follow.
    struct TCandidate {
        uint8_t red, green, blue, index;
        int32_t bound; // squared distance to the nearest colour of the cell
    };
    // The candidates of each block of a level (0: the largest), index order.
    struct TBlocks {
        std::vector<int32_t> first; // -1: not made yet
        std::vector<uint16_t> size;
        std::vector<uint8_t> lists;
    };
    // Squared distance << 8 | index of the nearest of the four, the lowest
    // index among equals.
    static uint32_t FirstFour(const TCell &cell, int r, int g, int b);
    int SearchFurther(size_t cell, int r, int g, int b);
    void Build(size_t cell);
    const uint8_t *Block(int level, int block, int &size);

    int count_;
    uint8_t colours_[256][3];
    uint8_t distinct_[256]; // every entry not repeating an earlier one
    int distinctCount_ = 0;
    TBlocks blocks_[kLevels];
    std::vector<TCell> cells_;
    // Per cell: kUnbuilt, 0 (its first four are all its candidates) or
    // where the list of the others starts in candidates_.
    std::vector<uint32_t> more_;
    std::vector<TCandidate> candidates_;
    // The answers of colours searched past their first four, by colour.
    static constexpr size_t kRecent = 16384;
    std::vector<uint32_t> recentColour_; // no colour (all ones) in an empty slot
    std::vector<uint8_t> recentIndex_;
};

inline uint32_t TNearestColourTable::FirstFour(const TCell &cell, int r, int g, int b)
{
#if defined(__SSE2__)
    // Red, green, blue and a zero of each candidate in 16-bit lanes; the sums
    // of squares in 32 bits (madd adds red and green, then blue and the zero).
    const __m128i packed = _mm_load_si128(reinterpret_cast<const __m128i *>(cell.candidate));
    const __m128i colours = _mm_and_si128(packed, _mm_set1_epi32(0x00FFFFFF));
    const __m128i zero = _mm_setzero_si128();
    const __m128i asked = _mm_setr_epi16(int16_t(r), int16_t(g), int16_t(b), 0, int16_t(r), int16_t(g), int16_t(b), 0);
    const __m128i low = _mm_sub_epi16(asked, _mm_unpacklo_epi8(colours, zero));
    const __m128i high = _mm_sub_epi16(asked, _mm_unpackhi_epi8(colours, zero));
    const __m128 lowSums = _mm_castsi128_ps(_mm_madd_epi16(low, low));
    const __m128 highSums = _mm_castsi128_ps(_mm_madd_epi16(high, high));
    const __m128i distance =
        _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(lowSums, highSums, _MM_SHUFFLE(2, 0, 2, 0))),
                      _mm_castps_si128(_mm_shuffle_ps(lowSums, highSums, _MM_SHUFFLE(3, 1, 3, 1))));
    __m128i key = _mm_or_si128(_mm_slli_epi32(distance, 8), _mm_srli_epi32(packed, 24));
    auto least = [](__m128i a, __m128i b) {
        const __m128i greater = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
    };
    key = least(key, _mm_shuffle_epi32(key, 0x4E));
    key = least(key, _mm_shuffle_epi32(key, 0xB1));
    return uint32_t(_mm_cvtsi128_si32(key));
#else
    uint32_t best = 0xFFFFFFFFu;
    for (const uint32_t c : cell.candidate) {
        const int dr = r - int(c & 0xFF), dg = g - int((c >> 8) & 0xFF), db = b - int((c >> 16) & 0xFF);
        best = std::min(best, uint32_t(dr * dr + dg * dg + db * db) << 8 | c >> 24);
    }
    return best;
#endif
}
