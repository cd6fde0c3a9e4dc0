#pragma once
// TRotateTransform: turns an image by Degrees (positive = clockwise on
// screen). Whole multiples of 90 degrees go through Rotate90 / Rotate180 /
// Rotate270 (or a copy), which keep every pixel; any other angle through
// RotateArbitrary, a nearest-neighbour turn about the centre onto a canvas
// that holds the whole turned picture, the uncovered corners painted with
// FillColor (the nearest palette entry on palette images). Format, palette
// and resolution are kept.
//
//   TRotateTransform t;
//   t.Degrees = 30;
//   t.ApplyOnDest(page, turned);
#include "transforms/transform.h"

// degrees rounded to three decimals through its decimal text.
double RoundTo3(double degrees);
// The quarter turn an angle stands for: 0, 90, 180 or 270 when the angle is a
// whole number of degrees (within 0.005 after RoundTo3) that is a multiple of
// 90, another value in 1..359 for other whole angles, -1 otherwise.
int WholeDegrees(double degrees);

class TRotateTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TRotateTransform";
    const char *ClassName() const override { return StaticClassName; }

    double Degrees = 90.0;
    uint32_t FillColor = Rgb(255, 255, 255);

    // Raises EVantrelError for an empty source and for a Degrees that is not
    // a finite number; a result too large for an image raises the image's own
    // "CreateDibSection failed" before anything is allocated. Progress: 0,
    // then per source row (per result row for other angles), then 100.
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;

    virtual void Rotate90(const TDibGraphic &source, TDibGraphic &dest);
    virtual void Rotate180(const TDibGraphic &source, TDibGraphic &dest);
    virtual void Rotate270(const TDibGraphic &source, TDibGraphic &dest);
    virtual void RotateArbitrary(const TDibGraphic &source, TDibGraphic &dest);

private:
    void QuarterTurn(const TDibGraphic &source, TDibGraphic &dest, bool clockwise);
};
