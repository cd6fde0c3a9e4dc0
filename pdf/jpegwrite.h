#pragma once
// Baseline JPEG coding of grey or colour rows by libjpeg, in memory.
#include <cstdint>
#include <functional>
#include <string>

// How the bytes of a pixel are laid out: one grey byte, or three colour bytes
// red first (RGB) or blue first (BGR, as a page holds them).
enum class TJpegPixels { Grey, Rgb, Bgr };

// Codes width x height pixels at quality 1..100; row(y) gives the first byte
// of row y (top row 0), asked for once per row in order. Returns a whole JFIF
// stream, as a PDF DCTDecode filter reads it. Raises EPdfError with libjpeg's
// message when it fails.
std::string EncodeJpeg(int width, int height, TJpegPixels pixels, int quality,
                       const std::function<const uint8_t *(int y)> &row);
