/*
 * Builds a 256-entry gamma table once per run and passes every byte of a true-colour copy of the
 * image through it, band by band of rows. SetGammaValue only clamps the stored value; Table is
 * where an unusable value is refused.
 */
#include "transforms/gamma.h"

#include "transforms/rows.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace transforms_rows;

void TGammaTransform::SetGammaValue(double value)
{
    // A NaN stays NaN here and is refused when the transform runs.
    GammaValue = std::isnan(value) ? value : std::clamp(value, 0.1, 7.0);
}

std::array<uint8_t, 256> TGammaTransform::Table() const
{
    // GammaValue is a public field, so it can hold values SetGammaValue never stores. NaN,
    // infinities and values of zero or below stop here, before any image is made.
    if (!(std::isfinite(GammaValue) && GammaValue > 0))
        throw EVantrelError("Gamma value must be a positive number");
    const double exponent = 1 / GammaValue;
    std::array<uint8_t, 256> table{};
    // Entry 0 keeps the zero it was initialised with, so log is never taken of 0. For gamma 2.0, i
    // = 64 gives 255 * sqrt(64 / 255) = 127.75, which is stored as 128.
    for (int i = 1; i < 256; ++i) {
        const double v = std::nearbyint(255 * std::exp(std::log(i / 255.0) * exponent));
        table[size_t(i)] = uint8_t(std::clamp(v, 0.0, 255.0));
    }
    return table;
}

void TGammaTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (RanInPlace(source, dest))
        return;
    RequirePixels(source);
    const std::array<uint8_t, 256> table = Table();
    const int width = source.Width();
    const int height = source.Height();
    BeginRun();
    Report(0, 0, 100);
    dest.NewImage(width, height, ifRgb24, nullptr, source.XDotsPerInch(), source.YDotsPerInch());
    const BgrRowReader reader(source);
    // One table for all three channels: each byte of a result row goes through it.
    ForRowBands(
        0, height,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                uint8_t *row = dest.ScanLine(y);
                reader.Read(y, row);
                for (int i = 0; i < 3 * width; ++i)
                    row[i] = table[row[i]];
            }
        },
        [&](int y) { Report(y, 0, height - 1); });
    Report(100, 0, 100);
}
