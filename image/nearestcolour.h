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
// can be nearest to some colour in it: those whose nearest point of the cell
// is no farther than the farthest point of the cell from the entry that is
// best in the worst case. The search then runs over those entries only, in
// index order, so ties go to the same entry as a full search.
#include "image/layout.h"

#include <cstdint>
#include <vector>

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
        // Recent answers by colour first: a dithered row keeps coming back to
        // the colours around its last few.
        rgb &= 0xFFFFFF;
        const size_t slot = (rgb ^ (rgb >> 9) ^ (rgb >> 17)) & (kRecent - 1);
        if (recentColour_[slot] == rgb)
            return recentIndex_[slot];
        const int index = Search(rgb);
        recentColour_[slot] = rgb;
        recentIndex_[slot] = uint8_t(index);
        return index;
    }

private:
    static constexpr size_t kRecent = 16384;
    int Search(uint32_t rgb);
    void Build(int cell);

    int count_;
    uint8_t colours_[256][3];
    bool repeated_[256];
    // The candidates of every cell built so far, one run per cell.
    std::vector<uint8_t> candidates_;
    std::vector<int32_t> cellDistance_; // of each candidate to its cell
    std::vector<int32_t> first_;        // -1: not built yet
    std::vector<uint16_t> size_;
    std::vector<uint32_t> recentColour_; // no colour (all ones) in an empty slot
    std::vector<uint8_t> recentIndex_;
};
