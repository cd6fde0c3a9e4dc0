// Bitmaps that WMF and EMF records carry as packed DIBs.
#include "formats/metafile/embeddeddib.h"

#include "image/platformbitmap.h"
#include "platform/core/littleendian.h"

#include <cstdlib>

namespace metafile {

QImage DecodeDib(const uint8_t *header, size_t headerSize, const uint8_t *bits, size_t bitsSize)
{
    if (!header || headerSize < 12)
        return {};
    const uint32_t size = GetLE32(header);
    if (size < 12 || size > headerSize)
        return {};
    int64_t width, height;
    int bitCount;
    if (size == 12) {
        width = GetLE16(header + 4);
        height = GetLE16(header + 6);
        bitCount = GetLE16(header + 10);
    } else {
        if (size < 40)
            return {};
        width = int32_t(GetLE32(header + 4));
        height = int32_t(GetLE32(header + 8));
        bitCount = GetLE16(header + 14);
    }
    if (width <= 0 || height == 0 || width > kMaxBitmapSide || std::abs(height) > kMaxBitmapSide)
        return {};
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return {};
    // The header and colour table come from the record, the pixels from
    // where the record keeps them; our own reader defines every pixel the
    // record does not supply (run-length skips, data cut short).
    TMemoryStream packed;
    packed.WriteBuffer(header, int64_t(headerSize));
    if (bits && bitsSize)
        packed.WriteBuffer(bits, int64_t(bitsSize));
    packed.SetPosition(0);
    TDibGraphic dib;
    try {
        LoadPlatformDib(packed, dib, int64_t(headerSize));
    } catch (const Exception &) {
        return {};
    }
    QImage image;
    dib.AssignTo(image);
    return image;
}

} // namespace metafile
