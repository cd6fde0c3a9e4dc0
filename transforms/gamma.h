#pragma once
// TGammaTransform: passes every channel through a gamma curve; the result is
// always a true-colour image (a palette image too, even at gamma 1.0).
#include "transforms/transform.h"

#include <array>

class TGammaTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TGammaTransform";
    const char *ClassName() const override { return StaticClassName; }

    double GammaValue = 1.0;
    // Stores value clamped to 0.1..7.0.
    void SetGammaValue(double value);

    // T[i] = 255 * (i / 255) ^ (1 / GammaValue), rounded, T[0] = 0. Raises
    // EVantrelError when GammaValue is not a positive finite number.
    std::array<uint8_t, 256> Table() const;

    // Progress per row.
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;
};
