#include "transforms/rotate.h"

#include "transforms/rows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

using namespace transforms_rows;

double RoundTo3(double degrees)
{
    // Wide enough for the largest double written out in full.
    char text[400];
    std::snprintf(text, sizeof text, "%.3f", degrees);
    return std::strtod(text, nullptr);
}

int WholeDegrees(double degrees)
{
    const double a3 = RoundTo3(degrees);
    const double n = std::nearbyint(degrees);
    if (!(std::fabs(n - a3) < 0.005))
        return -1;
    // fmod keeps the sign of the dividend, as the remainder of integers does.
    double k = std::fmod(n + 360.0, 360.0);
    while (k < 0)
        k = std::fmod(k + 360.0, 360.0);
    return int(k);
}

namespace {

// Hacker's Delight transpose of an 8 x 8 bit block: byte r (most significant
// first) is row r, bit 7 of a byte is column 0.
uint64_t Transpose8(uint64_t x)
{
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
    x = x ^ t ^ (t << 28);
    return x;
}

// dest (i, j) := source (column(j), sourceRows[i]) for the result rows
// jBegin..jEnd-1, where dest has sourceRows.size() columns and source-width
// rows. Result rows are written by one call only, so two calls on separate
// ranges may run at once.
template <int Bits>
void Transpose(const TDibGraphic &source, TDibGraphic &dest, const std::vector<const uint8_t *> &rows, bool clockwise,
               int jBegin, int jEnd)
{
    const int width = source.Width();
    const int height = source.Height();
    constexpr int kTile = 64;
    for (int j0 = jBegin; j0 < jEnd; j0 += kTile) {
        const int j1 = std::min(jEnd, j0 + kTile);
        for (int i0 = 0; i0 < height; i0 += kTile) {
            const int i1 = std::min(height, i0 + kTile);
            for (int j = j0; j < j1; ++j) {
                uint8_t *d = dest.ScanLine(j);
                const int column = clockwise ? j : width - 1 - j;
                for (int i = i0; i < i1; ++i)
                    Px<Bits>::Set(d, i, Px<Bits>::Get(rows[size_t(i)], column));
            }
        }
    }
}

template <>
void Transpose<24>(const TDibGraphic &source, TDibGraphic &dest, const std::vector<const uint8_t *> &rows,
                   bool clockwise, int jBegin, int jEnd)
{
    const int width = source.Width();
    const int height = source.Height();
    constexpr int kTile = 32;
    for (int j0 = jBegin; j0 < jEnd; j0 += kTile) {
        const int j1 = std::min(jEnd, j0 + kTile);
        for (int i0 = 0; i0 < height; i0 += kTile) {
            const int i1 = std::min(height, i0 + kTile);
            for (int j = j0; j < j1; ++j) {
                // Words, but bytes from a source row's last column and into a
                // result row's last pixel.
                uint8_t *d = dest.ScanLine(j) + 3 * ptrdiff_t(i0);
                const int column = clockwise ? j : width - 1 - j;
                const ptrdiff_t offset = 3 * ptrdiff_t(column);
                const int words = column == width - 1 ? i0 : std::min(i1, height - 1);
                int i = i0;
                for (; i < words; ++i, d += 3)
                    MovePixelWord(d, rows[size_t(i)] + offset);
                for (; i < i1; ++i, d += 3)
                    MovePixelBytes(d, rows[size_t(i)] + offset);
            }
        }
    }
}

template <>
void Transpose<1>(const TDibGraphic &source, TDibGraphic &dest, const std::vector<const uint8_t *> &rows,
                  bool clockwise, int jBegin, int jEnd)
{
    const int width = source.Width();
    const int height = source.Height();
    std::vector<uint8_t *> out(8);
    // Blocks of 8 source columns (one source byte) by 8 result columns (one
    // result byte): source column 8k + t becomes result row 8k + t turning
    // clockwise, W - 1 - 8k - t the other way. The range is one of source
    // columns, starting on a whole source byte.
    for (int k = jBegin / 8; 8 * k < jEnd; ++k) {
        for (int t = 0; t < 8; ++t) {
            const int column = 8 * k + t;
            out[size_t(t)] = column < width ? dest.ScanLine(clockwise ? column : width - 1 - column) : nullptr;
        }
        for (int i0 = 0; i0 < height; i0 += 8) {
            uint64_t block = 0;
            for (int r = 0; r < 8 && i0 + r < height; ++r)
                block |= uint64_t(rows[size_t(i0 + r)][k]) << (56 - 8 * r);
            block = Transpose8(block);
            // Bits of result columns past the height stay clear: those block
            // rows were 0.
            for (int t = 0; t < 8; ++t)
                if (out[size_t(t)])
                    out[size_t(t)][i0 >> 3] = uint8_t(block >> (56 - 8 * t));
        }
    }
}

template <int Bits>
void RotateRows(const TDibGraphic &source, TDibGraphic &dest, int j0, int j1, const std::vector<double> &dxc,
                const std::vector<double> &dxs, double s, double c, int cx, int cy, int cyDest, uint32_t fill)
{
    const int width = source.Width();
    const int height = source.Height();
    const int destWidth = dest.Width();
    for (int j = j0; j < j1; ++j) {
        uint8_t *d = dest.ScanLine(j);
        const double dy = j - cyDest;
        const double dys = dy * s;
        const double dyc = dy * c;
        for (int i = 0; i < destWidth; ++i) {
            auto sx = int64_t(RoundHalfEven(dxc[size_t(i)] - dys + cx));
            auto sy = int64_t(RoundHalfEven(dxs[size_t(i)] + dyc + cy));
            if (sx == width)
                sx = width - 1;
            if (sy == height)
                sy = height - 1;
            if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                Px<Bits>::Set(d, i, fill);
            else
                Px<Bits>::Set(d, i, Px<Bits>::Get(source.ScanLine(int(sy)), int(sx)));
        }
    }
}

} // namespace

void TRotateTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (RanInPlace(source, dest))
        return;
    RequirePixels(source);
    if (!std::isfinite(Degrees))
        throw EVantrelError("Rotation angle must be a finite number");
    BeginRun();
    Report(0, 0, 100);
    switch (WholeDegrees(Degrees)) {
    case 0: dest.Assign(&source); break;
    case 90: Rotate90(source, dest); break;
    case 180: Rotate180(source, dest); break;
    case 270: Rotate270(source, dest); break;
    default: RotateArbitrary(source, dest); break;
    }
    Report(100, 0, 100);
}

void TRotateTransform::QuarterTurn(const TDibGraphic &source, TDibGraphic &dest, bool clockwise)
{
    const int width = source.Width();
    const int height = source.Height();
    NewImageLike(source, dest, height, width);
    // Result column i comes from source row H-1-i (clockwise) or row i.
    std::vector<const uint8_t *> rows(static_cast<size_t>(height));
    for (int i = 0; i < height; ++i)
        rows[size_t(i)] = source.ScanLine(clockwise ? height - 1 - i : i);
    // The result rows in bands that two threads share; a 1-bit band is cut
    // on whole source bytes, since eight result rows come from each.
    const bool oneBit = source.ImageFormat() == ifBlackWhite;
    WithBits(source.ImageFormat(), [&](auto bits) {
        if (oneBit) {
            Transpose<bits()>(source, dest, rows, clockwise, 0, width);
            return;
        }
        ForRowBands(
            0, width, [&](int j0, int j1) { Transpose<bits()>(source, dest, rows, clockwise, j0, j1); }, [](int) {});
    });
    for (int y = 0; y < height; ++y)
        Report(y, 0, height - 1);
}

void TRotateTransform::Rotate90(const TDibGraphic &source, TDibGraphic &dest) { QuarterTurn(source, dest, true); }

void TRotateTransform::Rotate270(const TDibGraphic &source, TDibGraphic &dest) { QuarterTurn(source, dest, false); }

void TRotateTransform::Rotate180(const TDibGraphic &source, TDibGraphic &dest)
{
    const int width = source.Width();
    const int height = source.Height();
    NewImageLike(source, dest, width, height);
    const int bits = ImageFormatBitCount(source.ImageFormat());
    ForRowBands(
        0, height,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                ReverseRow(dest.ScanLine(height - 1 - y), source.ScanLine(y), width, bits);
        },
        [&](int y) { Report(y, 0, height - 1); });
}

void TRotateTransform::RotateArbitrary(const TDibGraphic &source, TDibGraphic &dest)
{
    const int width = source.Width();
    const int height = source.Height();
    const double theta = Degrees * std::numbers::pi / 180;
    double s = std::sin(theta);
    double c = std::cos(theta);
    const int cx = width / 2;
    const int cy = height / 2;

    // The size that holds the four turned corner pixels.
    int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    const int corners[4][2] = {{0, 0}, {0, height - 1}, {width - 1, height - 1}, {width - 1, 0}};
    for (const auto &p : corners) {
        const double dx = p[0] - cx;
        const double dy = p[1] - cy;
        const auto x = int64_t(std::nearbyint(dx * c - dy * s + cx));
        const auto y = int64_t(std::nearbyint(dx * s + dy * c + cy));
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const int64_t destWidth = maxX - minX + 1;
    const int64_t destHeight = maxY - minY + 1;
    // The image's own refusal of a size it cannot hold, before any allocation.
    if (destWidth > INT_MAX || destHeight > INT_MAX)
        throw EVantrelError("CreateDibSection failed");
    NewImageLike(source, dest, int(destWidth), int(destHeight));

    const int cxDest = int(destWidth / 2);
    const int cyDest = int(destHeight / 2);
    s = std::sin(-theta);
    c = std::cos(-theta);
    // dx * c and dx * s depend on the column only: the same products for every row.
    std::vector<double> dxc(static_cast<size_t>(destWidth)), dxs(static_cast<size_t>(destWidth));
    for (int i = 0; i < int(destWidth); ++i) {
        const double dx = i - cxDest;
        dxc[size_t(i)] = dx * c;
        dxs[size_t(i)] = dx * s;
    }
    uint32_t fill = FillColor;
    if (dest.ImageFormat() != ifRgb24)
        fill = uint32_t(dest.ColorConverter()->NearestIndex(FillColor));
    WithBits(source.ImageFormat(), [&](auto bits) {
        ForRowBands(
            0, int(destHeight),
            [&](int j0, int j1) { RotateRows<bits()>(source, dest, j0, j1, dxc, dxs, s, c, cx, cy, cyDest, fill); },
            [&](int j) { Report(j, 0, destHeight - 1); });
    });
}
