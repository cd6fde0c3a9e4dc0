#pragma once
// The hue-saturation-lightness model of the tone transforms, and the pass that
// contrast and brightness share: every pixel's lightness goes through a curve
// while hue and saturation stay.
#include "image/dibgraphic.h"

#include <functional>

// H: fraction of the colour circle 0..1, -1 for greys (undefined); S, L: 0..1.
struct THsl {
    double H, S, L;
};

THsl RgbToHsl(uint32_t rgb);
// Channels outside 0..255 (only from S or L outside 0..1) are clamped.
uint32_t HslToRgb(double h, double s, double l);

// Replaces, in place, every pixel's colour c by HslToRgb(H, S, L') where
// (H, S, L) = RgbToHsl(c) and L' = curve(L) clamped to 0..1; palette images
// get the nearest entry of their unchanged palette. rowDone(y) is called for
// each row in order on the calling thread.
void MapLightness(TDibGraphic &graphic, const std::function<double(double)> &curve,
                  const std::function<void(int)> &rowDone);
