#include "transforms/convolution.h"

#include "transforms/rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace transforms_rows;

namespace {

// sum div divisor clamped to 0..255, for any sum: a table over the sums that
// give 0..254, since a division per channel costs more than the nine products.
class Quotients {
public:
    explicit Quotients(int divisor) : divisor_(divisor)
    {
        if (divisor > 0) {
            table_.resize(size_t(255) * size_t(divisor));
            for (size_t sum = 0; sum < table_.size(); ++sum)
                table_[sum] = uint8_t(int(sum) / divisor);
        }
    }
    uint8_t operator()(int sum) const
    {
        // A negative divisor makes every quotient of a sum >= 0 zero or less.
        if (sum < 0 || divisor_ < 0)
            return 0;
        return size_t(sum) < table_.size() ? table_[size_t(sum)] : 255;
    }

private:
    int divisor_;
    std::vector<uint8_t> table_;
};

// One result row: rows above, at and below as blue-green-red bytes. The sums
// go through sums (3 * width ints) first: that loop has no look-ups, so the
// compiler can do several channels at a time.
void ConvolveRow(const uint8_t *up, const uint8_t *mid, const uint8_t *down, uint8_t *out, int width,
                 const std::array<int, 9> &k, const Quotients &quotient, int *sums)
{
    // The first and last pixel are the border, copied as they are.
    std::memcpy(out, mid, 3);
    std::memcpy(out + 3 * ptrdiff_t(width - 1), mid + 3 * ptrdiff_t(width - 1), 3);
    const int last = 3 * (width - 1);
    for (int i = 3; i < last; ++i)
        sums[i] = k[0] * up[i - 3] + k[1] * up[i] + k[2] * up[i + 3] + k[3] * mid[i - 3] + k[4] * mid[i] +
                  k[5] * mid[i + 3] + k[6] * down[i - 3] + k[7] * down[i] + k[8] * down[i + 3];
    for (int i = 3; i < last; ++i)
        out[i] = quotient(sums[i]);
}

// a := Round((100 - Strength) / 4), halves to even; Strength above 100 would
// make the divisor of sharpen (a + 3) or smooth (a + 27) zero or negative.
int StrengthStep(uint8_t strength)
{
    return int(std::nearbyint((100 - std::min<int>(strength, 100)) / 4.0));
}

} // namespace

void TConvolutionTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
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
            std::vector<int> sums(size_t(width) * 3);
            for (int y = y0; y < y1; ++y)
                ConvolveRow(row(y - 1), row(y), row(y + 1), dest.ScanLine(y), width, k, quotient, sums.data());
        },
        [&](int y) { Report(y, 0, height - 1); });
    Report(100, 0, 100);
}

TSharpenTransform::TSharpenTransform() { Kernel = {-1, -2, -1, -2, 0, -2, -1, -2, -1}; }

void TSharpenTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    const int a = StrengthStep(Strength);
    Kernel[4] = int8_t(a + 15);
    KernelDivisor = int8_t(a + 3);
    TConvolutionTransform::ApplyOnDest(source, dest);
}

TSmoothTransform::TSmoothTransform() { Kernel = {1, 2, 1, 2, 0, 2, 1, 2, 1}; }

void TSmoothTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    const int a = StrengthStep(Strength);
    Kernel[4] = int8_t(a + 15);
    KernelDivisor = int8_t(a + 27);
    TConvolutionTransform::ApplyOnDest(source, dest);
}

TEdgeTransform::TEdgeTransform() { Kernel = {1, 1, 1, 1, -8, 1, 1, 1, 1}; }

TEmbossTransform::TEmbossTransform() { Kernel = {-1, -1, 0, -1, 1, 1, 0, 1, 1}; }
