#pragma once
// Baseline JPEG coding of grey or RGB rows by libjpeg, in memory.
#include <cstdint>
#include <string>
#include <vector>

// Codes width x height pixels of `components` bytes each (1 grey, 3 red,
// green, blue), rows packed and top row first, at quality 1..100. Returns a
// whole JFIF stream, as a PDF DCTDecode filter reads it. Raises EPdfError with
// libjpeg's message when it fails.
std::string EncodeJpeg(const std::vector<uint8_t> &rows, int width, int height, int components, int quality);
