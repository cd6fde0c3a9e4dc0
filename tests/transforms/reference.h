#pragma once
// The transforms written the plain way: one pixel at a time through the
// image's own pixel operations, in the order the definitions give, with the
// same progress calls. The row-level versions in transforms/ must produce the
// very same images, palettes and progress.
#include "tests/support/allformats.h"
#include "tests/support/randomimage.h"
#include "tests/support/sameimage.h"
#include "transforms/transform.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace reference {

// Progress as a run reports it, recorded.
struct Progress {
    std::vector<int> seen;
    uint8_t previous = TImageTransform::kNoPercentYet;
    void Begin() { previous = TImageTransform::kNoPercentYet; }
    void Report(int64_t current, int64_t low, int64_t high)
    {
        previous = ReportProgress(nullptr, current, low, previous, high,
                                  [this](TImageTransform *, uint8_t p) { seen.push_back(p); });
    }
};

void FlipHorizontal(const TDibGraphic &source, TDibGraphic &dest, Progress &p);
void FlipVertical(const TDibGraphic &source, TDibGraphic &dest, Progress &p);
void Rotate(const TDibGraphic &source, TDibGraphic &dest, double degrees, uint32_t fill, Progress &p);
void Crop(const TDibGraphic &source, TDibGraphic &dest, int top, int left, int bottom, int right, Progress &p);
void Negative(TDibGraphic &graphic, Progress &p);
void Contrast(TDibGraphic &graphic, bool more, Progress &p);
void Brightness(TDibGraphic &graphic, double step, Progress &p);
void Gamma(const TDibGraphic &source, TDibGraphic &dest, double gamma, Progress &p);
void Gray(const TDibGraphic &source, TDibGraphic &dest, double wr, double wg, double wb, TImageFormat format,
          Progress &p);
void Convolve(const TDibGraphic &source, TDibGraphic &dest, const std::array<int8_t, 9> &kernel, int8_t divisor,
              Progress &p);

} // namespace reference
