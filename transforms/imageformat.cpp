/*
 * Converts an image to TargetFormat. For the colour-palette formats a palette is chosen first and
 * dest is created with it. Pixels are then mapped either by error diffusion or by a halftone
 * stretch at unchanged size. The palette choice and the rows share one progress range through
 * ReportedPercent.
 */
#include "transforms/imageformat.h"

#include "image/colorreduce.h"
#include "image/stretch.h"
#include "transforms/diffusion.h"

#include <algorithm>

void TImageFormatTransform::Apply(TDibGraphic &graphic)
{
    if (graphic.ImageFormat() != TargetFormat)
        TImageTransform::Apply(graphic);
}

const TMaxLogPalette *TImageFormatTransform::ChoosePalette(const TDibGraphic &source, TMaxLogPalette &usable)
{
    if (TargetFormat != ifColor16 && TargetFormat != ifColor256)
        return nullptr;
    const int entries = TargetFormat == ifColor16 ? 16 : 256;
    if (OptimizePalette) {
        // high is the upper bound ReportProgress gets for the quantizer's percentages, with
        // ReportedPercent as the running value: 200 when diffused rows follow, 99 otherwise.
        const int64_t high = ErrorDiffusion ? 200 : 99;
        TTransformProgressEvent quantizing = [this, high](TImageTransform *, uint8_t q) {
            ReportedPercent = ReportProgress(this, q, 0, ReportedPercent, high, OnProgress);
        };
        MakeOptimalPalette(source, TargetPalette, uint16_t(entries), ReportedPercent, quantizing);
    } else if (TargetPalette.palNumEntries == 0) {
        if (entries == 16)
            FillDefaultPalette16(TargetPalette);
        else
            FillDefaultPalette256(TargetPalette);
    }
    // A palette kept from a 256-colour run holds more entries than a 4-bit
    // pixel can index: the image gets the first 16 of them.
    usable = TargetPalette;
    usable.palNumEntries = uint16_t(std::min<int>(usable.palNumEntries, entries));
    return &usable;
}

void TImageFormatTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (RanInPlace(source, dest))
        return;
    BeginRun();
    Report(0, 0, 100);
    TMaxLogPalette usable;
    const TMaxLogPalette *palette = ChoosePalette(source, usable);
    dest.NewImage(source.Width(), source.Height(), TargetFormat, palette, source.XDotsPerInch(), source.YDotsPerInch());
    if (ErrorDiffusion && TargetFormat != ifRgb24)
        Diffuse(source, dest);
    else
        StretchImage(source, dest, TStretchMode::Halftone);
    Report(100, 0, 100);
}

void TImageFormatTransform::Diffuse(const TDibGraphic &source, TDibGraphic &dest)
{
    const int height = source.Height();
    // With OptimizePalette, row y reports y + (height - 1 - y) / 2 of height - 1. For height 101,
    // row 0 gives 50 of 100 and row 100 gives 100, so the rows fill the upper half.
    DiffuseOntoPalette(source, dest,
                       [&](int y) { Report(OptimizePalette ? y + (height - 1 - y) / 2 : y, 0, height - 1); });
}
