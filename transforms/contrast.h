#pragma once
// TContrastTransform: raises (MoreContrast) or lowers the contrast of an
// image in place by an S-curve on each pixel's lightness; hue and saturation
// stay. Format and palette are kept (new colours take the nearest entry).
#include "transforms/transform.h"

class TContrastTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TContrastTransform";
    const char *ClassName() const override { return StaticClassName; }

    bool MoreContrast = true;

    // Progress per row.
    void Apply(TDibGraphic &graphic) override;
    // dest := source, then Apply(dest).
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;
};
