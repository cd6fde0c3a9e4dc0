/*
 * Adds LightnessStep percent to each pixel's lightness through MapLightness and reports progress
 * per row. ApplyOnDest copies the source and then works in place.
 */
#include "transforms/brightness.h"

#include "transforms/hsl.h"

#include <algorithm>
#include <cmath>

void TBrightnessTransform::SetLightnessStep(double step)
{
    // A NaN stays NaN here and is refused when the transform runs.
    LightnessStep = std::isnan(step) ? step : std::clamp(step, -100.0, 100.0);
}

void TBrightnessTransform::Apply(TDibGraphic &graphic)
{
    RequirePixels(graphic);
    if (!std::isfinite(LightnessStep))
        throw EVantrelError("Lightness step must be a finite number");
    // For example, a step of 20 adds 0.2 to each lightness value passed to the callback.
    const double step = LightnessStep / 100;
    const int height = graphic.Height();
    BeginRun();
    Report(0, 0, 100);
    MapLightness(
        graphic, [step](double l) { return step + l; }, [&](int y) { Report(y, 0, height - 1); });
    Report(100, 0, 100);
}

void TBrightnessTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    // The source is checked before the copy, so an image without pixels fails before dest is
    // touched.
    RequirePixels(source);
    dest.Assign(&source);
    Apply(dest);
}
