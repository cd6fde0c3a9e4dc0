/*
 * Converts every pixel to a weighted grey. The weights become integer thousandths, and their
 * products with every channel value are tabulated. Each grey is turned once into the value
 * SetPixelRgb would store. The row bands then write pixels through Px at the result format's bit
 * count.
 */
#include "transforms/gray.h"

#include "transforms/rows.h"

#include <array>
#include <cmath>
#include <vector>

using namespace transforms_rows;

namespace {

int64_t Thousandths(double weight)
{
    const double w = std::nearbyint(weight * 1000);
    // The bound keeps the sum of three products under 2e12. It also refuses NaN, since every
    // comparison with NaN is false.
    if (!(std::fabs(w) < 2147483648.0))
        throw EVantrelError("Invalid grey weights");
    return int64_t(w);
}

} // namespace

void TConvertToGrayTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (RanInPlace(source, dest))
        return;
    RequirePixels(source);
    // Products per channel value, so a pixel costs three look-ups.
    std::array<int64_t, 256> red{}, green{}, blue{};
    const int64_t wr = Thousandths(RedWeight), wg = Thousandths(GreenWeight), wb = Thousandths(BlueWeight);
    for (int v = 0; v < 256; ++v) {
        red[size_t(v)] = wr * v;
        green[size_t(v)] = wg * v;
        blue[size_t(v)] = wb * v;
    }
    const int width = source.Width();
    const int height = source.Height();
    BeginRun();
    Report(0, 0, 100);
    dest.NewImage(width, height, ResultFormat, nullptr, source.XDotsPerInch(), source.YDotsPerInch());
    // What SetPixelRgb stores for each grey: the grey itself, or the nearest entry.
    std::array<uint32_t, 256> stored{};
    for (uint32_t g = 0; g < 256; ++g)
        stored[g] = ResultFormat == ifRgb24
                        ? Rgb(uint8_t(g), uint8_t(g), uint8_t(g))
                        : uint32_t(dest.ColorConverter()->NearestIndex(Rgb(uint8_t(g), uint8_t(g), uint8_t(g))));
    const BgrRowReader reader(source);
    WithBits(ResultFormat, [&](auto bits) {
        ForRowBands(
            0, height,
            [&](int y0, int y1) {
                // One buffer per band, so no two bands share it.
                std::vector<uint8_t> bgr(size_t(width) * 3);
                for (int y = y0; y < y1; ++y) {
                    reader.Read(y, bgr.data());
                    uint8_t *row = dest.ScanLine(y);
                    const uint8_t *p = bgr.data();
                    for (int x = 0; x < width; ++x, p += 3) {
                        // Division truncates towards zero. With the default weights 299, 587 and
                        // 114, pure red gives 76245 / 1000 = 76 and white gives 255. Negative
                        // weights can push the sum below 0, hence the clamp.
                        int64_t grey = (red[p[2]] + green[p[1]] + blue[p[0]]) / 1000;
                        grey = grey > 255 ? 255 : (grey < 0 ? 0 : grey);
                        Px<bits()>::Set(row, x, stored[size_t(grey)]);
                    }
                }
            },
            [&](int y) { Report(y, 0, height - 1); });
    });
    Report(100, 0, 100);
}
