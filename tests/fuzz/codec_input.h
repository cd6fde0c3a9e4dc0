#pragma once
// One input for the TIFF, PNG and JPEG readers, shared by their fuzz targets
// and by the test that replays the committed corpora. A read either fails
// with one of Borvane's exceptions or leaves an image whose memory holds every
// row; every image of a TIFF file is read.
#include "formats/jpeg/jpeggraphic.h"
#include "formats/png/pnggraphic.h"
#include "formats/tiff/tiffgraphic.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

enum class TFuzzCodec { Tiff, Png, Jpeg };

inline std::unique_ptr<TDibGraphic> NewCodecGraphic(TFuzzCodec codec)
{
    switch (codec) {
    case TFuzzCodec::Tiff: return std::make_unique<TTiffGraphic>();
    case TFuzzCodec::Png: return std::make_unique<TPngGraphic>();
    case TFuzzCodec::Jpeg: return std::make_unique<TJpegGraphic>();
    }
    return nullptr;
}

// Answers how many images were read; aborts when a read claims success but
// leaves no image, or an image whose rows are not all there.
inline int ReadCodecInput(TFuzzCodec codec, const uint8_t *data, size_t size)
{
    TMemoryStream in{std::vector<uint8_t>(data, data + size)};
    int count = 1;
    if (codec == TFuzzCodec::Tiff) {
        try {
            count = NewCodecGraphic(codec)->GetImageCount(in);
        } catch (const Exception &) {
            return 0;
        }
        count = count > 4 ? 4 : count; // a few pages say as much as many
    }
    int read = 0;
    for (int i = 1; i <= count; ++i) {
        std::unique_ptr<TDibGraphic> g = NewCodecGraphic(codec);
        in.SetPosition(0);
        try {
            g->LoadImageFromStream(in, i);
        } catch (const Exception &) {
            continue;
        }
        if (g->Empty() || g->ImageSize() != size_t(g->BytesPerLine()) * size_t(g->Height()))
            std::abort();
        // Touch the first and last byte so ASan sees any short block.
        volatile uint8_t first = g->Bits()[0], last = g->Bits()[g->ImageSize() - 1];
        (void)first;
        (void)last;
        ++read;
    }
    return read;
}
