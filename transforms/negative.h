#pragma once
// TNegativeTransform: inverts an image in place. Grey and black-and-white
// images have their pixel values inverted (which assumes their usual
// black-to-white palettes), true-colour images every channel, and 16- and
// 256-colour images their palette (the pixels stay). Applying it twice
// restores the image exactly. The TIFF reader uses it for files that store
// white as zero.
#include "transforms/transform.h"

class TNegativeTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TNegativeTransform";
    const char *ClassName() const override { return StaticClassName; }

    // Progress per row, except for palette-colour images (0 and 100 only).
    void Apply(TDibGraphic &graphic) override;
    // dest := source, then Apply(dest).
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;
};
