/*
 * Reads PCX images through GbmReadGraphic and takes their resolution from the header's dpi words;
 * registration ties both the PCX and PCC extensions to the class.
 */
#include "formats/pcxgraphic.h"

#include "formats/gbmglue.h"
#include "image/registry.h"

void TPcxGraphic::LoadImageFromStream(TStream &stream, int)
{
    std::unique_ptr<TMemoryStream> copy;
    TStream &in = StreamFromHere(stream, copy);
    // Horizontal and vertical dots per inch, kept as they are (also 0).
    uint8_t res[4] = {};
    // Header bytes 12 to 15 are two little-endian 16-bit dpi words, read before decoding.
    in.SetPosition(12);
    in.Read(res, sizeof res);
    in.SetPosition(0);
    GbmReadGraphic(in, *this, "File.pcx", "");
    // For example, bytes 0x2C 0x01 give 300 dpi.
    SetXDotsPerInch(uint16_t(res[0] | res[1] << 8));
    SetYDotsPerInch(uint16_t(res[2] | res[3] << 8));
}

void RegisterPcxGraphic()
{
    if (GraphicClassForFile("*.PCX"))
        return;
    RegisterGraphicClass("PCX", "ZSoft PC Paintbrush", GraphicClassOf<TPcxGraphic>());
    RegisterGraphicClass("PCC", "ZSoft PC Paintbrush", GraphicClassOf<TPcxGraphic>());
}
