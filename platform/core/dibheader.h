#pragma once
// The 40-byte header of a device-independent bitmap as Windows lays it out in
// BMP files, packed DIBs and metafile records, and the size of its rows.
// Shared by the image model and the scanner's data source, which hands its
// pages over as packed DIBs.
#include <cstddef>
#include <cstdint>

// Natural alignment already gives the Windows layout (checked below).
struct TBitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(TBitmapInfoHeader) == 40);

constexpr size_t kDibHeaderSize = 40;

// Row size in bytes, padded to 4: ((width * bits + 31) / 32) * 4. Wide
// enough for any width and depth a header can state, so readers check a
// header's rows against the stream before anything is allocated.
constexpr int64_t DibRowBytes(int64_t width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

// Writes the header's fields into out[0..40) little-endian, whatever the
// machine's own byte order.
void PutDibHeader(uint8_t *out, const TBitmapInfoHeader &header);
