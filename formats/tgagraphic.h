#pragma once
// TTgaGraphic: Truevision Targa files (colour-mapped, true-colour and grey,
// uncompressed or run-length coded). 8-bit images read as ifColor256, all
// others as ifRgb24. Targa files hold no resolution: the image takes the
// screen's.
//
//   TTgaGraphic tga;
//   tga.LoadFromFile("photo.tga");
#include "image/dibgraphic.h"

class TTgaGraphic : public TDibGraphic {
    BORVANE_GRAPHIC_CLASS(TTgaGraphic)
public:
    // Replaces the image by the Targa at the stream's position. A Targa holds
    // one image, so the image index and LoadAllImages play no part.
    void LoadFromStream(TStream &stream) override;
    // The same read, for callers that go by image number (imageIndex unused).
    void LoadImageFromStream(TStream &stream, int imageIndex) override;
};

// Registers TTgaGraphic for "TGA" and "AFI" ("Truevision Targa") and "VST"
// ("Truevision Vista"), once however often called.
void RegisterTgaGraphic();
