#pragma once
// Borvane's own reader for the bitmaps the codec frame does not take: the BMP
// variants of newer programs (V4 and V5 headers and other header sizes,
// top-down rows, 16- and 32-bit pixels with any bit fields, run lengths in
// those layouts, data cut short) and the packed DIBs a scanner hands over that
// are compressed or deeper than 24 bits.
//
// The result follows the conversion of a platform bitmap: 1 bit becomes
// ifBlackWhite with the file's two colours in the file's order, 4 bits
// ifColor16, 8 bits ifColor256 (never a grey format), 16, 24 and 32 bits
// ifRgb24. A bit field whose largest value is m is scaled to 0..255 as
// round(v * 255 / m), so a 5-bit 31 reads as 255. Palette images take the
// file's colour table (its colours-used count of entries, or 2^bits when it
// says 0). Every pixel is defined: what the file does not supply (rows past a
// cut-short end, pixels a run-length delta or early end of line skips) is zero,
// as the frame's run-length decoders leave it.
//
// Resolution is left at the screen's; callers set it from the header.
// Structural faults raise EInvalidGraphic "Bitmap image is not valid"; other
// bit depths EVantrelError "Unsupported bit count"; JPEG, PNG and unknown
// compressions EVantrelError "Unsupported compression". A failure before the
// pixels are allocated leaves the previous image in place.
#include "image/dibgraphic.h"
#include "image/stream.h"

// BMP file data from the stream's start (a "BA" array is read as its first
// bitmap).
void LoadPlatformBitmap(TStream &stream, TDibGraphic &graphic);

// A packed DIB (header, bit-field masks and colour table, pixels) from the
// stream's start; its pixels start at pixelOffset, or right after the colour
// table when pixelOffset is 0.
void LoadPlatformDib(TStream &stream, TDibGraphic &graphic, int64_t pixelOffset = 0);
