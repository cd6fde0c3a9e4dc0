/*
 * Drives the codec frame to fill a TDibGraphic: guess the codec from the file name, read the
 * header, map its depth to an image format, read the palette for depths up to 8, create the image,
 * then let the codec write pixel data straight into the graphic's bits. Each failing step raises
 * EGbmError. StreamFromHere gives codecs a stream whose position 0 is the bitmap's first byte.
 */
#include "formats/gbmglue.h"

#include <memory>

void GbmReadGraphic(TStream &stream, TDibGraphic &graphic, const char *fileName, const char *options)
{
    int ft = 0;
    if (gbm_guess_filetype(fileName, &ft) != GBM_ERR_OK)
        throw EGbmError("gbm_guess_filetype failed.");
    auto gbm = std::make_unique<GBM>(); // zeroed
    if (gbm_read_header(fileName, &stream, ft, gbm.get(), options) != GBM_ERR_OK)
        throw EGbmError("gbm_read_header failed.");

    TImageFormat format;
    // Only depths 1, 4, 8 and 24 have a format.
    switch (gbm->bpp) {
    case 1: format = ifBlackWhite; break;
    case 4: format = ifColor16; break;
    case 8: format = ifColor256; break;
    case 24: format = ifRgb24; break;
    default: throw EGbmError("Internal error: Invalid image format");
    }

    TMaxLogPalette palette{};
    if (format != ifRgb24) {
        GBMRGB rgb[256] = {};
        // A palette failure raises the header's message.
        if (gbm_read_palette(&stream, ft, gbm.get(), rgb) != GBM_ERR_OK)
            throw EGbmError("gbm_read_header failed.");
        palette.palVersion = 0x0300;
        // The entry count follows the depth: 2, 16 or 256.
        palette.palNumEntries = uint16_t(1u << gbm->bpp);
        for (int i = 0; i < palette.palNumEntries; ++i)
            palette.palPalEntry[i] = {rgb[i].r, rgb[i].g, rgb[i].b, 0};
    }
    // The image must exist before the data call, because the codec writes into Bits().
    graphic.NewImage(gbm->w, gbm->h, format, format == ifRgb24 ? nullptr : &palette, 0, 0);
    if (gbm_read_data(&stream, ft, gbm.get(), graphic.Bits()) != GBM_ERR_OK)
        throw EGbmError("gbm_read_data failed.");
}

TStream &StreamFromHere(TStream &stream, std::unique_ptr<TMemoryStream> &copy)
{
    // At position 0 no copy is made and copy is left untouched.
    if (stream.Position() == 0)
        return stream;
    copy = std::make_unique<TMemoryStream>();
    copy->CopyFrom(stream, stream.Size() - stream.Position());
    copy->SetPosition(0);
    return *copy;
}
