// Feeds arbitrary bytes to the DCX reader: counts the pages, reads each of the
// first few, and checks that the page after the last is refused.
#include "formats/dcxgraphic.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool init = [] {
        SetImageMemoryLimit(size_t(16) << 20);
        return true;
    }();
    (void)init;
    TMemoryStream in{std::vector<uint8_t>(data, data + size)};
    TDcxGraphic counter;
    int pages = 0;
    try {
        pages = counter.GetImageCount(in);
    } catch (const Exception &) {
        return 0;
    }
    for (int i = 1; i <= std::min(pages, 4); ++i) {
        in.SetPosition(0);
        TDcxGraphic g;
        try {
            g.LoadImageFromStream(in, i);
        } catch (const Exception &) {
            continue;
        }
        if (g.Empty())
            std::abort();
    }
    in.SetPosition(0);
    TDcxGraphic past;
    try {
        past.LoadImageFromStream(in, pages + 1);
    } catch (const EDcxError &) {
        return 0;
    }
    std::abort(); // a page past the last must be refused
}
