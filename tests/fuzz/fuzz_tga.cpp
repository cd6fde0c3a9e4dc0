// Feeds arbitrary bytes to the Targa reader (frame codec and TTgaGraphic). A
// successful read must leave an image of the header's size.
#include "formats/tgagraphic.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool init = [] {
        SetImageMemoryLimit(size_t(16) << 20);
        return true;
    }();
    (void)init;
    TMemoryStream in{std::vector<uint8_t>(data, data + size)};
    TTgaGraphic g;
    try {
        g.LoadFromStream(in);
    } catch (const Exception &) {
        return 0;
    }
    if (g.Empty() || g.Width() != int(data[12] | data[13] << 8) || g.Height() != int(data[14] | data[15] << 8))
        std::abort();
    return 0;
}
