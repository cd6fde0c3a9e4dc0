#pragma once
// What the viewer benchmarks share besides their store: the A4 300-dpi page
// they time, and the processor time of the process.
#include <cstdint>
#include <ctime>

#include "image/dibgraphic.h"

constexpr int kBenchPageWidth = 2480, kBenchPageHeight = 3508; // A4 at 300 dpi

// An A4 300-dpi page of format in bands of 40 rows: text-like noise (from
// seed) between blank bands, white or (gradient) a ramp along each row.
inline void FillBenchPage(TDibGraphic &page, TImageFormat format, uint32_t seed, bool gradient)
{
    page.NewImage(kBenchPageWidth, kBenchPageHeight, format, nullptr, 300, 300);
    uint32_t state = 2463534242u + seed;
    for (int y = 0; y < kBenchPageHeight; ++y) {
        uint8_t *row = page.ScanLine(y);
        for (int i = 0; i < page.BytesPerLine(); ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const uint8_t blank = gradient ? uint8_t(i * 255 / page.BytesPerLine()) : 0xFF;
            row[i] = (y / 40) % 2 ? uint8_t(state) : blank;
        }
    }
}

// Processor time of the whole process (every thread, the embedded database
// engine's too), in ms.
inline double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
