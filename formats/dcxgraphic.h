#pragma once
// TDcxGraphic: DCX files, a table of page offsets followed by PCX pages.
//
//   TDcxGraphic dcx;
//   TFileStream f("fax.dcx", TFileStream::fmOpenRead);
//   int pages = dcx.GetImageCount(f);
//   f.SetPosition(0);
//   dcx.LoadImageFromStream(f, 2);   // page 2, 1-based
//
// Offsets count from the position the stream had when the DCX was handed over
// (the file's start). Every fault of the table raises EDcxError "The DCX file
// header is not valid"; faults of a page raise what TPcxGraphic raises.
#include "formats/pcxgraphic.h"

class EDcxError : public Exception {
public:
    using Exception::Exception;
};

class TDcxGraphic : public TPcxGraphic {
    BORVANE_GRAPHIC_CLASS(TDcxGraphic)
public:
    // Number of pages: the non-zero offsets before the first 0.
    int GetImageCount(TStream &stream) override;
    // Reads page imageIndex, which runs from its offset to the next page's
    // offset, or to the end of the stream for the last page.
    void LoadImageFromStream(TStream &stream, int imageIndex) override;
};

// Registers TDcxGraphic for "DCX" ("DCX file") once, however often called.
void RegisterDcxGraphic();
