#pragma once
// TBrightnessTransform: adds LightnessStep percent of full scale to each
// pixel's lightness, in place; hue and saturation stay. Format and palette are
// kept (new colours take the nearest entry).
#include "transforms/transform.h"

class TBrightnessTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TBrightnessTransform";
    const char *ClassName() const override { return StaticClassName; }

    double LightnessStep = 5.0;
    // Stores step clamped to -100..100.
    void SetLightnessStep(double step);

    // Raises EVantrelError when LightnessStep is not a finite number.
    // Progress per row.
    void Apply(TDibGraphic &graphic) override;
    // dest := source, then Apply(dest).
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;
};
