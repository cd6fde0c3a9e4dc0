#pragma once
// An image as Leptonica's PIX, made straight from the image memory (no file
// in between), for Tesseract and Leptonica's own operations.
//
//   PixPtr pix = ToPix(page);           // page: any TDibGraphic
//   api.SetImage(pix.get());
//
// What each pixel format becomes:
//   ifBlackWhite            1 bpp, Leptonica's polarity (1 = the darker colour)
//   grey palettes           8 bpp grey, each pixel its palette entry's grey
//   colour palettes, ifRgb24 32 bpp RGB
// Tesseract takes 1, 8 and 32 bpp images; colour-mapped ones it does not read
// properly, so palettes are resolved here. The resolution is the image's, or
// fallbackDpi where the image has none.
#include <memory>

struct Pix;
class TDibGraphic;

struct PixDeleter {
    void operator()(Pix *pix) const;
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// Raises EVantrelError for an empty image.
PixPtr ToPix(const TDibGraphic &image, int fallbackDpi = 300);
