#include "transforms/convolution.h"

#include "transforms/rows.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

using namespace transforms_rows;

namespace {

// sum div divisor clamped to 0..255, for any sum, without a division: the sum
// is clamped to 0..255 * divisor, a number of 15 bits, and divided by a
// multiplication and a shift (m = ceil(2^p / divisor) with p = 15 + the bits
// of the divisor gives the exact quotient of every 15-bit number). Plain
// arithmetic, so the row loop runs on several channels at a time.
class Quotients {
public:
    explicit Quotients(int divisor)
    {
        // A negative divisor makes every quotient of a sum >= 0 zero or less.
        if (divisor <= 0)
            return;
        limit_ = 255 * divisor;
        shift_ = 15 + std::bit_width(unsigned(divisor - 1));
        multiplier_ = uint32_t(((uint64_t(1) << shift_) + unsigned(divisor) - 1) / unsigned(divisor));
    }
    uint8_t operator()(int sum) const
    {
        return uint8_t((uint32_t(std::clamp(sum, 0, limit_)) * multiplier_) >> shift_);
    }

private:
    int limit_ = 0;
    int shift_ = 0;
    uint32_t multiplier_ = 0;
};

// One result row: rows above, at and below as blue-green-red bytes. Built
// for the wider vector units too where the processor has them: whole-number
// arithmetic, the same bytes either way.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
void ConvolveRow(const uint8_t *up, const uint8_t *mid, const uint8_t *down, uint8_t *out, int width,
                 const std::array<int, 9> &k, const Quotients &quotient)
{
    // The first and last pixel are the border, copied as they are.
    std::memcpy(out, mid, 3);
    std::memcpy(out + 3 * ptrdiff_t(width - 1), mid + 3 * ptrdiff_t(width - 1), 3);
    const int last = 3 * (width - 1);
    for (int i = 3; i < last; ++i)
        out[i] = quotient(k[0] * up[i - 3] + k[1] * up[i] + k[2] * up[i + 3] + k[3] * mid[i - 3] + k[4] * mid[i]
                          + k[5] * mid[i + 3] + k[6] * down[i - 3] + k[7] * down[i] + k[8] * down[i + 3]);
}

// a := Round((100 - Strength) / 4), halves to even; Strength above 100 would
// make the divisor of sharpen (a + 3) or smooth (a + 27) zero or negative.
int StrengthStep(uint8_t strength) { return int(std::nearbyint((100 - std::min<int>(strength, 100)) / 4.0)); }

} // namespace

void TConvolutionTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (RanInPlace(source, dest))
        return;
    RequirePixels(source);
    const int width = source.Width();
    const int height = source.Height();
    if (width < 3 || height < 3) {
        dest.Assign(&source);
        return;
    }
    dest.NewImage(width, height, ifRgb24, nullptr, source.XDotsPerInch(), source.YDotsPerInch());
    BeginRun();
    Report(0, 0, 100);
    if (KernelDivisor == 0)
        KernelDivisor = 1;
    std::array<int, 9> k{};
    std::copy(Kernel.begin(), Kernel.end(), k.begin());
    const Quotients quotient(KernelDivisor);
    const BgrRowReader reader(source);
    // Border rows as they are.
    reader.Read(0, dest.ScanLine(0));
    reader.Read(height - 1, dest.ScanLine(height - 1));
    // Source rows as true colour, so palette images cost one look-up per pixel.
    const bool direct = source.ImageFormat() == ifRgb24;
    std::vector<uint8_t> converted;
    if (!direct) {
        converted.resize(size_t(height) * 3 * size_t(width));
        for (int y = 0; y < height; ++y)
            reader.Read(y, converted.data() + size_t(y) * 3 * size_t(width));
    }
    auto row = [&](int y) -> const uint8_t * {
        return direct ? source.ScanLine(y) : converted.data() + size_t(y) * 3 * size_t(width);
    };
    ForRowBands(
        1, height - 1,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                ConvolveRow(row(y - 1), row(y), row(y + 1), dest.ScanLine(y), width, k, quotient);
        },
        [&](int y) { Report(y, 0, height - 1); });
    Report(100, 0, 100);
}

TSharpenTransform::TSharpenTransform() { Kernel = {-1, -2, -1, -2, 0, -2, -1, -2, -1}; }

void TSharpenTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (RanInPlace(source, dest))
        return;
    const int a = StrengthStep(Strength);
    Kernel[4] = int8_t(a + 15);
    KernelDivisor = int8_t(a + 3);
    TConvolutionTransform::ApplyOnDest(source, dest);
}

TSmoothTransform::TSmoothTransform() { Kernel = {1, 2, 1, 2, 0, 2, 1, 2, 1}; }

void TSmoothTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (RanInPlace(source, dest))
        return;
    const int a = StrengthStep(Strength);
    Kernel[4] = int8_t(a + 15);
    KernelDivisor = int8_t(a + 27);
    TConvolutionTransform::ApplyOnDest(source, dest);
}

TEdgeTransform::TEdgeTransform() { Kernel = {1, 1, 1, 1, -8, 1, 1, 1, 1}; }

TEmbossTransform::TEmbossTransform() { Kernel = {-1, -1, 0, -1, 1, 1, 0, 1, 1}; }
