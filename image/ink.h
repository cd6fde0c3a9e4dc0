#pragma once
// TInkReader: which pixels of a scanned page are ink and which are paper.
//
// A pixel is ink when its brightness (0.299 R + 0.587 G + 0.114 B) lies below
// a share of the paper's own brightness, so faint show-through from the back
// of the sheet and a slightly grey paper count as paper, while print, pen and
// coloured stamps count as ink. The paper's brightness is the bright end of a
// sample of the page's pixels.
//
//   TInkReader ink(page);
//   std::vector<uint16_t> counts(ink.Groups(8));
//   ink.CountRow(y, 8, counts.data());   // ink pixels per 8 pixels of row y
//
// Works on every pixel format; the 1-bit rows are counted a byte at a time.
#include "image/dibgraphic.h"

#include <array>
#include <cstdint>

class TInkReader {
public:
    // Ink lies below this share of the paper's brightness.
    static constexpr double kInkShare = 0.6;

    // page must hold pixels and outlive the reader.
    explicit TInkReader(const TDibGraphic &page);

    // The brightness below which a pixel is ink (0..256).
    int Threshold() const { return threshold_; }
    // Number of groups of `span` pixels that cover a row.
    int Groups(int span) const { return (page_.Width() + span - 1) / span; }
    // counts[g] := the ink pixels among pixels g * span .. g * span + span - 1
    // of row y (from the top), for every group of the row. span is a multiple
    // of 4.
    void CountRow(int y, int span, uint16_t *counts) const;
    // Adds instead of writing: counts[g] += the same count.
    void AddRow(int y, int span, uint16_t *counts) const;

private:
    template <bool Add> void Count(int y, int span, uint16_t *counts) const;

    const TDibGraphic &page_;
    int bits_;
    int threshold_ = 128;
    // Palette formats: whether each index is ink.
    std::array<uint8_t, 256> inkIndex_{};
};
