#pragma once
// TPngGraphic: PNG files, read through libpng.
//
//   TPngGraphic png;
//   TFileStream in("phone.png", TFileStream::fmOpenRead);
//   png.LoadImageFromStream(in, 1);   // the PNG that starts at the position
//
// Greys of 1, 2, 4 and 8/16 bits become black-and-white, 16 or 256 greys
// (2-bit greys land on levels 0, 5, 10, 15 of the 16), palettes become 16 or
// 256 colours, colour becomes true colour. Sixteen-bit samples are cut to
// eight. Transparency is composed onto the file's bKGD colour, or onto
// BackgroundColor (black) when the file has none or UseOwnBackground is set.
// Files without an sRGB chunk of more than 2 bits are gamma-corrected for a
// display gamma of 2.2 from their gAMA (0.5 when they have none).
#include "image/dibgraphic.h"

#include <functional>
#include <string>

class EPNGError : public Exception {
public:
    using Exception::Exception;
};

// libpng's warnings do not stop a read; each goes to this hook (the program
// shows a message box captioned "PNG Error", borvane-img prints it). Without
// a hook they are dropped. The hook must not throw.
using TPngWarningHook = std::function<void(const std::string &message)>;
void SetPngWarningHook(TPngWarningHook hook);

// Display gamma the readers correct for.
constexpr double kDisplayGamma = 2.2;

class TPngGraphic : public TDibGraphic {
    BORVANE_GRAPHIC_CLASS(TPngGraphic)
public:
    // File gamma; replaced by the file's gamma (or 0.5) by each read of more than 2 bits.
    double Gamma = 0.5;
    // Packed 0x00RRGGBB colour that transparent pixels are composed onto.
    uint32_t BackgroundColor = 0;
    // Compose onto BackgroundColor even when the file has a bKGD chunk.
    bool UseOwnBackground = false;

    // Reads the PNG at the stream's position; imageIndex is ignored.
    void LoadImageFromStream(TStream &stream, int imageIndex) override;
};

// Registers "PNG" ("Portable Network Graphic") unless a class is already
// registered for it, so calling it again adds nothing.
void RegisterPngGraphic();
