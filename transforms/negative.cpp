#include "transforms/negative.h"

#include <cstring>
#include <vector>

void TNegativeTransform::Apply(TDibGraphic &graphic)
{
    BeginRun();
    Report(0, 0, 100);
    const int height = graphic.Height();
    const int stride = graphic.BytesPerLine();
    switch (graphic.ImageFormat()) {
    case ifBlackWhite:
    case ifGray16:
    case ifGray256:
        // Complementing a whole byte inverts each 1-bit pixel, each 4-bit
        // level (15 - n) and each 8-bit level (255 - n) alike, padding included.
        for (int y = 0; y < height; ++y) {
            uint8_t *row = graphic.ScanLine(y);
            for (int i = 0; i < stride; ++i)
                row[i] = uint8_t(~row[i]);
            Report(y, 0, height - 1);
        }
        break;
    case ifColor16:
    case ifColor256: {
        std::vector<uint8_t> bits(graphic.Bits(), graphic.Bits() + graphic.ImageSize());
        TMaxLogPalette palette{};
        const TMaxLogPalette &old = graphic.LogPalette();
        palette.palVersion = 0x0300;
        palette.palNumEntries = old.palNumEntries;
        for (int i = 0; i < old.palNumEntries && i < 256; ++i) {
            palette.palPalEntry[i].peRed = uint8_t(255 - old.palPalEntry[i].peRed);
            palette.palPalEntry[i].peGreen = uint8_t(255 - old.palPalEntry[i].peGreen);
            palette.palPalEntry[i].peBlue = uint8_t(255 - old.palPalEntry[i].peBlue);
        }
        if (graphic.Empty())
            break;
        graphic.NewImage(graphic.Width(), height, graphic.ImageFormat(), &palette, graphic.XDotsPerInch(),
                         graphic.YDotsPerInch());
        std::memcpy(graphic.Bits(), bits.data(), bits.size());
        break;
    }
    case ifRgb24: {
        // Negating each of blue, green and red is complementing every byte.
        const int width = graphic.Width();
        for (int y = 0; y < height; ++y) {
            uint8_t *row = graphic.ScanLine(y);
            for (int i = 0; i < width * 3; ++i)
                row[i] = uint8_t(255 - row[i]);
            Report(y, 0, height - 1);
        }
        break;
    }
    }
    Report(100, 0, 100);
}

void TNegativeTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    dest.Assign(&source);
    Apply(dest);
}
