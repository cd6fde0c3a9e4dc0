// What the page viewer waits for, in process, on the A4 pages of
// bench/pages.sh: the zoomed copy of a colour page at the zooms a window
// shows it (the unfiltered resize: box averages), the Undo-and-display
// copies of a page (Assign, as the viewer made them), and the conversions
// of the Image menu that dither. Median and least of RUNS runs, in ms.
//
//   bench_pageops a4_24.bmp a4_1.bmp [RUNS]
#include "formats/bitmapgraphic.h"
#include "transforms/imageformat.h"
#include "transforms/resize.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

int runs = 7;

void Time(const char *what, const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int k = 0; k < runs; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-52s median %8.1f ms  least %8.1f ms\n", what, ms[ms.size() / 2], ms[0]);
}

void Zoom(const TDibGraphic &page, int width)
{
    TResizeTransform resize;
    resize.NewWidth = width;
    resize.NewHeight = int(int64_t(page.Height()) * width / page.Width());
    char what[80];
    std::snprintf(what, sizeof what, "zoomed copy, colour page to %d x %d", resize.NewWidth, resize.NewHeight);
    Time(what, [&] {
        TDibGraphic zoomed;
        resize.ApplyOnDest(page, zoomed);
    });
}

void Reduce(const char *what, const TDibGraphic &page, TImageFormat format, bool quantize)
{
    TImageFormatTransform t;
    t.TargetFormat = format;
    t.OptimizePalette = quantize;
    t.ErrorDiffusion = true;
    Time(what, [&] {
        TDibGraphic out;
        t.ApplyOnDest(page, out);
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: bench_pageops a4_24.bmp a4_1.bmp [RUNS]\n", stderr);
        return 2;
    }
    TBitmapGraphic colour, mono;
    colour.LoadFromFile(QString::fromLocal8Bit(argv[1]));
    mono.LoadFromFile(QString::fromLocal8Bit(argv[2]));
    if (argc > 3)
        runs = std::max(1, std::atoi(argv[3]));
    // Full page in a 1280 x 800 window, then 50 % and 70 %.
    for (int width : {548, 1240, 1736})
        Zoom(colour, width);
    Time("copy of the colour page (Assign)", [&] {
        TDibGraphic copy;
        copy.Assign(&colour);
    });
    Reduce("colour page to black and white, Floyd-Steinberg", colour, ifBlackWhite, false);
    Reduce("colour page to 256 colours, optimal palette, dithered", colour, ifColor256, true);
    Reduce("1-bit page to 256 colours, optimal palette, dithered", mono, ifColor256, true);
    return 0;
}
