// Feeds arbitrary bytes to the PCX reader (frame codec and TPcxGraphic). A
// successful read must leave an image of the header's size.
#include "formats/pcxgraphic.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool init = [] {
        SetImageMemoryLimit(size_t(16) << 20);
        return true;
    }();
    (void)init;
    TMemoryStream in{std::vector<uint8_t>(data, data + size)};
    TPcxGraphic g;
    try {
        g.LoadImageFromStream(in, 1);
    } catch (const Exception &) {
        return 0;
    }
    const int w = int(data[8] | data[9] << 8) - int(data[4] | data[5] << 8) + 1;
    const int h = int(data[10] | data[11] << 8) - int(data[6] | data[7] << 8) + 1;
    if (g.Empty() || g.Width() != w || g.Height() != h)
        std::abort();
    return 0;
}
