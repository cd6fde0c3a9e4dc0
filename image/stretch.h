#pragma once
// The one stretch of Borvane: drawing an image at another size (Draw) and the
// unfiltered resize both go through it.
//
//   TImageStretcher rows(source, 800, 600, TStretchMode::Halftone);
//   std::vector<uint32_t> row(800);
//   rows.Row(y, row.data());          // destination row y as 0xffRRGGBB
//
//   dest.NewImage(800, 600, format, palette, xDpi, yDpi);
//   StretchImage(source, dest, TStretchMode::ColorOnColor);
//
// Colour on colour repeats or drops whole source pixels: destination pixel d
// of a stretch from s to n pixels takes source pixel (2d + 1) * s / (2n), the
// one whose centre lies nearest. Halftone averages the box of source pixels
// that destination pixel d covers, from d * s / n up to (d + 1) * s / n (at
// least one pixel), each channel rounded half to even; a reduced page of thin
// black strokes stays readable as grey instead of losing them.
#include "image/dibgraphic.h"
#include "image/pixels.h"

#include <cstdint>
#include <functional>
#include <vector>

enum class TStretchMode { ColorOnColor, Halftone };

class TImageStretcher {
public:
    // A stretch of the whole source onto destWidth x destHeight, producing
    // destination columns left .. left + count - 1 (count < 0: all of them).
    TImageStretcher(const TDibGraphic &source, int destWidth, int destHeight, TStretchMode mode, int left = 0,
                    int count = -1);
    // Destination row y (0 .. destHeight - 1) as count colours 0xffRRGGBB.
    void Row(int y, uint32_t *out);
    // The same row as count pixels of 24-bit BGR, as a true-colour row lies.
    void RowBgr(int y, uint8_t *out);
    int Count() const { return int(xFirst_.size()); }

    // Source position of destination position d (colour on colour).
    static int NearestSource(int64_t srcSize, int64_t destSize, int64_t d);
    // Source positions first .. last - 1 that destination position d covers.
    static void SourceBox(int64_t srcSize, int64_t destSize, int64_t d, int &first, int &last);

private:
    void LoadRow(int sourceY);
    // Halftone of a true-colour source whose boxes hold at most 257 pixels
    // (a zoom of a page down to 1/16): the same averages in 16-bit sums, each
    // mean read from a table by its sum. put(x, r, g, b) takes the pixels.
    template <typename Put> void BoxRow16(int from, int to, Put put);
    // The table of rounded means of boxes of n pixels, by sum (0 .. 255 n).
    const uint8_t *MeanTable(uint32_t n);
    // Halftone of a true-colour source whose boxes hold fewer than 65536
    // pixels: the same averages in 32-bit sums, with the divisions done as
    // multiplications.
    void BoxRow24(int from, int to, uint32_t *out);

    const TDibGraphic &source_;
    int destHeight_;
    TStretchMode mode_;
    pixels::TColourLookup table_;
    std::vector<int> xFirst_, xLast_;
    std::vector<uint32_t> row_;
    std::vector<uint64_t> sums_;
    std::vector<uint32_t> sums32_;
    std::vector<uint16_t> sums16_;
    std::vector<std::vector<uint8_t>> meanTables_; // by box pixels, made when first needed
    std::vector<const uint8_t *> widthTables_;      // by box width, for boxes tablesHeight_ high
    uint32_t tablesHeight_ = 0;
    std::vector<uint32_t> colours_;
    std::vector<uint64_t> reciprocals_; // by box width, for the current row
    int widest_ = 0;                    // widest box of the columns
    bool small24_ = false;
    bool small16_ = false;
    int loaded_ = -1;
};

// Stretches the whole of source onto the whole of dest, which already has its
// size, format and palette; colours are matched to dest's palette (nearest
// entry). A colour-on-colour stretch between images of one layout and one
// palette copies pixel indexes. An empty source leaves dest as it is.
void StretchImage(const TDibGraphic &source, TDibGraphic &dest, TStretchMode mode);

// Destination rows first .. last - 1 of the stretch of the whole source onto
// width x height, as 24-bit BGR rows (the bytes StretchImage gives a true-colour
// dest): row(y) is where row y goes. Bands of rows run on both cores when
// there are enough pixels, so row must be safe to call from either thread.
void StretchRowsBgr(const TDibGraphic &source, int width, int height, TStretchMode mode, int first, int last,
                    const std::function<uint8_t *(int)> &row);
