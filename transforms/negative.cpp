/*
 * Inverts an image in place according to its format. Grey and black-and-white pixel bytes, and
 * true-colour channel bytes, are complemented row by row. Palette-colour images get a new image
 * whose palette entries hold 255 minus each old channel, and their old pixel bytes are copied
 * back.
 */
#include "transforms/negative.h"

#include <cstring>
#include <vector>

void TNegativeTransform::Apply(TDibGraphic &graphic)
{
    RequirePixels(graphic);
    BeginRun();
    Report(0, 0, 100);
    const int width = graphic.Width();
    const int height = graphic.Height();
    switch (graphic.ImageFormat()) {
    case ifBlackWhite:
    case ifGray16:
    case ifGray256:
        // n -> 1 - n, 15 - n and 255 - n are all the complement of the byte;
        // the whole row, padding included.
        for (int y = 0; y < height; ++y) {
            uint8_t *row = graphic.ScanLine(y);
            // For a 4-bit byte 0x3A, the complement 0xC5 holds 15 - 3 = 12 and 15 - 10 = 5.
            for (int i = 0; i < graphic.BytesPerLine(); ++i)
                row[i] = uint8_t(~row[i]);
            Report(y, 0, height - 1);
        }
        break;
    case ifRgb24:
        for (int y = 0; y < height; ++y) {
            uint8_t *row = graphic.ScanLine(y);
            for (int i = 0; i < 3 * width; ++i)
                row[i] = uint8_t(~row[i]);
            Report(y, 0, height - 1);
        }
        break;
    case ifColor16:
    case ifColor256: {
        // NewImage replaces the pixel memory, so all ImageSize bytes are saved first and put back
        // unchanged.
        std::vector<uint8_t> pixels(graphic.Bits(), graphic.Bits() + graphic.ImageSize());
        TMaxLogPalette palette{};
        palette.palVersion = 0x0300;
        palette.palNumEntries = graphic.LogPalette().palNumEntries;
        for (int i = 0; i < palette.palNumEntries && i < 256; ++i) {
            const TPaletteEntry &e = graphic.LogPalette().palPalEntry[i];
            palette.palPalEntry[i] = {uint8_t(255 - e.peRed), uint8_t(255 - e.peGreen), uint8_t(255 - e.peBlue), 0};
        }
        graphic.NewImage(width, height, graphic.ImageFormat(), &palette, graphic.XDotsPerInch(),
                         graphic.YDotsPerInch());
        std::memcpy(graphic.Bits(), pixels.data(), pixels.size());
        break;
    }
    }
    Report(100, 0, 100);
}

void TNegativeTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    RequirePixels(source);
    dest.Assign(&source);
    Apply(dest);
}
