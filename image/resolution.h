#pragma once
// Resolution: dots per inch against the pixels per metre of DIB headers, and
// the screen's own.
#include <cstdint>

constexpr double kInchesPerMetre = 39.370078740157480317;

// Pixels per metre from dots per inch and back, rounded half to even.
int32_t DotsPerInchToPelsPerMeter(uint16_t dpi);
uint16_t PelsPerMeterToDotsPerInch(int32_t pelsPerMeter);
// The screen's logical pixels per inch (96 without a screen).
int ScreenLogicalDpiX();
int ScreenLogicalDpiY();
