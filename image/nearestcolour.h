#pragma once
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
#include "image/dibgraphic.h"

#include <cstdint>
#include <vector>

class TNearestColourTable {
public:
    // The palette is copied.
    explicit TNearestColourTable(const TMaxLogPalette &palette);
    int NearestIndex(uint32_t rgb);

private:
    void Build(int cell);

    int count_;
    uint8_t colours_[256][3];
    // The candidates of every cell built so far, one run per cell.
    std::vector<uint8_t> candidates_;
    std::vector<int32_t> cellDistance_; // of each candidate to its cell
    std::vector<int32_t> first_;        // -1: not built yet
    std::vector<uint16_t> size_;
};
