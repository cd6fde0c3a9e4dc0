#pragma once
// TConvolutionTransform: a 3 x 3 integer kernel over the red, green and blue
// channels; the result is always a true-colour image whose one-pixel border is
// the source's unchanged. Images narrower or lower than 3 pixels are copied.
// The four filters of the Image menu fix the kernel:
//
//   TSharpenTransform  -1 -2 -1 / -2 c -2 / -1 -2 -1   c, divisor from Strength
//   TSmoothTransform    1  2  1 /  2 c  2 /  1  2  1   c, divisor from Strength
//   TEdgeTransform      1  1  1 /  1 -8 1 /  1  1  1
//   TEmbossTransform   -1 -1  0 / -1  1 1 /  0  1  1
#include "transforms/transform.h"

#include <array>

class TConvolutionTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TConvolutionTransform";
    const char *ClassName() const override { return StaticClassName; }

    // Top-left, top, top-right, left, centre, right, bottom-left, bottom,
    // bottom-right.
    std::array<int8_t, 9> Kernel{0, 0, 0, 0, 1, 0, 0, 0, 0};
    // The weighted sum is divided by it (truncating); 0 is replaced by 1 (and
    // kept) when a run starts. Each result channel is clamped to 0..255, so a
    // negative divisor gives 0 rather than a value a byte cannot hold.
    int8_t KernelDivisor = 1;

    // Progress per row.
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;
};

class TSharpenTransform : public TConvolutionTransform {
public:
    static constexpr const char *StaticClassName = "TSharpenTransform";
    const char *ClassName() const override { return StaticClassName; }
    TSharpenTransform();

    // 0..100 (larger values count as 100, which keeps the divisor positive).
    uint8_t Strength = 10;
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;
};

class TSmoothTransform : public TConvolutionTransform {
public:
    static constexpr const char *StaticClassName = "TSmoothTransform";
    const char *ClassName() const override { return StaticClassName; }
    TSmoothTransform();

    // 0..100 (larger values count as 100).
    uint8_t Strength = 20;
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;
};

class TEdgeTransform : public TConvolutionTransform {
public:
    static constexpr const char *StaticClassName = "TEdgeTransform";
    const char *ClassName() const override { return StaticClassName; }
    TEdgeTransform();
};

class TEmbossTransform : public TConvolutionTransform {
public:
    static constexpr const char *StaticClassName = "TEmbossTransform";
    const char *ClassName() const override { return StaticClassName; }
    TEmbossTransform();
};
