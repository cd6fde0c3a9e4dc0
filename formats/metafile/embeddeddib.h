#pragma once
// Bitmaps that WMF and EMF records carry as packed DIBs.
#include <QImage>

#include <cstddef>
#include <cstdint>

namespace metafile {

// Largest width or height of an embedded bitmap.
constexpr int kMaxBitmapSide = 16384;

// A QImage from a packed DIB (header and colour table, then pixels) inside a
// record, bounded by it. Null on anything malformed.
QImage DecodeDib(const uint8_t *header, size_t headerSize, const uint8_t *bits, size_t bitsSize);

} // namespace metafile
