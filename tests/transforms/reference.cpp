/*
 * Plain per-pixel versions of the image transforms, each reporting progress through a recording
 * Progress. Each starts with Begin and Report(0, 0, 100), reports once per row (or per column when
 * the walk goes by columns), and ends with Report(100, 0, 100). Geometric transforms rebuild dest
 * via Like with the source's format, palette and resolution, and move pixels with CopyPixel.
 * Negative, Contrast and Brightness edit the image in place, while Gamma, Gray and Convolve write
 * into a freshly made dest. Several cases return early through Assign, and those report no
 * progress at all.
 */
#include <gtest/gtest.h>

#include "reference.h"

#include "transforms/hsl.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace reference {

namespace {

// Gives dest a blank image of the requested size that keeps the source's format, palette and both
// resolutions.
void Like(const TDibGraphic &source, TDibGraphic &dest, int width, int height)
{
    dest.NewImage(width, height, source.ImageFormat(), &source.LogPalette(), source.XDotsPerInch(),
                  source.YDotsPerInch());
}

// Copies one pixel the way the geometric transforms do: colour on true-colour
// images, palette index otherwise.
void CopyPixel(const TDibGraphic &source, int sx, int sy, TDibGraphic &dest, int dx, int dy)
{
    // Copying the index on palette images keeps the exact palette entry, with no nearest-colour
    // match.
    if (source.ImageFormat() == ifRgb24)
        dest.SetPixelRgb(dx, dy, source.GetPixelRgb(sx, sy));
    else
        dest.SetPixelIndex(dx, dy, source.GetPixelIndex(sx, sy));
}

// Channels of a colour packed as 0xRRGGBB: for 0x102030, R gives 0x10, G 0x20 and B 0x30.
uint8_t R(uint32_t c) { return uint8_t(c >> 16); }
uint8_t G(uint32_t c) { return uint8_t(c >> 8); }
uint8_t B(uint32_t c) { return uint8_t(c); }

} // namespace

void FlipHorizontal(const TDibGraphic &source, TDibGraphic &dest, Progress &p)
{
    const int w = source.Width(), h = source.Height();
    // A width of 0 or 1 flips to itself, so the image is copied and no progress is reported.
    if (w <= 1) {
        dest.Assign(&source);
        return;
    }
    Like(source, dest, w, h);
    p.Begin();
    p.Report(0, 0, 100);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            CopyPixel(source, x, y, dest, w - 1 - x, y);
        p.Report(y, 0, h - 1);
    }
    p.Report(100, 0, 100);
}

void FlipVertical(const TDibGraphic &source, TDibGraphic &dest, Progress &p)
{
    const int w = source.Width(), h = source.Height();
    if (h <= 1) {
        dest.Assign(&source);
        return;
    }
    Like(source, dest, w, h);
    p.Begin();
    p.Report(0, 0, 100);
    // This walk goes by columns, so progress counts columns over 0..w-1 rather than rows.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            CopyPixel(source, x, y, dest, x, h - 1 - y);
        p.Report(x, 0, w - 1);
    }
    p.Report(100, 0, 100);
}

void Rotate(const TDibGraphic &source, TDibGraphic &dest, double degrees, uint32_t fill, Progress &p)
{
    const int w = source.Width(), h = source.Height();
    p.Begin();
    p.Report(0, 0, 100);
    // The angle is printed to three decimals and read back, and counts as whole degrees when that
    // value lies within 0.005 of the nearest integer. For example, 89.996 gives n = 90 with a
    // difference of 0.004, so k = 90; 89.99 is off by 0.01 and keeps k = -1.
    char text[400];
    std::snprintf(text, sizeof text, "%.3f", degrees);
    const double a3 = std::strtod(text, nullptr);
    const double n = std::nearbyint(degrees);
    long long k = -1;
    if (std::fabs(n - a3) < 0.005) {
        // C++ % keeps the sign of a negative operand, so n = -450 first gives -90; the loop then
        // turns that into 270.
        k = ((long long)n + 360) % 360;
        while (k < 0)
            k = (k + 360) % 360;
    }
    // An angle equal to 0 modulo 360 copies the image but, unlike the flips, still reports 0 and
    // 100, because Begin has already run.
    if (k == 0) {
        dest.Assign(&source);
    } else if (k == 90 || k == 180 || k == 270) {
        // Half turns keep w x h; quarter turns swap to h x w.
        if (k == 180)
            Like(source, dest, w, h);
        else
            Like(source, dest, h, w);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // At 90, source (x, y) goes to (h-1-y, x), so the top-left pixel lands top-right.
                // At 270 it goes to (y, w-1-x), landing bottom-left.
                if (k == 90)
                    CopyPixel(source, x, y, dest, h - 1 - y, x);
                else if (k == 180)
                    CopyPixel(source, x, y, dest, w - 1 - x, h - 1 - y);
                else
                    CopyPixel(source, x, y, dest, y, w - 1 - x);
            }
            p.Report(y, 0, h - 1);
        }
    } else {
        // For any other angle, the four corners are rotated about (w/2, h/2) with rounding, and
        // their bounding box sets the size of dest. For example, 45° on a 2x2 image maps the
        // corners to (1,0), (0,0), (1,1) and (2,0), which gives a 3x2 dest.
        const double theta = degrees * std::numbers::pi / 180;
        double s = std::sin(theta), c = std::cos(theta);
        const int cx = w / 2, cy = h / 2;
        // The ±2^62 sentinels let the first corner set both bounds.
        long long minX = 1LL << 62, maxX = -(1LL << 62), minY = 1LL << 62, maxY = -(1LL << 62);
        const int corners[4][2] = {{0, 0}, {0, h - 1}, {w - 1, h - 1}, {w - 1, 0}};
        for (const auto &q : corners) {
            const auto X = (long long)std::nearbyint((q[0] - cx) * c - (q[1] - cy) * s + cx);
            const auto Y = (long long)std::nearbyint((q[0] - cx) * s + (q[1] - cy) * c + cy);
            minX = std::min(minX, X), maxX = std::max(maxX, X);
            minY = std::min(minY, Y), maxY = std::max(maxY, Y);
        }
        const int w2 = int(maxX - minX + 1), h2 = int(maxY - minY + 1);
        Like(source, dest, w2, h2);
        const int cx2 = w2 / 2, cy2 = h2 / 2;
        // Each dest pixel is mapped back: its offset from the dest centre is rotated by -theta
        // about the source centre and rounded to the nearest source pixel.
        s = std::sin(-theta);
        c = std::cos(-theta);
        for (int j = 0; j < h2; ++j) {
            for (int i = 0; i < w2; ++i) {
                const int dx = i - cx2, dy = j - cy2;
                auto sx = (long long)std::nearbyint(dx * c - dy * s + cx);
                auto sy = (long long)std::nearbyint(dx * s + dy * c + cy);
                // A coordinate that rounds exactly one past the last column or row is pulled back
                // onto it, so edge pixels keep source colour; anything further out takes fill.
                if (sx == w)
                    sx = w - 1;
                if (sy == h)
                    sy = h - 1;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                    dest.SetPixelRgb(i, j, fill);
                else
                    CopyPixel(source, int(sx), int(sy), dest, i, j);
            }
            p.Report(j, 0, h2 - 1);
        }
    }
    p.Report(100, 0, 100);
}

void Crop(const TDibGraphic &source, TDibGraphic &dest, int top, int left, int bottom, int right, Progress &p)
{
    // All-zero margins mean a plain copy with no progress reported.
    if (top == 0 && left == 0 && bottom == 0 && right == 0) {
        dest.Assign(&source);
        return;
    }
    // The output is the source minus the margins, and left/top offset every source coordinate.
    const int w = source.Width() - left - right, h = source.Height() - top - bottom;
    Like(source, dest, w, h);
    p.Begin();
    p.Report(0, 0, 100);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            CopyPixel(source, x + left, y + top, dest, x, y);
        p.Report(y, 0, h - 1);
    }
    p.Report(100, 0, 100);
}

void Negative(TDibGraphic &g, Progress &p)
{
    const int w = g.Width(), h = g.Height();
    p.Begin();
    p.Report(0, 0, 100);
    switch (g.ImageFormat()) {
    case ifBlackWhite:
        for (int y = 0; y < h; ++y) {
            // Complementing each byte flips every bit, and so every two-level pixel.
            for (int i = 0; i < g.BytesPerLine(); ++i)
                g.ScanLine(y)[i] = uint8_t(~g.ScanLine(y)[i]);
            p.Report(y, 0, h - 1);
        }
        break;
    case ifGray16:
        for (int y = 0; y < h; ++y) {
            for (int i = 0; i < g.BytesPerLine(); ++i) {
                const uint8_t b = g.ScanLine(y)[i];
                // Each byte holds two 4-bit values, and each becomes 15 minus itself: 0x3F becomes
                // 0xC0.
                g.ScanLine(y)[i] = uint8_t((15 - (b >> 4)) << 4 | (15 - (b & 15)));
            }
            p.Report(y, 0, h - 1);
        }
        break;
    case ifGray256:
        for (int y = 0; y < h; ++y) {
            for (int i = 0; i < g.BytesPerLine(); ++i)
                g.ScanLine(y)[i] = uint8_t(255 - g.ScanLine(y)[i]);
            p.Report(y, 0, h - 1);
        }
        break;
    case ifColor16:
    case ifColor256: {
        // Pixel bytes are saved, the image is rebuilt with the inverted palette, and the bytes are
        // put back. Indices therefore stay the same, and only 0 and 100 are reported.
        std::vector<uint8_t> bits(g.Bits(), g.Bits() + g.ImageSize());
        TMaxLogPalette pal{};
        pal.palNumEntries = g.LogPalette().palNumEntries;
        for (int i = 0; i < pal.palNumEntries; ++i) {
            const TPaletteEntry &e = g.LogPalette().palPalEntry[i];
            // Entries past palNumEntries stay zero from the value-initialised pal.
            pal.palPalEntry[i] = {uint8_t(255 - e.peRed), uint8_t(255 - e.peGreen), uint8_t(255 - e.peBlue), 0};
        }
        g.NewImage(w, h, g.ImageFormat(), &pal, g.XDotsPerInch(), g.YDotsPerInch());
        std::memcpy(g.Bits(), bits.data(), bits.size());
        break;
    }
    case ifRgb24:
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t c = g.GetPixelRgb(x, y);
                g.SetPixelRgb(x, y, Rgb(255 - R(c), 255 - G(c), 255 - B(c)));
            }
            p.Report(y, 0, h - 1);
        }
        break;
    }
    p.Report(100, 0, 100);
}

namespace {

// Each pixel goes through HSL; the curve changes only L, which is clamped to [0, 1], and H and S
// are written back unchanged.
template <class Curve> void Lightness(TDibGraphic &g, Progress &p, Curve curve)
{
    p.Begin();
    p.Report(0, 0, 100);
    for (int y = 0; y < g.Height(); ++y) {
        for (int x = 0; x < g.Width(); ++x) {
            THsl hsl = RgbToHsl(g.GetPixelRgb(x, y));
            double l = curve(hsl.L);
            if (l > 1)
                l = 1.0;
            if (l < 0)
                l = 0;
            g.SetPixelRgb(x, y, HslToRgb(hsl.H, hsl.S, l));
        }
        p.Report(y, 0, g.Height() - 1);
    }
    p.Report(100, 0, 100);
}

} // namespace

void Contrast(TDibGraphic &g, bool more, Progress &p)
{
    const double k = more ? 1 : -1;
    // The target (sin((l-0.5)π)+1)/2 is an S-curve through 0, 0.5 and 1, and l moves half way
    // toward it, or away when less. For l = 0.25 the target is 0.146, giving 0.198 when more and
    // 0.302 when less.
    Lightness(g, p, [k](double l) { return l + ((std::sin((l - 0.5) * std::numbers::pi) + 1) * 0.5 - l) * k * 0.5; });
}

void Brightness(TDibGraphic &g, double step, Progress &p)
{
    // step is a percentage of full lightness: a step of 10 adds 0.1 before clamping.
    Lightness(g, p, [step](double l) { return step / 100 + l; });
}

void Gamma(const TDibGraphic &source, TDibGraphic &dest, double gamma, Progress &p)
{
    p.Begin();
    p.Report(0, 0, 100);
    dest.NewImage(source.Width(), source.Height(), ifRgb24, nullptr, source.XDotsPerInch(), source.YDotsPerInch());
    // t[0] stays 0 because log(0) has no value, and t[i] = round(255·(i/255)^(1/gamma)). For gamma
    // 2 and i = 64, this gives 255·0.501 = 127.75, which rounds to 128.
    uint8_t t[256] = {0};
    for (int i = 1; i < 256; ++i)
        t[i] = uint8_t(std::nearbyint(255 * std::exp(std::log(i / 255.0) * (1 / gamma))));
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const uint32_t c = source.GetPixelRgb(x, y);
            dest.SetPixelRgb(x, y, Rgb(t[R(c)], t[G(c)], t[B(c)]));
        }
        p.Report(y, 0, source.Height() - 1);
    }
    p.Report(100, 0, 100);
}

void Gray(const TDibGraphic &source, TDibGraphic &dest, double wr, double wg, double wb, TImageFormat format,
          Progress &p)
{
    p.Begin();
    p.Report(0, 0, 100);
    dest.NewImage(source.Width(), source.Height(), format, nullptr, source.XDotsPerInch(), source.YDotsPerInch());
    // Weights are rounded to thousandths and the weighted sum is divided by 1000 with truncation.
    // For weights 0.299, 0.587, 0.114 on (255, 0, 0), this gives 76245/1000 = 76. Sums over 255,
    // possible when the weights add up to more than 1, are clamped.
    const int r1000 = int(std::nearbyint(wr * 1000)), g1000 = int(std::nearbyint(wg * 1000)),
              b1000 = int(std::nearbyint(wb * 1000));
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const uint32_t c = source.GetPixelRgb(x, y);
            int grey = (r1000 * R(c) + g1000 * G(c) + b1000 * B(c)) / 1000;
            if (grey > 255)
                grey = 255;
            dest.SetPixelRgb(x, y, Rgb(uint8_t(grey), uint8_t(grey), uint8_t(grey)));
        }
        p.Report(y, 0, source.Height() - 1);
    }
    p.Report(100, 0, 100);
}

void Convolve(const TDibGraphic &source, TDibGraphic &dest, const std::array<int8_t, 9> &kernel, int8_t divisor,
              Progress &p)
{
    const int w = source.Width(), h = source.Height();
    // Below 3x3 there is no interior pixel, so the image is copied without progress.
    if (w < 3 || h < 3) {
        dest.Assign(&source);
        return;
    }
    dest.NewImage(w, h, ifRgb24, nullptr, source.XDotsPerInch(), source.YDotsPerInch());
    p.Begin();
    p.Report(0, 0, 100);
    // Border rows and columns are copied unchanged; the kernel only touches pixels that have all
    // eight neighbours.
    for (int x = 0; x < w; ++x) {
        dest.SetPixelRgb(x, 0, source.GetPixelRgb(x, 0));
        dest.SetPixelRgb(x, h - 1, source.GetPixelRgb(x, h - 1));
    }
    for (int y = 0; y < h; ++y) {
        dest.SetPixelRgb(0, y, source.GetPixelRgb(0, y));
        dest.SetPixelRgb(w - 1, y, source.GetPixelRgb(w - 1, y));
    }
    // A zero divisor acts as 1.
    if (divisor == 0)
        divisor = 1;
    for (int y = 1; y <= h - 2; ++y) {
        // Progress runs before each interior row over the range 0..h-1, so the last row reported
        // before 100 is h-2.
        p.Report(y, 0, h - 1);
        for (int x = 1; x <= w - 2; ++x) {
            int sums[3] = {0, 0, 0};
            int k = 0;
            // k runs row-major through the 3x3 window: 0 is top-left, 4 is the centre and 8 is
            // bottom-right.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx, ++k) {
                    const uint32_t c = source.GetPixelRgb(x + dx, y + dy);
                    sums[0] += kernel[size_t(k)] * R(c);
                    sums[1] += kernel[size_t(k)] * G(c);
                    sums[2] += kernel[size_t(k)] * B(c);
                }
            uint8_t out[3];
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = sums[ch] < 0 ? 0 : uint8_t(std::min(sums[ch] / divisor, 255));
            dest.SetPixelRgb(x, y, Rgb(out[0], out[1], out[2]));
        }
    }
    p.Report(100, 0, 100);
}

} // namespace reference
