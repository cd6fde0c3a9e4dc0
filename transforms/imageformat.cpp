#include "transforms/imageformat.h"

#include "image/colorreduce.h"
#include "image/nearestcolour.h"
#include "image/pixels.h"
#include "image/stretch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

int32_t Clamp(int32_t v) { return std::clamp<int32_t>(v, 0, 255); }

} // namespace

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
    // Whole rows of the destination written at their bit depth: what
    // SetPixelIndex would write, without its per-pixel format test.
    pixels::WithBits(dest.ImageFormat(), [&](auto bits) {
        if constexpr (bits() != 24)
            DiffuseInto<bits()>(source, dest);
    });
}

template <int Bits> void TImageFormatTransform::DiffuseInto(const TDibGraphic &source, TDibGraphic &dest)
{
    const int width = source.Width(), height = source.Height();
    // Red, green and blue of each pixel side by side.
    std::vector<int32_t> cur(size_t(width) * 3, 0), next(size_t(width) * 3, 0);
    // Writing a colour stores its nearest palette entry (what SetPixelRgb
    // does); the entry's colour is what the pixel then holds.
    TNearestColourTable nearest(dest.LogPalette());
    const TPaletteEntry *palette = dest.LogPalette().palPalEntry;
    // Two entries (black and white): the nearer of the two, the first on a
    // tie, as the table answers, without its cells.
    const bool twoEntries = dest.LogPalette().palNumEntries == 2;
    const int32_t first[3] = {palette[0].peRed, palette[0].peGreen, palette[0].peBlue};
    const int32_t second[3] = {palette[1].peRed, palette[1].peGreen, palette[1].peBlue};
    auto nearer = [&](const int32_t *c) {
        int32_t d0 = 0, d1 = 0;
        for (int k = 0; k < 3; ++k) {
            d0 += (c[k] - first[k]) * (c[k] - first[k]);
            d1 += (c[k] - second[k]) * (c[k] - second[k]);
        }
        return d1 < d0 ? 1 : 0;
    };
    uint8_t *out = nullptr;
    auto put = [&](int x) {
        const int32_t *c = &cur[size_t(3 * x)];
        const int index =
            twoEntries ? nearer(c) : nearest.NearestIndex(Rgb(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])));
        pixels::Px<Bits>::Set(out, x, uint32_t(index));
        return palette[index];
    };
    const pixels::TColourLookup colours = pixels::ColourLookup(source.LogPalette(), 256, 0);
    const int sourceBits = source.BitmapInfo().bmiHeader.biBitCount;
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        Report(OptimizePalette ? y + (height - 1 - y) / 2 : y, 0, height - 1);
        pixels::RowToColours(source.ScanLine(y), width, sourceBits, colours.data(), 0, row.data());
        out = dest.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[size_t(x)];
            int32_t *c = &cur[size_t(3 * x)], *n = &next[size_t(3 * x)];
            c[0] = Clamp(n[0] + int32_t((p >> 16) & 0xFF));
            c[1] = Clamp(n[1] + int32_t((p >> 8) & 0xFF));
            c[2] = Clamp(n[2] + int32_t(p & 0xFF));
            n[0] = n[1] = n[2] = 0;
        }
        put(0);
        for (int x = 1; x <= width - 2; ++x) {
            const TPaletteEntry q = put(x);
            const int32_t chosen[3] = {q.peRed, q.peGreen, q.peBlue};
            int32_t *c = &cur[size_t(3 * x)], *n = &next[size_t(3 * x)];
            for (int k = 0; k < 3; ++k) {
                const int32_t e = c[k] - chosen[k];
                c[k + 3] = Clamp(c[k + 3] + 7 * e / 16);
                n[k - 3] = Clamp(n[k - 3] + 3 * e / 16);
                n[k] = Clamp(n[k] + 5 * e / 16);
                n[k + 3] = Clamp(n[k + 3] + e / 16);
            }
        }
        put(width - 1);
    }
}
