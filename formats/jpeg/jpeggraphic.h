#pragma once
// TJpegGraphic: baseline and progressive JPEG files, read through libjpeg.
//
//   TJpegGraphic jpeg;
//   TFileStream in("photo.jpg", TFileStream::fmOpenRead);
//   jpeg.LoadImageFromStream(in, 1);   // the JPEG that starts at the position
//
// Greyscale files become 256 greys, everything else true colour (what
// libjpeg cannot turn into RGB, such as CMYK, fails with libjpeg's text). A
// file cut short still loads: libjpeg fills the rest from an end-of-image
// marker Borvane supplies, silently. The resolution comes from the JFIF
// density (dots per inch or per centimetre).
//
// Failures: libjpeg's own errors raise Exception with libjpeg's message text
// ("Not a JPEG file: starts with 0x89 0x50", "Empty input file", ...); the
// reader's own check raises EJpegError.
#include "image/dibgraphic.h"

class EJpegError : public Exception {
public:
    using Exception::Exception;
};

class TJpegGraphic : public TDibGraphic {
    BORVANE_GRAPHIC_CLASS(TJpegGraphic)
public:
    // Reads the JPEG at the stream's position; imageIndex is ignored.
    void LoadImageFromStream(TStream &stream, int imageIndex) override;
    // libjpeg's warnings during the last read (corrupt data it got past, a
    // file cut short); they are counted, never shown.
    int Warnings() const { return warnings_; }

private:
    int warnings_ = 0;
};

// Registers "JPG" and "JPEG" ("JPEG") unless a class is already registered for
// "JPG", so calling it again adds nothing.
void RegisterJpegGraphic();
