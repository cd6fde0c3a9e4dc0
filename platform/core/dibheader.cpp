/*
 * Writes a TBitmapInfoHeader field by field at fixed byte offsets, independent of the struct's
 * memory layout.
 */
#include "platform/core/dibheader.h"

#include "platform/core/littleendian.h"

void PutDibHeader(uint8_t *out, const TBitmapInfoHeader &h)
{
    PutLE32(out, h.biSize);
    // The cast keeps the bit pattern, so a negative height is written as its two's complement.
    PutLE32(out + 4, uint32_t(h.biWidth));
    PutLE32(out + 8, uint32_t(h.biHeight));
    PutLE16(out + 12, h.biPlanes);
    PutLE16(out + 14, h.biBitCount);
    PutLE32(out + 16, h.biCompression);
    PutLE32(out + 20, h.biSizeImage);
    PutLE32(out + 24, uint32_t(h.biXPelsPerMeter));
    PutLE32(out + 28, uint32_t(h.biYPelsPerMeter));
    PutLE32(out + 32, h.biClrUsed);
    PutLE32(out + 36, h.biClrImportant);
}
