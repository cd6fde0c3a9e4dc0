#pragma once
// TNegativeTransform: every tone becomes its opposite, in place.
//
// Black-and-white and grey images are inverted through their pixel values
// (which assumes the usual black-to-white palette), colour-palette images
// through their palette (pixels stay), true-colour images pixel by pixel.
// Applying it twice gives the image back exactly.
#include "transforms/transform.h"

class TNegativeTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TNegativeTransform";
    const char *ClassName() const override { return StaticClassName; }

    void Apply(TDibGraphic &graphic) override;
    // dest := source, then Apply(dest).
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;
};
