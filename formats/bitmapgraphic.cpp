#include "formats/bitmapgraphic.h"

#include "formats/gbmglue.h"
#include "image/platformbitmap.h"
#include "image/registry.h"
#include "platform/core/littleendian.h"

#include <memory>

void TBitmapGraphic::LoadImageFromStream(TStream &stream, int)
{
    // Offsets in a BMP count from its first byte: a stream that does not
    // start there is copied from its position into memory first. A stream at 0
    // is read in place, so a file is read in whole blocks without a copy.
    std::unique_ptr<TMemoryStream> copy;
    TStream *in = &StreamFromHere(stream, copy);

    // Horizontal and vertical pixels per metre of a Windows header; absent
    // bytes read as 0.
    uint8_t res[8] = {};
    in->SetPosition(38);
    in->Read(res, 8);
    in->SetPosition(0);
    const int32_t xppm = int32_t(GetLE32(res));
    const int32_t yppm = int32_t(GetLE32(res + 4));

    try {
        GbmReadGraphic(*in, *this, "File.bmp", "inv");
    } catch (...) {
        // The variants the frame refuses (newer headers, top-down rows, bit
        // fields, data cut short) through our own reader of platform bitmaps.
        LoadPlatformBitmap(*in, *this);
    }
    // Values that give no usable 16-bit figure (negative, or beyond 65535 dpi)
    // read as 0.
    SetXDotsPerInch(PelsPerMeterToDotsPerInch(xppm));
    SetYDotsPerInch(PelsPerMeterToDotsPerInch(yppm));
}

void TBitmapGraphic::SaveToStream(TStream &stream) { WriteBmp(*this, stream); }

void WriteBmp(const TDibGraphic &graphic, TStream &stream)
{
    if (graphic.Empty())
        throw EVantrelError("Cannot save an empty image");
    const TBitmapInfo &info = graphic.BitmapInfo();
    const TBitmapInfoHeader &h = info.bmiHeader;
    const uint32_t n = graphic.ImageFormat() == ifRgb24 ? 0 : graphic.LogPalette().palNumEntries;
    const uint32_t offset = 54 + 4 * n;
    const uint32_t size = h.biSizeImage;

    uint8_t fileHeader[14] = {'B', 'M'};
    PutLE32(fileHeader + 2, offset + size);
    PutLE32(fileHeader + 10, offset); // hotspot words 6 and 8 stay 0

    uint8_t dib[kDibHeaderSize];
    PutDibHeader(dib, h);

    stream.WriteBuffer(fileHeader, sizeof fileHeader);
    stream.WriteBuffer(dib, sizeof dib);
    if (n > 0)
        stream.WriteBuffer(info.bmiColors, 4 * int64_t(n)); // blue, green, red, 0
    stream.WriteBuffer(graphic.Bits(), size);
}

void RegisterBitmapGraphic()
{
    if (!GraphicClassForFile("*.BMP"))
        RegisterGraphicClass("BMP", "Bitmap file", GraphicClassOf<TBitmapGraphic>());
}
