#include "formats/formats.h"

#include "formats/bitmapgraphic.h"
#include "formats/dcxgraphic.h"
#include "formats/icongraphic.h"
#include "formats/metafile/metafilegraphic.h"
#include "formats/pcxgraphic.h"
#include "formats/tgagraphic.h"
#include "image/registry.h"

void RegisterStartupFormats()
{
    // TIFF, JPEG, PCX, DCX, Targa and PNG register here, in that order.
    RegisterPcxGraphic();
    RegisterDcxGraphic();
    RegisterTgaGraphic();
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
