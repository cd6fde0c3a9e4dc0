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
    const std::vector<uint8_t> &Candidates(int cell);

    int count_;
    uint8_t colours_[256][3];
    std::vector<std::vector<uint8_t>> cells_;
    std::vector<uint8_t> built_;
};
