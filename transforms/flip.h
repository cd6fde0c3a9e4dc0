#pragma once
// TFlipHorizontalTransform and TFlipVerticalTransform: mirror an image left to
// right or top to bottom. Format, palette and resolution are kept; an image
// one pixel wide (or high) is copied with no progress.
#include "transforms/transform.h"

class TFlipHorizontalTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TFlipHorizontalTransform";
    const char *ClassName() const override { return StaticClassName; }
    // Progress per row.
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;
};

class TFlipVerticalTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TFlipVerticalTransform";
    const char *ClassName() const override { return StaticClassName; }
    // Progress per column.
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;
};
