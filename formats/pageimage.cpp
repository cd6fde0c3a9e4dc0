#include "formats/pageimage.h"

#include "formats/bitmapgraphic.h"
#include "image/stream.h"

QByteArray PageImageBytes(const TDibGraphic &image)
{
    TBitmapGraphic bmp;
    bmp.Assign(&image);
    TMemoryStream stream;
    bmp.SaveToStream(stream);
    return QByteArray(reinterpret_cast<const char *>(stream.Memory()), qsizetype(stream.Size()));
}

std::unique_ptr<TDibGraphic> PageImageFromBytes(const QByteArray &bytes)
{
    auto page = std::make_unique<TBitmapGraphic>();
    TByteViewStream stream(bytes); // read where they lie, not copied
    page->LoadFromStream(stream);
    return page;
}
