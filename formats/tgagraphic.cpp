/*
 * Reads Targa images through GbmReadGraphic and registers the class for the TGA, VST and AFI
 * extensions; both load methods do the same single read.
 */
#include "formats/tgagraphic.h"

#include "formats/gbmglue.h"
#include "image/registry.h"

void TTgaGraphic::LoadFromStream(TStream &stream)
{
    std::unique_ptr<TMemoryStream> copy;
    TStream &in = StreamFromHere(stream, copy);
    // Rewinds the stream that StreamFromHere returned, so the codec starts at the Targa header.
    in.SetPosition(0);
    GbmReadGraphic(in, *this, "File.tga", "");
}

void TTgaGraphic::LoadImageFromStream(TStream &stream, int) { LoadFromStream(stream); }

void RegisterTgaGraphic()
{
    if (GraphicClassForFile("*.TGA"))
        return;
    RegisterGraphicClass("TGA", "Truevision Targa", GraphicClassOf<TTgaGraphic>());
    RegisterGraphicClass("VST", "Truevision Vista", GraphicClassOf<TTgaGraphic>());
    RegisterGraphicClass("AFI", "Truevision Targa", GraphicClassOf<TTgaGraphic>());
}
