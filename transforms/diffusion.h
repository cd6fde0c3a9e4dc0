#pragma once
// DiffuseOntoPalette: an image mapped onto the palette of a 1-, 4- or 8-bit
// image by error diffusion, the pixel work of TImageFormatTransform.
//
//   dest.NewImage(source.Width(), source.Height(), ifColor256, &palette, ...);
//   DiffuseOntoPalette(source, dest, [&](int y) { progress(y); });
//
// A Floyd-Steinberg variant, rows from the top, each from its left: the
// colour of a pixel (red, green and blue each) is its own plus what earlier
// pixels left to it, clamped to 0..255 after every addition; it becomes its
// nearest palette entry (squared distance, the lowest index on ties, what
// SetPixelRgb stores), and its error, colour minus entry, goes 7/16 to the
// next pixel of the row and 3/16, 5/16 and 1/16 to the pixels below left,
// below and below right, each share rounded towards zero. The first and the
// last pixel of a row pass on nothing.
//
// The result is that definition's, pixel for pixel; the rows are only worked
// in an order that lets a processor overlap them.
#include "image/dibgraphic.h"

#include <functional>

// dest has source's size and a palette format (1, 4 or 8 bits); every pixel
// of dest is written. rowStarted(y) is called for every row, in order, before
// the row's pixels are written.
void DiffuseOntoPalette(const TDibGraphic &source, TDibGraphic &dest, const std::function<void(int)> &rowStarted);
