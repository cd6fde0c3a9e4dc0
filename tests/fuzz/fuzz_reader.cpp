// One libFuzzer program per reader, built with BORVANE_FUZZ_READER naming it
// ("bmp", "ico", ...: fuzz::kReaders).
#include "tests/fuzz/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const fuzz::TReader *const reader = [] {
        const fuzz::TReader *r = fuzz::FindReader(BORVANE_FUZZ_READER);
        if (!r)
            std::abort();
        fuzz::SetUpReader(*r);
        return r;
    }();
    reader->read(data, size);
    return 0;
}
