// The zoom of the page view on an A4 300-dpi colour page, without the filing
// store: the view alone (1280 x 800, the zoom steps of bench_viewer: 50 %,
// full page, 70 %, full page, 90 %, full page), and the whole-page stretch
// (StretchImage, halftone) at the same zooms. Wall and processor time (all
// threads of the process), median of ROUNDS.
//
//   bench_zoom [rounds]      (default 7)
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/viewer/benchpage.h"
#include "image/stretch.h"
#include "imageview/imagescrollbox.h"

namespace {

constexpr int kWidth = kBenchPageWidth, kHeight = kBenchPageHeight;

struct Stats {
    std::vector<double> wall, cpu;
    void Print(const char *what) const
    {
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("| %s | %.1f | %.1f |\n", what, median(wall), median(cpu));
    }
};

// Times f: wall and processor milliseconds into s.
template <typename F> void Time(Stats &s, F f)
{
    QElapsedTimer t;
    const double c0 = ProcessCpuMs();
    t.start();
    f();
    s.wall.push_back(double(t.nsecsElapsed()) / 1e6);
    s.cpu.push_back(ProcessCpuMs() - c0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    TDibGraphic page;
    FillBenchPage(page, ifRgb24, 2, false);

    TImageScrollBox view;
    view.resize(1280, 800);
    view.AssignGraphic(&page);
    view.show();
    QCoreApplication::processEvents();

    Stats zoom, stretch[4];
    const float percents[] = {50, 70, 90, 22.5f};
    for (int round = 0; round < rounds; ++round) {
        for (int step = 0; step < 6; ++step)
            Time(zoom, [&] {
                if (step % 2)
                    view.SetZoomMode(zmFullPage);
                else
                    view.SetZoomPercent(50.0f + 10.0f * float(step));
                view.viewport()->repaint();
            });
        for (int i = 0; i < 4; ++i) {
            TDibGraphic zoomed;
            zoomed.NewImage(int(kWidth * percents[i] / 100), int(kHeight * percents[i] / 100), ifRgb24, nullptr, 0, 0);
            Time(stretch[i], [&] { StretchImage(page, zoomed, TStretchMode::Halftone); });
        }
    }
    std::printf("| figure (median of %d) | wall ms | CPU ms |\n|---|---:|---:|\n", rounds);
    zoom.Print("change the zoom and repaint, view 1280 x 800");
    const char *names[] = {"whole-page box average to 50 %", "whole-page box average to 70 %",
                           "whole-page box average to 90 %", "whole-page box average to 22.5 % (full page)"};
    for (int i = 0; i < 4; ++i)
        stretch[i].Print(names[i]);
    return 0;
}
