// Page viewer timings on a folder of stored A4 300-dpi pages, alternately
// black-and-white and true colour:
//   - opening the viewer on the folder's first page, for a small folder and
//     for the whole folder (opening must not depend on the page count);
//   - moving to the next page with the navigator, by page kind: until the
//     page is painted, and until the viewer is idle again (its idle handler
//     has run, by which time the page's temporary file is written);
//   - the same BMP bytes written to a plain file and read back, as the floor.
// Targets: next 1-bit page < 60 ms, next colour page < 250 ms and under twice
// the plain file; zoom change and repaint of a colour page under 15 ms. Wall
// time, and the process's processor time beside it (all threads).
//
//   bench_viewer [pages]      (default 500; each colour page is 26 MB)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/viewer/benchpage.h"
#include "bench/viewer/benchstore.h"
#include "formats/bitmapgraphic.h"
#include "formats/formats.h"
#include "imageview/imagescrollbox.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/idleslot.h"
#include "store/dmcenter.h"
#include "viewer/viewform.h"

namespace {

QByteArray PageBytes(bool colour, int seed)
{
    TDibGraphic page;
    FillBenchPage(page, colour ? ifRgb24 : ifBlackWhite, uint32_t(seed), false);
    TMemoryStream bmp;
    WriteBmp(page, bmp);
    return QByteArray(reinterpret_cast<const char *>(bmp.Memory()), qsizetype(bmp.Size()));
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Stats {
    std::vector<double> ms, cpu;
    double cpuStart = 0;
    void Start() { cpuStart = ProcessCpuMs(); }
    // Wall time v, and the processor time since Start.
    void Add(double v)
    {
        ms.push_back(v);
        cpu.push_back(ProcessCpuMs() - cpuStart);
    }
    void Print(const char *what) const
    {
        if (ms.empty())
            return;
        std::printf("%-44s n=%3zu  median %7.1f ms  max %7.1f ms  CPU median %7.1f ms\n", what, ms.size(), Median(ms),
                    *std::max_element(ms.begin(), ms.end()), Median(cpu));
    }
};

double OpenViewer(const QString &folder, TdmCenter &dm)
{
    dm.ImageFileTable.First();
    QElapsedTimer t;
    t.start();
    TViewForm viewer(folder, nullptr, {});
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(2, atoi(argv[1])) : 500;
    RegisterStartupFormats();
    TBenchStore store;
    const QString folder = store.Folder();
    TdmCenter &dm = store.Dm();

    const QByteArray mono = PageBytes(false, 1), colour = PageBytes(true, 2);
    std::printf("page sizes: 1-bit %.1f MB, colour %.1f MB\n", mono.size() / 1e6, colour.size() / 1e6);

    // Two folders: a small one, and the one with every page.
    auto addFolder = [&](const char *name, int count) {
        dm.DocumentTable.Insert();
        dm.DocumentTableDESCRIPT->SetAsString(QString::fromLatin1(name));
        dm.DocumentTableISPASSWD->SetAsString(QStringLiteral("N"));
        dm.DocumentTable.Post();
        for (int i = 0; i < count; ++i) {
            dm.ImageFileTable.Append();
            dm.ImageFileTableIMAGES->SetAsBytes(i % 2 ? colour : mono);
            dm.ImageFileTable.Post();
        }
        return dm.DocumentTableDOCNO->Value();
    };
    QElapsedTimer fill;
    fill.start();
    const QVariant small = addFolder("small", 4);
    const QVariant large = addFolder("large", pages);
    std::printf("stored %d + 4 pages in %.1f s\n", pages, fill.elapsed() / 1000.0);

    Stats openSmall, openLarge, nextMono, nextColour, idleMono, idleColour, fileMono, fileColour, scroll, zoom;
    for (int round = 0; round < 5; ++round) {
        dm.DocumentTable.Locate(QStringLiteral("DOCNO"), small);
        openSmall.Start();
        openSmall.Add(OpenViewer(folder, dm));
        dm.DocumentTable.Locate(QStringLiteral("DOCNO"), large);
        openLarge.Start();
        openLarge.Add(OpenViewer(folder, dm));
    }

    dm.DocumentTable.Locate(QStringLiteral("DOCNO"), large);
    dm.ImageFileTable.First();
    {
        TViewForm viewer(folder, nullptr, {});
        viewer.resize(1280, 800);
        viewer.show();
        QCoreApplication::processEvents();
        for (int i = 1; i < pages; ++i) {
            QElapsedTimer t;
            const int builds = viewer.ImageScrollBox->DisplayBuilds();
            const double cpu = ProcessCpuMs();
            t.start();
            viewer.wwDBNavigator1->BtnClick(nbNext);
            if (viewer.ImageScrollBox->DisplayBuilds() - builds != 1)
                std::printf("page %d: display built %d times\n", i, viewer.ImageScrollBox->DisplayBuilds() - builds);
            viewer.ImageScrollBox->viewport()->repaint();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            const bool colour = viewer.ImageScrollBox->Graphic()->ImageFormat() == ifRgb24;
            Stats &stats = colour ? nextColour : nextMono;
            stats.cpuStart = cpu;
            stats.Add(ms);
            // What the event loop does once the page is on screen.
            RunApplicationIdle();
            Stats &idle = colour ? idleColour : idleMono;
            idle.cpuStart = cpu;
            idle.Add(double(t.nsecsElapsed()) / 1e6);
        }
        // Scrolling and zooming the last page (colour when the count is even).
        TImageScrollBox &view = *viewer.ImageScrollBox;
        QScrollBar *bar = view.verticalScrollBar();
        for (int step = 0; step < 30; ++step) {
            QElapsedTimer t;
            scroll.Start();
            t.start();
            bar->setValue(bar->value() + 40);
            view.viewport()->repaint();
            scroll.Add(double(t.nsecsElapsed()) / 1e6);
        }
        for (int step = 0; step < 6; ++step) {
            QElapsedTimer t;
            zoom.Start();
            t.start();
            if (step % 2)
                view.SetZoomMode(zmFullPage);
            else
                view.SetZoomPercent(50.0f + 10.0f * step);
            view.viewport()->repaint();
            zoom.Add(double(t.nsecsElapsed()) / 1e6);
        }
    }

    // The floor: the same bytes through a plain file and the BMP reader.
    const QString plain = folder + QStringLiteral("plain.bmp");
    for (int i = 0; i < 20; ++i) {
        const QByteArray &bytes = i % 2 ? colour : mono;
        Stats &stats = i % 2 ? fileColour : fileMono;
        QElapsedTimer t;
        stats.Start();
        t.start();
        QFile f(plain);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        TBitmapGraphic g;
        g.LoadFromFile(plain);
        stats.Add(double(t.nsecsElapsed()) / 1e6);
    }

    openSmall.Print("open viewer, folder of 4 pages");
    openLarge.Print(qPrintable(QStringLiteral("open viewer, folder of %1 pages").arg(pages)));
    nextMono.Print("next page, 1-bit (target < 60 ms)");
    nextColour.Print("next page, colour (target < 250 ms)");
    idleMono.Print("next page, 1-bit, until idle");
    idleColour.Print("next page, colour, until idle");
    scroll.Print("scroll 40 pixels and repaint, actual size");
    zoom.Print("change the zoom and repaint (target < 15 ms)");
    fileMono.Print("plain file BMP write + read, 1-bit");
    fileColour.Print("plain file BMP write + read, colour");
    if (!nextColour.ms.empty() && !fileColour.ms.empty())
        std::printf("next colour page / plain file, medians: wall %.2f, CPU %.2f (target < 2); until idle: wall %.2f\n",
                    Median(nextColour.ms) / Median(fileColour.ms), Median(nextColour.cpu) / Median(fileColour.cpu),
                    Median(idleColour.ms) / Median(fileColour.ms));
    dm.ImageFileTable.Close();
    UnregisterFormats();
    return 0;
}
