#pragma once
// CCITT Group 4 (T.6) coding of 1-bit rows, done by libtiff in memory.
#include <cstdint>
#include <string>
#include <vector>

// Codes width x height pixels given as rows of ceil(width / 8) bytes, top row
// first, most significant bit leftmost. A 0 bit is coded as white (the
// background that Group 4 codes cheaply), a 1 bit as black. Returns the bare
// coded data as a PDF CCITTFaxDecode filter with K -1 reads it. Raises
// EPdfError when libtiff refuses.
std::string EncodeGroup4(const std::vector<uint8_t> &rows, int width, int height);
