#include "transforms/straighten.h"

#include "transforms/rows.h"

#include <cmath>
#include <numbers>

using namespace transforms_rows;

namespace {

// Source positions in 64-bit fixed point with 16 fraction bits: room for any
// image size, and the steps of one row add up exactly.
constexpr int kFraction = 16;
constexpr int64_t kOne = int64_t(1) << kFraction;

// Where result pixel (0, j) comes from and how the source position moves per
// result column.
struct RowStart {
    int64_t x, y, dx, dy;
};

class Turn {
public:
    Turn(const TDibGraphic &source, double degrees) : width_(source.Width()), height_(source.Height())
    {
        const double t = degrees * std::numbers::pi / 180;
        // Result (i, j) shows source (cx + dx c + dy s, cy - dx s + dy c), dx,
        // dy from the centre: the inverse of a clockwise turn on screen.
        cos_ = std::cos(t);
        sin_ = std::sin(t);
        cx_ = (width_ - 1) / 2.0;
        cy_ = (height_ - 1) / 2.0;
    }

    RowStart Start(int j) const
    {
        const double dx = -cx_;
        const double dy = j - cy_;
        return {int64_t(std::llround((cx_ + dx * cos_ + dy * sin_) * kOne)),
                int64_t(std::llround((cy_ - dx * sin_ + dy * cos_) * kOne)), int64_t(std::llround(cos_ * kOne)),
                int64_t(std::llround(-sin_ * kOne))};
    }
    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

private:
    int width_, height_;
    double cos_, sin_, cx_, cy_;
};

template <int Bits>
void NearestRows(const TDibGraphic &source, TDibGraphic &dest, const Turn &turn, uint32_t fill, int j0, int j1)
{
    const int width = dest.Width();
    for (int j = j0; j < j1; ++j) {
        uint8_t *d = dest.ScanLine(j);
        RowStart p = turn.Start(j);
        for (int i = 0; i < width; ++i, p.x += p.dx, p.y += p.dy) {
            const int64_t sx = (p.x + kOne / 2) >> kFraction;
            const int64_t sy = (p.y + kOne / 2) >> kFraction;
            Px<Bits>::Set(d, i, turn.Inside(sx, sy) ? Px<Bits>::Get(source.ScanLine(int(sy)), int(sx)) : fill);
        }
    }
}

// Interpolates `channels` bytes per pixel between the four source pixels
// around each position; outside the page counts as white.
void SmoothRows(const TDibGraphic &source, TDibGraphic &dest, const Turn &turn, int channels, int j0, int j1)
{
    const int width = dest.Width();
    const int sourceWidth = source.Width();
    const int sourceHeight = source.Height();
    auto sample = [&](int64_t x, int64_t y, int c) -> int {
        if (x < 0 || y < 0 || x >= sourceWidth || y >= sourceHeight)
            return 255;
        return source.ScanLine(int(y))[x * channels + c];
    };
    for (int j = j0; j < j1; ++j) {
        uint8_t *d = dest.ScanLine(j);
        RowStart p = turn.Start(j);
        for (int i = 0; i < width; ++i, p.x += p.dx, p.y += p.dy) {
            const int64_t x0 = p.x >> kFraction;
            const int64_t y0 = p.y >> kFraction;
            if (x0 < -1 || y0 < -1 || x0 >= sourceWidth || y0 >= sourceHeight) {
                for (int c = 0; c < channels; ++c)
                    d[i * channels + c] = 255;
                continue;
            }
            const auto fx = int(p.x & (kOne - 1)) >> 8; // 0..255
            const auto fy = int(p.y & (kOne - 1)) >> 8;
            for (int c = 0; c < channels; ++c) {
                const int top = sample(x0, y0, c) * (256 - fx) + sample(x0 + 1, y0, c) * fx;
                const int bottom = sample(x0, y0 + 1, c) * (256 - fx) + sample(x0 + 1, y0 + 1, c) * fx;
                d[i * channels + c] = uint8_t((top * (256 - fy) + bottom * fy + (1 << 15)) >> 16);
            }
        }
    }
}

// 256 plain greys: palette entry i is grey level i, so interpolated levels
// are entries too. Grey scans and grey BMP files arrive as 256-colour images
// with such a palette.
bool PlainGreys(const TDibGraphic &image)
{
    if (image.ImageFormat() != ifGray256 && image.ImageFormat() != ifColor256)
        return false;
    const TMaxLogPalette &palette = image.LogPalette();
    for (int i = 0; i < 256; ++i) {
        const TPaletteEntry &e = palette.palPalEntry[i];
        if (e.peRed != i || e.peGreen != i || e.peBlue != i)
            return false;
    }
    return true;
}

} // namespace

void TurnKeepingSize(const TDibGraphic &source, TDibGraphic &dest, double degrees,
                     const std::function<void(int)> &progress)
{
    NewImageLike(source, dest, source.Width(), source.Height());
    const Turn turn(source, degrees);
    const TImageFormat format = source.ImageFormat();
    if (format == ifRgb24 || PlainGreys(source)) {
        const int channels = format == ifRgb24 ? 3 : 1;
        ForRowBands(
            0, dest.Height(), [&](int j0, int j1) { SmoothRows(source, dest, turn, channels, j0, j1); }, progress);
        return;
    }
    const auto fill = uint32_t(dest.ColorConverter()->NearestIndex(Rgb(255, 255, 255)));
    WithBits(format, [&](auto bits) {
        ForRowBands(
            0, dest.Height(), [&](int j0, int j1) { NearestRows<bits()>(source, dest, turn, fill, j0, j1); },
            progress);
    });
}

void TStraightenTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (RanInPlace(source, dest))
        return;
    RequirePixels(source);
    BeginRun();
    Report(0, 0, 100);
    Measured = MeasureSkew(source, MaxDegrees);
    if (!Measured.Found || std::fabs(Measured.Degrees) < MinDegrees) {
        dest.Assign(&source);
    } else {
        const int last = source.Height() - 1;
        TurnKeepingSize(source, dest, -Measured.Degrees, [&](int j) { Report(j, 0, last); });
    }
    Report(100, 0, 100);
}
