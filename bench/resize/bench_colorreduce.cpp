// MakeOptimalPalette alone, in process: median of 5 runs on one page.
//
//   bench_colorreduce PAGE.bmp [COLOURS]
#include "formats/bitmapgraphic.h"
#include "image/colorreduce.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: bench_colorreduce PAGE.bmp [COLOURS]\n", stderr);
        return 2;
    }
    TBitmapGraphic page;
    page.LoadFromFile(QString::fromLocal8Bit(argv[1]));
    // COLOURS defaults to 256. atoi gives 0 for non-numeric text, and the value is narrowed to
    // uint16_t at the call.
    const int colours = argc > 2 ? std::atoi(argv[2]) : 256;
    std::vector<double> ms;
    TMaxLogPalette palette;
    // Exactly five runs, so after sorting ms[2] is the median and ms[0] and ms[4] are the
    // extremes. The same palette object is reused on every run.
    for (int run = 0; run < 5; ++run) {
        // Reset to the same value before each run so every call starts alike.
        uint8_t reported = 255;
        const auto t0 = std::chrono::steady_clock::now();
        MakeOptimalPalette(page, palette, uint16_t(colours), reported, nullptr);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("MakeOptimalPalette %d x %d, %d colours: median %.1f ms (min %.1f, max %.1f)\n", page.Width(),
                page.Height(), colours, ms[2], ms[0], ms[4]);
    return 0;
}
