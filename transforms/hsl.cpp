/*
 * Converts colours between RGB and hue-saturation-lightness, and rewrites images by remapping
 * lightness. ToHsl does the conversion and also returns the smallest and largest channel. These
 * two index a 256 by 256 table of new lightness values that each MapLightness call builds once.
 * RGB images then go through the table pixel by pixel in row bands. Palette images go through it
 * once per palette index, after which their pixels are re-indexed row by row.
 */
#include "transforms/hsl.h"

#include "transforms/rows.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace transforms_rows;

namespace {

// RgbToHsl, also answering the smallest and largest channel: the lightness
// depends on those two bytes only, which lets MapLightness tabulate its curve.
inline THsl ToHsl(uint32_t rgb, int &minByte, int &maxByte)
{
    const int rb = int(rgb >> 16 & 0xFF), gb = int(rgb >> 8 & 0xFF), bb = int(rgb & 0xFF);
    minByte = std::min({rb, gb, bb});
    maxByte = std::max({rb, gb, bb});
    const double r = rb / 255.0, g = gb / 255.0, b = bb / 255.0;
    const double max = maxByte / 255.0, min = minByte / 255.0;
    THsl hsl{-1, 0, (min + max) / 2};
    const double delta = max - min;
    // Equal channels are a grey: hue stays -1 and saturation 0.
    if (delta == 0)
        return hsl;
    hsl.S = hsl.L <= 0.5 ? delta / (max + min) : delta / (2 - max - min);
    const double rc = (max - r) / delta, gc = (max - g) / delta, bc = (max - b) / delta;
    double h;
    // Pure red (255, 0, 0) takes this branch with bc = 1, so h = 6 and H comes out as 1.0, not 0.
    // Pure green gives 1 + rc = 2, so H = 1/3.
    if (r == max)
        h = g == min ? 5 + bc : 1 - gc;
    else if (g == max)
        h = b == min ? 1 + rc : 3 - bc;
    else
        h = r == min ? 3 + gc : 5 - rc;
    hsl.H = h / 6;
    return hsl;
}

inline uint32_t Channel(double v)
{
    // Adds a half and truncates, so 0.5 * 255 + 0.5 = 128.0 gives 128.
    const double scaled = std::trunc(v * 255 + 0.5);
    return uint32_t(std::clamp(scaled, 0.0, 255.0));
}

} // namespace

THsl RgbToHsl(uint32_t rgb)
{
    int minByte, maxByte;
    return ToHsl(rgb, minByte, maxByte);
}

uint32_t HslToRgb(double h, double s, double l)
{
    const double v = l <= 0.5 ? l * (1 + s) : (l + s) - l * s;
    if (s == 0 || h == -1) {
        const uint32_t grey = Channel(l);
        return grey << 16 | grey << 8 | grey;
    }
    const double h6 = h * 6;
    const double sextant = std::trunc(h6);
    const double f = h6 - sextant;
    const double m = 2 * l - v;
    const double mid1 = (v - m) * f + m;
    const double mid2 = v - (v - m) * f;
    double r, g, b;
    // A sextant of 6 (H = 1.0, as red yields) or any value out of range falls to the default case.
    // For red, f = 0, v = 1 and m = 0, which gives back (255, 0, 0).
    const int which = sextant >= 0 && sextant <= 5 ? int(sextant) : 0;
    switch (which) {
    case 1: r = mid2, g = v, b = m; break;
    case 2: r = m, g = v, b = mid1; break;
    case 3: r = m, g = mid2, b = v; break;
    case 4: r = mid1, g = m, b = v; break;
    case 5: r = v, g = m, b = mid2; break;
    default: r = v, g = mid1, b = m; break;
    }
    return Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

void MapLightness(TDibGraphic &graphic, const std::function<double(double)> &curve,
                  const std::function<void(int)> &rowDone)
{
    // New lightness for each (smallest, largest) channel pair, computed from
    // the very lightness RgbToHsl gives for such a colour.
    std::vector<double> lightness(256 * 256);
    // Only pairs with lo <= hi are filled, and those are the only ones ToHsl can return. That
    // makes 32896 curve calls whatever the image size.
    for (int lo = 0; lo < 256; ++lo)
        for (int hi = lo; hi < 256; ++hi) {
            const double l = curve((lo / 255.0 + hi / 255.0) / 2);
            lightness[size_t(lo * 256 + hi)] = l > 1 ? 1.0 : (l < 0 ? 0.0 : l);
        }
    auto map = [&lightness](uint32_t rgb) {
        int lo, hi;
        const THsl hsl = ToHsl(rgb, lo, hi);
        return HslToRgb(hsl.H, hsl.S, lightness[size_t(lo * 256 + hi)]);
    };

    const int width = graphic.Width();
    const int height = graphic.Height();
    if (graphic.ImageFormat() == ifRgb24) {
        ForRowBands(
            0, height,
            [&](int y0, int y1) {
                for (int y = y0; y < y1; ++y) {
                    uint8_t *row = graphic.ScanLine(y);
                    for (int x = 0; x < width; ++x)
                        Px<24>::Set(row, x, map(Px<24>::Get(row, x)));
                }
            },
            rowDone);
        return;
    }
    // A palette pixel's new colour depends on its index only; the nearest
    // entry of the (unchanged) palette is looked up once per index.
    const int bits = ImageFormatBitCount(graphic.ImageFormat());
    // One entry per possible pixel value at this bit depth, for example 16 for a 4-bit image.
    std::vector<uint32_t> newIndex(size_t(1) << bits);
    for (size_t i = 0; i < newIndex.size(); ++i) {
        const TPaletteEntry &e = graphic.LogPalette().palPalEntry[i];
        newIndex[i] = uint32_t(graphic.ColorConverter()->NearestIndex(map(Rgb(e.peRed, e.peGreen, e.peBlue))));
    }
    WithBits(graphic.ImageFormat(), [&](auto b) {
        for (int y = 0; y < height; ++y) {
            uint8_t *row = graphic.ScanLine(y);
            for (int x = 0; x < width; ++x)
                Px<b()>::Set(row, x, newIndex[Px<b()>::Get(row, x)]);
            rowDone(y);
        }
    });
}
