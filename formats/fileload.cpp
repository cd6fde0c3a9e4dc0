/*
 * Opens image files through the graphic class registered for their extension, and falls back to
 * Qt's readers when no class is registered. Counting, loading and visiting each build a fresh
 * graphic from the registry and read from one file stream. A file without a class always counts as
 * one image. Visiting rewinds the stream to position 0 before each load, so the position left by
 * counting or by the previous image does not matter.
 */
#include "formats/fileload.h"

#include "image/registry.h"

#include <QImageReader>

int GraphicFileImageCount(const QString &fileName)
{
    // The stream is opened before the class check, so a file that cannot be opened raises even for
    // an extension without a class.
    TFileStream stream(fileName, TFileStream::fmOpenRead);
    if (!GraphicClassForFile(fileName))
        return 1;
    return GraphicStreamImageCount(fileName, stream);
}

int GraphicStreamImageCount(const QString &fileName, TStream &stream)
{
    return CreateGraphicForFile(fileName)->GetImageCount(stream);
}

std::unique_ptr<TDibGraphic> LoadGraphicStream(const QString &fileName, TStream &stream, int imageIndex)
{
    std::unique_ptr<TDibGraphic> graphic = CreateGraphicForFile(fileName);
    // Index 0 selects every image as frames; any other index selects that one image.
    if (imageIndex != 0)
        graphic->ImageIndex = imageIndex;
    else
        graphic->LoadAllImages = true;
    graphic->LoadFromStream(stream);
    return graphic;
}

std::unique_ptr<TDibGraphic> LoadGraphicFile(const QString &fileName, int imageIndex)
{
    TFileStream stream(fileName, TFileStream::fmOpenRead);
    if (GraphicClassForFile(fileName))
        return LoadGraphicStream(fileName, stream, imageIndex);
    // Only reached without a registered class; the stream opened above has already raised if the
    // file cannot be opened.
    QImageReader reader(fileName);
    const QImage picture = ReadWithinMemoryLimit(reader);
    if (picture.isNull())
        throw EInvalidGraphic(QStringLiteral("%1: %2").arg(fileName, reader.errorString()).toStdString());
    auto graphic = std::make_unique<TDibGraphic>();
    graphic->LoadFromBitmapHandle(picture);
    return graphic;
}

int VisitGraphicFileImages(const QString &fileName, const std::function<void(int, const TDibGraphic &)> &visit)
{
    // Without a class the visitor is called once, with index 1.
    if (!GraphicClassForFile(fileName)) {
        visit(1, *LoadGraphicFile(fileName, 1));
        return 1;
    }
    TFileStream stream(fileName, TFileStream::fmOpenRead);
    const std::unique_ptr<TDibGraphic> graphic = CreateGraphicForFile(fileName);
    const int count = graphic->GetImageCount(stream);
    for (int i = 1; i <= count; ++i) {
        // Each image is read from the stream's start.
        stream.SetPosition(0);
        graphic->ImageIndex = i;
        graphic->LoadFromStream(stream);
        visit(i, *graphic);
    }
    return count;
}
