/*
 * Raises or lowers contrast in place through MapLightness; ApplyOnDest copies source into dest and
 * runs the same pass there.
 */
#include "transforms/contrast.h"

#include "transforms/hsl.h"

#include <cmath>
#include <numbers>

void TContrastTransform::Apply(TDibGraphic &graphic)
{
    RequirePixels(graphic);
    // With l = 0.25, k = 1 gives about 0.198 and k = -1 about 0.302.
    const double k = MoreContrast ? 1.0 : -1.0;
    const int height = graphic.Height();
    BeginRun();
    Report(0, 0, 100);
    // Halfway towards (or away from) a sine S-curve through mid-grey.
    MapLightness(
        graphic, [k](double l) { return l + ((std::sin((l - 0.5) * std::numbers::pi) + 1) * 0.5 - l) * k * 0.5; },
        [&](int y) { Report(y, 0, height - 1); });
    Report(100, 0, 100);
}

void TContrastTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    RequirePixels(source);
    dest.Assign(&source);
    Apply(dest);
}
