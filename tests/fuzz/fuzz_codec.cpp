// Feeds arbitrary bytes to the TIFF, PNG or JPEG reader; the program is built
// once per reader with BORVANE_FUZZ_CODEC naming it.
#include "tests/fuzz/codec_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool init = [] {
        // Keep images small enough that a run explores rather than allocates.
        SetImageMemoryLimit(size_t(64) << 20);
        return true;
    }();
    (void)init;
    ReadCodecInput(TFuzzCodec::BORVANE_FUZZ_CODEC, data, size);
    return 0;
}
