/*
 * Provides the shared runs of every transform. Apply sends ApplyOnDest into a temporary image and
 * assigns that back, and RanInPlace sends a same-image ApplyOnDest down the same path.
 */
#include "transforms/transform.h"

#include <cstdio>

void TImageTransform::Apply(TDibGraphic &graphic)
{
    TDibGraphic temporary;
    ApplyOnDest(graphic, temporary);
    graphic.Assign(&temporary);
}

void TImageTransform::ApplyOnDest(const TDibGraphic &, TDibGraphic &)
{
    char message[256];
    std::snprintf(message, sizeof message, "Method %s not implemented for %s class", "\"ApplyOnDest\"", ClassName());
    throw EVantrelError(message);
}

void TImageTransform::RequirePixels(const TDibGraphic &source)
{
    if (source.Empty() || source.Width() <= 0 || source.Height() <= 0)
        throw EVantrelError("Cannot transform an empty image");
}

bool TImageTransform::RanInPlace(const TDibGraphic &source, TDibGraphic &dest)
{
    if (&source != &dest)
        return false;
    // The qualified call skips any overriding Apply, so the virtual ApplyOnDest then receives two
    // distinct images.
    TImageTransform::Apply(dest);
    return true;
}
