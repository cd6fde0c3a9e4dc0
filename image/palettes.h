#pragma once
// The default palettes of the palette formats and the nearest-colour finder.
#include "image/layout.h"

// The shared default palette of formats 0..4; raises for ifRgb24 and others.
const TMaxLogPalette &DefaultPalette(TImageFormat format);
void FillDefaultPalette16(TMaxLogPalette &palette);
void FillDefaultPalette256(TMaxLogPalette &palette);

// Nearest-colour finder over a palette record (not copied: it must outlive the
// converter). Answers are cached in 1020 slots keyed by colour mod 1020.
class TRgbToPaletteConverter {
public:
    static constexpr int kCacheSlots = 1020;
    explicit TRgbToPaletteConverter(const TMaxLogPalette &palette);
    // Index of the nearest palette entry by squared distance; the lowest index
    // wins ties.
    int16_t NearestIndex(uint32_t rgb);
    uint32_t Hits() const { return hits_; }
    uint32_t Misses() const { return misses_; }

private:
    struct Slot {
        uint32_t colour;
        int16_t index;
    };
    const TMaxLogPalette &palette_;
    Slot cache_[kCacheSlots];
    uint32_t hits_ = 0;
    uint32_t misses_ = 0;
};
