#include "formats/formats.h"

#include "formats/bitmapgraphic.h"
#include "formats/jpeg/jpeggraphic.h"
#include "formats/png/pnggraphic.h"
#include "formats/tiff/tiffgraphic.h"
#include "image/registry.h"

void RegisterStartupFormats()
{
    // TIFF, JPEG, PCX, DCX, Targa and PNG register here, in that order.
    RegisterTiffGraphic();
    RegisterJpegGraphic();
    RegisterPngGraphic();
    RegisterBitmapGraphic();
}

void UnregisterFormats() { UnregisterGraphicClasses(); }
