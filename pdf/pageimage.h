#pragma once
// How one page image travels into a PDF file: which coding, which colour
// space, and the coded bytes. The pixels are never resampled; 1-bit pages are
// coded Group 4, grey and RGB pages JPEG or lossless, palette pages lossless.
#include <cstdint>
#include <string>

class TDibGraphic;

enum class TPdfImageCoding { Group4, Jpeg, Flate };

struct TPdfImageOptions {
    // Grey and RGB pages: JPEG at JpegQuality, or lossless.
    bool Lossless = false;
    int JpegQuality = 85;
};

struct TPdfImage {
    int Width = 0;
    int Height = 0;
    int BitsPerComponent = 8;
    TPdfImageCoding Coding = TPdfImageCoding::Flate;
    // Device colour space of 1 (grey) or 3 (RGB) components when Palette is
    // empty; else an indexed space over RGB with Palette.size() / 3 colours.
    int Components = 1;
    std::string Palette;
    // Coded for Group4 and Jpeg; rows packed to whole bytes, top row first,
    // still to be compressed, for Flate.
    std::string Data;
    // The page's resolution (0: none).
    uint16_t XDpi = 0;
    uint16_t YDpi = 0;
};

// Raises EPdfError for an empty image or a failed coder. Touches nothing but
// the page and the result, so pages may be coded on several threads.
TPdfImage EncodePageImage(const TDibGraphic &page, const TPdfImageOptions &options);
