#include "formats/formats.h"

#include "formats/bitmapgraphic.h"
#include "formats/dcxgraphic.h"
#include "formats/icongraphic.h"
#include "formats/jpeg/jpeggraphic.h"
#include "formats/metafile/metafilegraphic.h"
#include "formats/pcxgraphic.h"
#include "formats/png/pnggraphic.h"
#include "formats/tgagraphic.h"
#include "formats/tiff/tiffgraphic.h"
#include "image/registry.h"

#include <algorithm>
#include <iterator>

void RegisterStartupFormats()
{
    // TIFF, JPEG, PCX, DCX, Targa and PNG register here, in that order.
    RegisterTiffGraphic();
    RegisterJpegGraphic();
    RegisterPcxGraphic();
    RegisterDcxGraphic();
    RegisterTgaGraphic();
    RegisterPngGraphic();
    RegisterBitmapGraphic();
}

void RegisterViewerFormats()
{
    // Each of these tests for its extension before it registers.
    RegisterBitmapGraphic();
    RegisterIconGraphic();
    RegisterMetaFileGraphic();
}

void RegisterAllFormats()
{
    RegisterStartupFormats();
    RegisterViewerFormats();
}

void UnregisterFormats() { UnregisterGraphicClasses(); }

bool GraphicClassNeedsGuiApplication(TGraphicClass graphicClass)
{
    // TIFF's, PNG's and JPEG's libraries and the codec frame need nothing of Qt.
    const TGraphicClass codecs[] = {GraphicClassOf<TBitmapGraphic>(), GraphicClassOf<TPcxGraphic>(),
                                    GraphicClassOf<TDcxGraphic>(),    GraphicClassOf<TTgaGraphic>(),
                                    GraphicClassOf<TTiffGraphic>(),   GraphicClassOf<TPngGraphic>(),
                                    GraphicClassOf<TJpegGraphic>()};
    return std::find(std::begin(codecs), std::end(codecs), graphicClass) == std::end(codecs);
}
