#pragma once
// The default palettes of the palette formats, and what a palette holds.
#include "image/layout.h"

// The shared default palette of formats 0..4; raises for ifRgb24 and others.
const TMaxLogPalette &DefaultPalette(TImageFormat format);
void FillDefaultPalette16(TMaxLogPalette &palette);
void FillDefaultPalette256(TMaxLogPalette &palette);

// Whether the first `count` entries are all greys (red = green = blue), so
// that an index stands for a shade rather than a colour.
bool IsGreyPalette(const TMaxLogPalette &palette, int count);
