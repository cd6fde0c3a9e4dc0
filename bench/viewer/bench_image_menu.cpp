// The viewer's Image menu on a stored A4 300-dpi page, true colour and black
// and white: the time from the menu command (for the commands with a dialog,
// from its OK) to the repainted result, the undo copy and the redraw
// included, against the bare transform (ApplyOnDest alone, in process) on the
// same page. Median of 5 runs; between runs Undo brings the page back. Wall
// time and processor time (every thread of the process) in ms.
//
//   bench_image_menu [runs]      (default 5)
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/viewer/benchpage.h"
#include "bench/viewer/benchstore.h"
#include "formats/bitmapgraphic.h"
#include "formats/formats.h"
#include "imageview/imagescrollbox.h"
#include "platform/ui/dbnavigator.h"
#include "store/dmcenter.h"
#include "transforms/convolution.h"
#include "transforms/dialogs/formatconversionform.h"
#include "transforms/dialogs/resizeform.h"
#include "transforms/imageformat.h"
#include "transforms/negative.h"
#include "transforms/resize.h"
#include "transforms/rotate.h"
#include "viewer/viewform.h"

namespace {

// These are the page sizes FillBenchPage draws, so the resize targets below are exact halves of
// the stored page.
constexpr int kWidth = kBenchPageWidth, kHeight = kBenchPageHeight;

// Text-like rows between gradients.
QByteArray PageBytes(TImageFormat format)
{
    // Builds the page with seed 0 and a gradient, then returns its BMP bytes, which is the form
    // the page is stored in.
    TDibGraphic page;
    FillBenchPage(page, format, 0, true);
    TMemoryStream bmp;
    WriteBmp(page, bmp);
    return QByteArray(reinterpret_cast<const char *>(bmp.Memory()), qsizetype(bmp.Size()));
}

// Takes a copy so the caller's samples keep their order; with an even count it returns the upper
// middle value.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Clock started by the dialog answer just before its OK, or by the command,
// with the processor time at that moment.
QElapsedTimer clock_;
// Answer's deferred callback and main both use this clock; main reads it after trigger returns.
double cpuStart_ = 0;

void StartClock()
{
    cpuStart_ = ProcessCpuMs();
    clock_.start();
}

// Answers the next modal dialog with fill, then starts the clock and presses OK.
void Answer(std::function<void(QWidget *)> fill)
{
    // A zero-delay timer fires once an event loop runs, which here is the modal dialog's own loop
    // inside trigger. If no dialog is up yet, the callback queues itself again and tries on the
    // next pass.
    QTimer::singleShot(0, [fill] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return Answer(fill);
        fill(w);
        // The clock starts after the fields are filled, so only OK and the work after it are
        // timed.
        StartClock();
        w->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
    });
}

struct Command {
    const char *name;
    // A pointer to the viewer's QAction member, fired through viewer.*action.
    QAction *TViewForm::*action;
    std::function<void(QWidget *)> dialog; // empty: none
    // Builds the same transform the menu command runs, with the settings the dialog answer gives;
    // none of these makes use of the page.
    std::function<std::unique_ptr<TImageTransform>(const TDibGraphic &)> bare;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    RegisterStartupFormats();
    TBenchStore store;
    const QString folder = store.Folder();
    TdmCenter &dm = store.Dm();
    // One folder, "pages", holds the colour page followed by the 1-bit page; the loop below visits
    // them in that order.
    dm.DocumentTable.Insert();
    dm.DocumentTableDESCRIPT->SetAsString(QStringLiteral("pages"));
    dm.DocumentTableISPASSWD->SetAsString(QStringLiteral("N"));
    dm.DocumentTable.Post();
    for (TImageFormat format : {ifRgb24, ifBlackWhite}) {
        dm.ImageFileTable.Append();
        dm.ImageFileTableIMAGES->SetAsBytes(PageBytes(format));
        dm.ImageFileTable.Post();
    }

    const std::vector<Command> commands = {
        {"rotate 90",
         &TViewForm::Rotate90Menu,
         {},
         [](const TDibGraphic &) {
             auto t = std::make_unique<TRotateTransform>();
             t->Degrees = 90;
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
        {"negative",
         &TViewForm::NegativeMenu,
         {},
         [](const TDibGraphic &) { return std::unique_ptr<TImageTransform>(std::make_unique<TNegativeTransform>()); }},
        {"sharpen",
         &TViewForm::SharpenMenu,
         {},
         [](const TDibGraphic &) { return std::unique_ptr<TImageTransform>(std::make_unique<TSharpenTransform>()); }},
        {"resize 50 % Lanczos3", &TViewForm::ResizeMenu,
         [](QWidget *w) {
             auto *form = static_cast<TResizeForm *>(w);
             form->WidthFld->setText(QString::number(kWidth / 2));
             form->HeightFld->setText(QString::number(kHeight / 2));
             // The box is clicked only while it is unchecked, so it always ends up checked.
             if (!form->InterpolatedCB->isChecked())
                 form->InterpolatedCB->click();
             // Index 4 matches FilterIndex = 4 in the bare transform.
             form->FilterCB->setCurrentIndex(4);
         },
         [](const TDibGraphic &) {
             auto t = std::make_unique<TResizeTransform>();
             t->NewWidth = kWidth / 2;
             t->NewHeight = kHeight / 2;
             t->Filtered = true;
             t->FilterIndex = 4;
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
        {"256 colours, quantize + dither", &TViewForm::FormatConversionMenu,
         [](QWidget *w) {
             auto *form = static_cast<TFormatConversionForm *>(w);
             form->Color256RB->setChecked(true);
             form->QuantizeCB->setChecked(true);
             form->DitherCB->setChecked(true);
         },
         [](const TDibGraphic &) {
             auto t = std::make_unique<TImageFormatTransform>();
             t->TargetFormat = ifColor256;
             t->OptimizePalette = true;
             t->ErrorDiffusion = true;
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
    };

    std::printf("A4 300 dpi (%d x %d), median of %d, ms\n\n", kWidth, kHeight, runs);
    std::printf("| page | command | menu to repainted | bare transform | ratio | menu CPU | bare CPU |\n"
                "|---|---|---:|---:|---:|---:|---:|\n");
    // Starts on the first stored page, the colour one.
    dm.ImageFileTable.First();
    for (const char *kind : {"24-bit", "1-bit"}) {
        // A new viewer for each kind of page opens on the current page row.
        TViewForm viewer(folder, nullptr, {});
        viewer.resize(1280, 800);
        viewer.show();
        QCoreApplication::processEvents();
        // Presses the navigator's Edit button, so the page row is being edited while the commands
        // run; the Cancel at the end of the pass drops those edits.
        viewer.wwDBNavigator1->BtnClick(nbEdit);
        bool done = false;
        // Runs the viewer's idle work once before timing, so it does not fall into the first run.
        viewer.ApplicationIdle(done);
        TDibGraphic page;
        // Copies the shown page before any command runs, so each bare run starts from the
        // original.
        page.Assign(viewer.ImageScrollBox->Graphic());
        for (const Command &c : commands) {
            std::vector<double> menu, bare, menuCpu, bareCpu;
            for (int r = 0; r < runs; ++r) {
                // A dialog command blocks in its modal loop, so the answer has to be queued before
                // trigger.
                if (c.dialog)
                    Answer(c.dialog);
                else
                    StartClock();
                (viewer.*c.action)->trigger();
                // Paints at once, so the redraw falls inside the timed span.
                viewer.ImageScrollBox->viewport()->repaint();
                menu.push_back(double(clock_.nsecsElapsed()) / 1e6);
                menuCpu.push_back(ProcessCpuMs() - cpuStart_);
                // Undo brings the page back for the next run; it is left out of both timings.
                viewer.UndoMenuClick();

                TDibGraphic dest;
                // The transform is built before the bare clock starts.
                auto t = c.bare(page);
                QElapsedTimer b;
                const double c0 = ProcessCpuMs();
                b.start();
                t->ApplyOnDest(page, dest);
                bare.push_back(double(b.nsecsElapsed()) / 1e6);
                bareCpu.push_back(ProcessCpuMs() - c0);
            }
            // The ratio column is menu time over bare time; a value near 1 means the undo copy and
            // the redraw cost little.
            const double m = Median(menu), b = Median(bare);
            std::printf("| %s | %s | %.0f | %.0f | %.2f | %.0f | %.0f |\n", kind, c.name, m, b, m / b, Median(menuCpu),
                        Median(bareCpu));
            std::fflush(stdout);
        }
        // Drops the edits to this page and moves on to the 1-bit page.
        dm.ImageFileTable.Cancel();
        dm.ImageFileTable.Next();
    }
    dm.ImageFileTable.Close();
    // Undoes the registration made at startup, after the table is closed.
    UnregisterFormats();
    return 0;
}
