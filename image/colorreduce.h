#pragma once
// MakeOptimalPalette: a palette of at most 256 colours chosen for an image.
//
//   TMaxLogPalette palette;
//   uint8_t reported = 255;
//   MakeOptimalPalette(image, palette, 16, reported, onProgress);
//
// Colours are counted on a 15-bit histogram (5 bits per component); those
// that occur more often than a threshold, which grows with the number of
// distinct colours, are the candidates. When there are more candidates than
// colours wanted, the choice starts with the candidate nearest to white and
// then repeatedly takes the candidate farthest, in the inverse-square sense,
// from all colours chosen so far. Every component of a chosen colour is a
// multiple of 8. Entries for which there is no candidate stay black. No
// dithering here: the format conversion maps pixels onto the palette.
#include "image/dibgraphic.h"
#include "image/progress.h"

#include <cstdint>

// 15-bit index of a packed colour: red >> 3, green >> 3 times 32, blue >> 3
// times 1024.
constexpr uint16_t Colour15(uint32_t rgb)
{
    return uint16_t(((rgb >> 19) & 0x1F) | (((rgb >> 11) & 0x1F) << 5) | (((rgb >> 3) & 0x1F) << 10));
}

// Fills palette with colorCount entries (above 256 taken as 256). Progress of
// the selection goes through ReportProgress with no sender, reportedPercent
// being the last percentage reported and receiving each new one.
void MakeOptimalPalette(const TDibGraphic &graphic, TMaxLogPalette &palette, uint16_t colorCount,
                        uint8_t &reportedPercent, const TTransformProgressEvent &onProgress);
