/*
 * Turns a page image into the bytes of a BMP file and back, using a TBitmapGraphic and a memory
 * stream instead of a file.
 */
#include "formats/pageimage.h"

#include "formats/bitmapgraphic.h"
#include "image/stream.h"

QByteArray PageImageBytes(const TDibGraphic &image)
{
    TBitmapGraphic bmp;
    bmp.Assign(&image);
    TMemoryStream stream;
    bmp.SaveToStream(stream);
    // Copies every byte the bitmap wrote, from the stream's memory start up to its size.
    return QByteArray(reinterpret_cast<const char *>(stream.Memory()), qsizetype(stream.Size()));
}

std::unique_ptr<TDibGraphic> PageImageFromBytes(const QByteArray &bytes)
{
    auto page = std::make_unique<TBitmapGraphic>();
    TMemoryStream stream(bytes);
    page->LoadFromStream(stream);
    return page;
}
