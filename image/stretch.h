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
    int Count() const { return int(xFirst_.size()); }

    // Source position of destination position d (colour on colour).
    static int NearestSource(int64_t srcSize, int64_t destSize, int64_t d);
    // Source positions first .. last - 1 that destination position d covers.
    static void SourceBox(int64_t srcSize, int64_t destSize, int64_t d, int &first, int &last);

private:
    void LoadRow(int sourceY);
    // Halftone of a true-colour source whose boxes hold fewer than 65536
    // pixels (every zoom of a page): the same averages in 32-bit sums, with
    // the divisions done as multiplications.
    void BoxRow24(int from, int to, uint32_t *out);

    const TDibGraphic &source_;
    int destHeight_;
    TStretchMode mode_;
    pixels::TColourLookup table_;
    std::vector<int> xFirst_, xLast_;
    std::vector<uint32_t> row_;
    std::vector<uint64_t> sums_;
    std::vector<uint32_t> sums32_;
    std::vector<uint64_t> reciprocals_; // by box width, for the current row
    int widest_ = 0;                    // widest box of the columns
    bool small24_ = false;
    int loaded_ = -1;
};

// Stretches the whole of source onto the whole of dest, which already has its
// size, format and palette; colours are matched to dest's palette (nearest
// entry). A colour-on-colour stretch between images of one layout and one
// palette copies pixel indexes. An empty source leaves dest as it is.
void StretchImage(const TDibGraphic &source, TDibGraphic &dest, TStretchMode mode);
