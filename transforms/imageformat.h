#pragma once
// TImageFormatTransform: an image converted to another pixel format.
//
//   TImageFormatTransform t;
//   t.TargetFormat = ifColor256;      // OptimizePalette and ErrorDiffusion: on
//   t.ApplyOnDest(page, reduced);
//
// For ifColor16 and ifColor256 the palette is either chosen for the image
// (MakeOptimalPalette, into TargetPalette) or TargetPalette as it stands,
// the format's default palette when it is still empty. TargetPalette keeps
// what the last run used, so a later run without OptimizePalette reuses it.
// Grey and black-and-white targets take their default palettes.
//
// Pixels are mapped by a Floyd-Steinberg variant: the accumulators are
// clamped to 0..255 after every addition, so only positive errors reach the
// next row, and the first and last pixel of a row spread no error. Without
// ErrorDiffusion (and for ifRgb24) each pixel becomes the nearest palette
// entry.
//
// Progress: with OptimizePalette the palette choice fills 0-50 % when
// diffusing (0-99 % otherwise) and the rows 50-100 %; handler calls may then
// repeat a percentage.
#include "transforms/transform.h"

class TImageFormatTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TImageFormatTransform";
    const char *ClassName() const override { return StaticClassName; }

    TImageFormat TargetFormat = ifRgb24;
    TMaxLogPalette TargetPalette{};
    bool OptimizePalette = true;
    bool ErrorDiffusion = true;

    // Nothing at all when graphic already has TargetFormat.
    void Apply(TDibGraphic &graphic) override;
    // Always converts, also to the source's own format.
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;

private:
    // The palette of a colour-palette target; nullptr for the others.
    const TMaxLogPalette *ChoosePalette(const TDibGraphic &source, TMaxLogPalette &usable);
    void Diffuse(const TDibGraphic &source, TDibGraphic &dest);
};
