// In-process timing of the colour reductions of the Image menu on the
// viewer benchmarks' A4 300-dpi page (text-like noise between gradients, see
// bench/viewer/benchpage.h): the whole ApplyOnDest as the viewer runs it, and
// for the optimal palette its two parts, choosing the palette and mapping the
// pixels onto it. Fastest and median of RUNS runs, wall and processor time
// of the process (every thread), in ms.
//
//   bench_dither [RUNS]      (default 7)
//
// Build it Release (-DCMAKE_BUILD_TYPE=Release -DBORVANE_SANITIZE=OFF).
#include "bench/viewer/benchpage.h"
#include "image/colorreduce.h"
#include "transforms/imageformat.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Wall-clock and process CPU times in ms. Fastest and median are computed separately, so they may
// come from different runs.
struct TTimes {
    double fastest, median, fastestCpu, medianCpu;
};

// Each run is measured on both clocks around the same call. The two series are sorted
// independently, so fastest wall and fastest CPU need not be the same run. The median is index
// size/2.
TTimes Time(const std::function<void()> &run, int runs)
{
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        const double c0 = ProcessCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        run();
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(ProcessCpuMs() - c0);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall.front(), wall[wall.size() / 2], cpu.front(), cpu[cpu.size() / 2]};
}

} // namespace

int main(int argc, char **argv)
{
    // At least one run, so the sorted vectors in Time are never empty.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    TDibGraphic colour, bw;
    FillBenchPage(colour, ifRgb24, 0, true);
    FillBenchPage(bw, ifBlackWhite, 0, true);

    // Computed once, outside timing, so the dither-only case maps onto a finished palette without
    // choosing one.
    TMaxLogPalette optimal{};
    uint8_t reported = 255;
    MakeOptimalPalette(colour, optimal, 256, reported, nullptr);

    // A null page marks the palette-only case. Every other case starts from a fresh transform that
    // set adjusts; fields it leaves alone keep TImageFormatTransform's defaults.
    const struct {
        const char *name;
        const TDibGraphic *page;
        std::function<void(TImageFormatTransform &)> set;
    } cases[] = {
        {"24-bit to 256 colours, optimal palette, dithered (the viewer's command)", &colour,
         [](TImageFormatTransform &t) { t.TargetFormat = ifColor256; }},
        {"  its palette alone (MakeOptimalPalette)", nullptr, nullptr},
        {"  its dither alone, onto that palette", &colour,
         [&](TImageFormatTransform &t) {
             // Turning off OptimizePalette and supplying the precomputed palette isolates the
             // pixel mapping from the palette choice.
             t.TargetFormat = ifColor256;
             t.OptimizePalette = false;
             t.TargetPalette = optimal;
         }},
        {"24-bit to 256 colours, default palette, dithered", &colour,
         [](TImageFormatTransform &t) {
             t.TargetFormat = ifColor256;
             t.OptimizePalette = false;
         }},
        {"24-bit to 16 colours, optimal palette, dithered", &colour,
         [](TImageFormatTransform &t) { t.TargetFormat = ifColor16; }},
        {"24-bit to 256 colours, optimal palette, not dithered", &colour,
         [](TImageFormatTransform &t) {
             t.TargetFormat = ifColor256;
             t.ErrorDiffusion = false;
         }},
        {"24-bit to black and white, dithered", &colour,
         [](TImageFormatTransform &t) { t.TargetFormat = ifBlackWhite; }},
        {"1-bit to 256 colours, optimal palette, dithered", &bw,
         [](TImageFormatTransform &t) { t.TargetFormat = ifColor256; }},
    };
    std::printf("A4 300 dpi (%d x %d), %d runs each, ms\n\n", kBenchPageWidth, kBenchPageHeight, runs);
    std::printf("| operation | fastest | median | CPU fastest | CPU median |\n|---|---:|---:|---:|---:|\n");
    for (const auto &c : cases) {
        TTimes t;
        // The palette-only case times MakeOptimalPalette on the colour page with a fresh palette
        // each run.
        if (!c.page) {
            t = Time(
                [&] {
                    TMaxLogPalette palette{};
                    uint8_t percent = 255;
                    MakeOptimalPalette(colour, palette, 256, percent, nullptr);
                },
                runs);
        } else {
            t = Time(
                [&] {
                    // Built inside the lambda so no state carries over between runs. Destroying
                    // the output is part of each timed run.
                    TImageFormatTransform transform;
                    c.set(transform);
                    TDibGraphic shown;
                    transform.ApplyOnDest(*c.page, shown);
                },
                runs);
        }
        // One Markdown table row per case, matching the header printed above.
        std::printf("| %s | %.1f | %.1f | %.1f | %.1f |\n", c.name, t.fastest, t.median, t.fastestCpu, t.medianCpu);
        // Flushed so each row appears as soon as its case finishes.
        std::fflush(stdout);
    }
    return 0;
}
