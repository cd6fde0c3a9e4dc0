#pragma once
// TStraightenTransform: levels the lines of text of a crooked scan.
//
// Measures the skew (transforms/skew.h) and turns the page back by it about
// its centre, keeping the page's size, pixel format, palette and resolution;
// the corners the turn uncovers are white (the nearest palette entry on
// palette images). A page without lines to measure, or one turned by less
// than MinDegrees, is copied unchanged.
//
//   TStraightenTransform t;
//   t.ApplyOnDest(scan, level);
//   t.Measured.Degrees   // the skew that was found
//
// Pixels are taken from the nearest source pixel, except on true-colour pages
// and 8-bit pages of 256 plain greys (palette entry i is grey i), which are
// interpolated between the four.
#include "transforms/skew.h"
#include "transforms/transform.h"

class TStraightenTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TStraightenTransform";
    const char *ClassName() const override { return StaticClassName; }

    // The largest skew looked for, either way.
    double MaxDegrees = 10.0;
    // Smaller skews are left as they are.
    double MinDegrees = 0.05;
    // What the last run measured.
    TSkewMeasure Measured;

    // Raises EVantrelError for an empty source. Progress: 0, per result row
    // of the turn, 100.
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;
};

// dest := source turned clockwise by degrees about its centre on a canvas of
// the source's size, as above; progress(row) after each result row, in order.
void TurnKeepingSize(const TDibGraphic &source, TDibGraphic &dest, double degrees,
                     const std::function<void(int)> &progress);
