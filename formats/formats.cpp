#include "formats/formats.h"

#include "formats/bitmapgraphic.h"
#include "formats/dcxgraphic.h"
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

void UnregisterFormats() { UnregisterGraphicClasses(); }
