#pragma once
// TPcxGraphic: ZSoft PC Paintbrush files (1, 4, 8 and 24 bits per pixel).
//
//   TPcxGraphic pcx;
//   pcx.LoadFromFile("scan.pcx");   // resolution from the header's dpi words
//
// Reading goes through the codec frame; failures raise EGbmError with the
// frame's fixed messages.
#include "image/dibgraphic.h"

class TPcxGraphic : public TDibGraphic {
    BORVANE_GRAPHIC_CLASS(TPcxGraphic)
public:
    // Reads the PCX at the stream's position; imageIndex is not used.
    void LoadImageFromStream(TStream &stream, int imageIndex) override;
};

// Registers TPcxGraphic for "PCX" and "PCC" ("ZSoft PC Paintbrush") unless a
// class is already registered for "PCX", so calling it again adds nothing.
void RegisterPcxGraphic();
