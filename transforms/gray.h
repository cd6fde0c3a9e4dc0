#pragma once
// TConvertToGrayTransform: a weighted grey of every pixel, written into an
// image of ResultFormat with that format's default palette (on palette
// formats the entry nearest to the grey).
#include "transforms/transform.h"

class TConvertToGrayTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TConvertToGrayTransform";
    const char *ClassName() const override { return StaticClassName; }

    double RedWeight = 0.299;
    double GreenWeight = 0.587;
    double BlueWeight = 0.114;
    TImageFormat ResultFormat = ifGray256;

    // grey = (w_r * red + w_g * green + w_b * blue) div 1000 with each weight
    // in thousandths, clamped to 0..255. Raises EVantrelError for weights
    // that are not finite or too large to hold in thousandths. Progress per
    // row.
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;
};
