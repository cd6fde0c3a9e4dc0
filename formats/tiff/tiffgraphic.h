#pragma once
// TTiffGraphic: TIFF files, one image per directory, read through libtiff.
//
//   TTiffGraphic tiff;
//   TFileStream in("fax.tif", TFileStream::fmOpenRead);
//   int pages = tiff.GetImageCount(in);
//   in.SetPosition(0);
//   tiff.LoadImageFromStream(in, 2);      // the second page
//
// A directory becomes black-and-white, 16 or 256 greys, 16 or 256 colours or
// true colour by its bits per sample and photometric interpretation. Pages
// stored white-is-zero (most fax files) are turned into black-is-zero images
// by the negative transform, so white paper shows white. Sixteen-bit, CMYK,
// YCbCr, tiled, planar and JPEG-compressed directories go through libtiff's
// RGBA reader and become true colour. libtiff's own messages are silenced:
// a failed call is reported by its name (see the messages below).
#include "image/dibgraphic.h"

#include <cstdint>
#include <memory>

class TiffIndex;

// A failed libtiff call or a directory Borvane cannot show. The message starts
// with the class name, as in "ETiffError TIFFOpen".
class ETiffError : public Exception {
public:
    using Exception::Exception;
};

enum TTiffCompression : uint8_t {
    tcNone = 0,
    tcPackbits = 1,
    tcCcitt3_1D = 2,
    tcCcitt3_2D = 3,
    tcCcitt4 = 4,
    tcZLib = 5,
    tcJpeg = 6,
};

// "None", "Packbits", "CCITT Group 3, 1D", ... ; empty outside the enumeration.
const char *TiffCompressionName(TTiffCompression compression);
// Whether a directory of that pixel format may use that compression (black
// and white: all but JPEG; 256 greys and true colour: none, PackBits, ZLib,
// JPEG; 16 greys, 16 and 256 colours: none, PackBits, ZLib).
bool TiffCompressionAllowed(TImageFormat format, TTiffCompression compression);

class TTiffGraphic : public TDibGraphic {
    BORVANE_GRAPHIC_CLASS(TTiffGraphic)
public:
    // Number of directories of the TIFF file that starts at the stream's position.
    int GetImageCount(TStream &stream) override;
    // Reads directory imageIndex (1-based) of the TIFF file that starts at the
    // stream's position.
    void LoadImageFromStream(TStream &stream, int imageIndex) override;
    // Every image into Frames (LoadAllImages) walks the directory chain once
    // and reads the file's bytes once, whatever the number of images.
    void LoadFromStream(TStream &stream) override;

    TTiffCompression Compression() const { return compression_; }
    // Raises EVantrelError "<name> compression not supported with <format>
    // images" when the image's format does not allow it; a format outside
    // the six is not checked.
    void SetCompression(TTiffCompression value);

private:
    // The directories of the stream last counted or read: counting and then
    // reading images 1, 2, ... of one unchanged stream walks its directory
    // chain once.
    std::shared_ptr<const TiffIndex> IndexFor(TStream &stream);

    TTiffCompression compression_ = tcNone;
    std::shared_ptr<const TiffIndex> index_;
};

// Registers "TIF" and "TIFF" ("TIFF file") unless a class is already registered
// for "TIF", so calling it again adds nothing.
void RegisterTiffGraphic();
