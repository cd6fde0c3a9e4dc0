#pragma once
// The six pixel formats, for tests that go through every one of them.
#include "image/layout.h"

inline constexpr TImageFormat kAllFormats[] = {ifBlackWhite, ifGray16, ifGray256, ifColor16, ifColor256, ifRgb24};
