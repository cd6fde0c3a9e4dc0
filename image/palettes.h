#pragma once
// The default palettes of the palette formats.
#include "image/layout.h"

// The shared default palette of formats 0..4; raises for ifRgb24 and others.
const TMaxLogPalette &DefaultPalette(TImageFormat format);
void FillDefaultPalette16(TMaxLogPalette &palette);
void FillDefaultPalette256(TMaxLogPalette &palette);
