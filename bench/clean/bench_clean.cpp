// Page cleaning on A4 300-dpi pages made to look scanned (tests/clean/pagemaker):
//   skew     Thai and English text, 1-bit and 256 greys, turned by known
//            angles within +-7 degrees: the skew left after straightening
//            (measured against the known angle, and measured again on the
//            straightened page);
//   blank    noisy blank pages (speckle, punch holes, dark borders,
//            show-through) and pages with little on them (a signature, one
//            line, a stamp): how many of each the blank test drops;
//   speed    median in-process time of the blank test and of straightening
//            on one 1-bit page.
//   upright  text pages in all four orientations and pages without text:
//            the turn found by Tesseract's orientation detection.
// bench_clean [skew|blank|speed|upright|all] [--pages N]
#include "image/blankpage.h"
#include "ocr/pix.h"
#include "ocr/upright.h"
#include "transforms/rotate.h"
#include "tests/clean/pagemaker.h"
#include "transforms/skew.h"
#include "transforms/straighten.h"

#include <QGuiApplication>

#include <allheaders.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The A4 size at 300 dpi: 210 mm is 8.27 in, times 300 gives 2480 px, and 297 mm gives 3508 px.
constexpr int kDpi = 300;
constexpr int kWidth = 2480, kHeight = 3508;

// Any format but ifBlackWhite is printed as grey, which covers the two formats these benches use.
const char *FormatName(TImageFormat f) { return f == ifBlackWhite ? "1-bit" : "grey"; }
const char *ScriptName(TScript s) { return s == TScript::Thai ? "Thai" : "English"; }

// Leptonica's own measurement on the same page (pixFindSkew on the 1-bit
// page, the grey one taken at half brightness), in our sign: positive when
// the page is turned clockwise. Leptonica answers the turn that deskews.
double LeptonicaSkew(const TDibGraphic &page, bool &found)
{
    PixPtr pix = ToPix(page);
    // A grey page is thresholded at 128 into a new 1-bit Pix. A 1-bit page is only cloned, so the
    // single pixDestroy below releases either one.
    Pix *binary = pixGetDepth(pix.get()) == 1 ? pixClone(pix.get()) : pixConvertTo1(pix.get(), 128);
    l_float32 angle = 0, confidence = 0;
    // A non-zero return, or a zero return with zero confidence, counts as not measured.
    found = pixFindSkew(binary, &angle, &confidence) == 0 && confidence > 0;
    pixDestroy(&binary);
    // Negated into this file's sign. For example, a page turned 2 degrees clockwise comes back as
    // about -2 and is returned as +2.
    return -angle;
}

int Skew()
{
    // 23 angles spread unevenly over the full range to plus and minus 7, including 0 and several
    // within one degree on each side.
    const double angles[] = {-7.0, -6.3, -5.1, -4.0, -3.3, -2.45, -1.7, -1.05, -0.6, -0.25, -0.08,
                             0.0,  0.12, 0.4,  0.75, 1.3,  2.05,  2.9,  3.6,   4.8,  5.55,  6.2, 7.0};
    std::printf("script\tformat\tturned\tmeasured\tleft\tleft_remeasured\tconfidence\tleptonica\tleptonica_left\n");
    double worst = 0, worstAgain = 0, worstLeptonica = 0;
    int leptonicaMissed = 0;
    int pages = 0, missed = 0;
    for (TScript script : {TScript::Thai, TScript::English})
        for (TImageFormat format : {ifBlackWhite, ifGray256})
            for (double a : angles) {
                QImage sheet = Sheet(kWidth, kHeight);
                // The last argument grows by 3 with each page drawn, so no two pages get the same
                // value. Each script and format sees all 23 angles.
                DrawText(sheet, kDpi, script, a, 0, pages * 3);
                const auto page = ToPage(sheet, format, kDpi);
                TStraightenTransform t;
                TDibGraphic level;
                t.ApplyOnDest(*page, level);
                const TSkewMeasure again = MeasureSkew(level);
                // left compares the straightener's own measurement with the known turn. leftAgain
                // measures the straightened page afresh, where a perfect result reads 0.
                const double left = std::fabs(t.Measured.Degrees - a);
                const double leftAgain = std::fabs(again.Degrees);
                bool leptonicaFound = false;
                const double leptonica = LeptonicaSkew(*page, leptonicaFound);
                leptonicaMissed += !leptonicaFound;
                worstLeptonica = std::max(worstLeptonica, std::fabs(leptonica - a));
                worst = std::max(worst, left);
                worstAgain = std::max(worstAgain, leftAgain);
                // Pages with no skew found are counted here but still enter the worst figures
                // above.
                missed += !t.Measured.Found;
                ++pages;
                std::printf("%s\t%s\t%.2f\t%.3f\t%.3f\t%.3f\t%.1f\t%.3f\t%.3f\n", ScriptName(script),
                            FormatName(format), a, t.Measured.Degrees, left, leftAgain, t.Measured.Confidence,
                            leptonica, std::fabs(leptonica - a));
                std::fflush(stdout);
            }
    std::printf("# pages %d, not measured %d, worst skew left %.3f, worst re-measured %.3f degrees\n", pages, missed,
                worst, worstAgain);
    std::printf("# Leptonica pixFindSkew on the same pages: not measured %d, worst skew left %.3f degrees\n",
                leptonicaMissed, worstLeptonica);
    return 0;
}

int Blank(int perKind)
{
    // A fixed seed, so every run draws the same pages. All the kinds share this one generator by
    // reference, so adding or reordering kinds changes the pages of every later kind.
    std::mt19937 random(28);
    TBlankTest test;
    struct Kind {
        const char *name;
        // Only labels the printed row as content or blank; the counting itself ignores it.
        bool content;
        std::function<void(QImage &, int)> make;
    };
    const std::vector<Kind> kinds = {
        {"speckle", false, [&](QImage &s, int) { AddSpeckle(s, random, 3000 + int(random() % 6000), 4); }},
        {"punch holes", false,
         [&](QImage &s, int) {
             AddPunchHoles(s, kDpi, random);
             AddSpeckle(s, random, 1000);
         }},
        {"dark borders", false,
         [&](QImage &s, int) {
             AddDarkBorders(s, kDpi, random);
             AddSpeckle(s, random, 1000);
         }},
        {"show-through", false,
         [&](QImage &s, int i) {
             // Show-through is drawn at a level between 160 and 199, varying per page.
             AddShowThrough(s, kDpi, i % 2 ? TScript::Thai : TScript::English, 160 + int(random() % 40));
         }},
        {"all noise", false,
         [&](QImage &s, int i) {
             AddShowThrough(s, kDpi, i % 2 ? TScript::Thai : TScript::English, 170);
             AddDarkBorders(s, kDpi, random);
             AddPunchHoles(s, kDpi, random);
             AddSpeckle(s, random, 6000, 4);
         }},
        {"signature", true,
         [&](QImage &s, int) {
             DrawSignature(s, kDpi, random);
             AddSpeckle(s, random, 2000);
             AddDarkBorders(s, kDpi, random);
         }},
        {"one line", true,
         [&](QImage &s, int i) {
             DrawOneLine(s, kDpi, i % 2 ? TScript::Thai : TScript::English);
             AddPunchHoles(s, kDpi, random);
             AddSpeckle(s, random, 2000);
         }},
        {"stamp", true,
         [&](QImage &s, int i) {
             DrawStamp(s, kDpi);
             AddShowThrough(s, kDpi, i % 2 ? TScript::Thai : TScript::English);
         }},
        {"text page", true, [&](QImage &s, int i) { DrawText(s, kDpi, TScript::Thai, 0, 0, i); }},
    };
    std::printf("kind\tformat\tpages\tdropped\tlowest score\thighest score\n");
    for (const Kind &kind : kinds)
        for (TImageFormat format : {ifBlackWhite, ifGray256}) {
            int dropped = 0;
            // low starts high and high starts at 0, so the first page's score sets both. With zero
            // pages they are printed unchanged.
            double low = 1e30, high = 0;
            for (int i = 0; i < perKind; ++i) {
                QImage sheet = Sheet(kWidth, kHeight);
                kind.make(sheet, i);
                const TBlankVerdict v = test.Judge(*ToPage(sheet, format, kDpi));
                // Adds 1 for each page judged blank.
                dropped += v.Blank;
                low = std::min(low, v.Score);
                high = std::max(high, v.Score);
            }
            std::printf("%s (%s)\t%s\t%d\t%d\t%.2f\t%.2f\n", kind.name, kind.content ? "content" : "blank",
                        FormatName(format), perKind, dropped, low, high);
            std::fflush(stdout);
        }
    return 0;
}

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Process CPU time counts all threads, so a step that uses several threads can show more CPU
    // time than wall time.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Median wall-clock time and median processor time (all threads) of runs.
QString Median(int runs, const std::function<void()> &f)
{
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuMs();
        f();
        cpu.push_back(CpuMs() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    // The runs used here are odd (15, 9, 5), so index size/2 is the exact middle; for example, 9
    // runs give index 4.
    return QStringLiteral("%1\t%2").arg(wall[wall.size() / 2], 0, 'f', 1).arg(cpu[cpu.size() / 2], 0, 'f', 1);
}

int Speed()
{
    std::mt19937 random(7);
    QImage text = Sheet(kWidth, kHeight);
    // Turned by 3.2 degrees, the angle named in the rows below, so measuring and straightening
    // both have a non-zero skew to work on.
    DrawText(text, kDpi, TScript::Thai, 3.2);
    const auto textPage = ToPage(text, ifBlackWhite, kDpi);
    QImage noisy = Sheet(kWidth, kHeight);
    AddDarkBorders(noisy, kDpi, random);
    AddPunchHoles(noisy, kDpi, random);
    AddSpeckle(noisy, random, 5000);
    const auto blankPage = ToPage(noisy, ifBlackWhite, kDpi);
    // The same drawn text as the 1-bit page, so the two straighten rows differ only in format.
    const auto greyPage = ToPage(text, ifGray256, kDpi);
    TBlankTest test;
    TDibGraphic out;
    // The target is printed as given, with "-" where none is set. Nothing compares the times
    // against it.
    auto row = [](const char *operation, const char *page, const QString &times, const char *target) {
        std::printf("%s\t%s\t%s\t%s\n", operation, page, qPrintable(times), target);
        std::fflush(stdout);
    };
    // out is reused by every run, so each straighten writes over the previous result.
    auto straighten = [&](const TDibGraphic &page) {
        TStraightenTransform t;
        t.ApplyOnDest(page, out);
    };
    std::printf("operation\tpage\tmedian wall ms\tmedian cpu ms (all threads)\ttarget ms\n");
    row("blank test", "A4 300 dpi 1-bit, noisy blank", Median(15, [&] { test.Judge(*blankPage); }), "20");
    row("blank test", "A4 300 dpi 1-bit, full text", Median(15, [&] { test.Judge(*textPage); }), "20");
    row("skew measure", "A4 300 dpi 1-bit, text at 3.2 deg", Median(9, [&] { MeasureSkew(*textPage); }), "-");
    row("straighten", "A4 300 dpi 1-bit, text at 3.2 deg", Median(9, [&] { straighten(*textPage); }), "150");
    row("straighten", "A4 300 dpi grey, text at 3.2 deg", Median(5, [&] { straighten(*greyPage); }), "-");
    return 0;
}

// Text pages of both scripts and formats in all four orientations, and pages
// with too little text: the turn the upright transform makes.
int Upright(int perKind)
{
    std::printf("script\tformat\tturned\tpages\tright\twrong\tleft alone\tmedian wall ms\tmedian cpu ms\n");
    TUprightTransform upright;
    int total = 0, right = 0;
    for (TScript script : {TScript::Thai, TScript::English})
        for (TImageFormat format : {ifBlackWhite, ifGray256})
            for (int turned : {0, 90, 180, 270}) {
                int good = 0, wrong = 0, alone = 0;
                std::vector<double> ms, cpu;
                for (int i = 0; i < perKind; ++i) {
                    QImage sheet = Sheet(kWidth, kHeight);
                    // Letters of a few paragraphs, some pages only half full.
                    DrawText(sheet, kDpi, script, 0, i % 3 == 2 ? 12 : 0, 37 * i);
                    const auto page = ToPage(sheet, format, kDpi);
                    TRotateTransform turn;
                    turn.Degrees = turned;
                    TDibGraphic crooked, out;
                    turn.ApplyOnDest(*page, crooked);
                    const auto start = std::chrono::steady_clock::now();
                    const double cpuStart = CpuMs();
                    upright.ApplyOnDest(crooked, out);
                    cpu.push_back(CpuMs() - cpuStart);
                    ms.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                    // The turn that undoes a known one: 90 needs 270, 270 needs 90, and 0 stays 0.
                    const int expected = (360 - turned) % 360;
                    if (!upright.Measured.Found)
                        ++alone;
                    // An unturned page counts as right even when nothing was found, since leaving
                    // it alone is correct. A wrong angle that was found counts as wrong. A turned
                    // page with nothing found counts only as left alone.
                    if (upright.Measured.Degrees == expected && (upright.Measured.Found || expected == 0))
                        ++good;
                    else if (upright.Measured.Found)
                        ++wrong;
                }
                std::sort(ms.begin(), ms.end());
                std::sort(cpu.begin(), cpu.end());
                total += perKind;
                right += good;
                std::printf("%s\t%s\t%d\t%d\t%d\t%d\t%d\t%.0f\t%.0f\n", ScriptName(script), FormatName(format),
                            turned, perKind, good, wrong, alone, ms[ms.size() / 2], cpu[cpu.size() / 2]);
                std::fflush(stdout);
            }
    // Percentage over all text pages. total is at least 16 because perKind is at least 1 here.
    std::printf("# right %d of %d (%.1f %%)\n", right, total, 100.0 * right / total);
    // Pages with too little to read must stay as they are.
    std::mt19937 random(11);
    int turnedAnyway = 0, pages = 0;
    for (int i = 0; i < perKind; ++i)
        for (TImageFormat format : {ifBlackWhite, ifGray256}) {
            QImage sheets[3] = {Sheet(kWidth, kHeight), Sheet(kWidth, kHeight), Sheet(kWidth, kHeight)};
            AddSpeckle(sheets[0], random, 4000, 3);
            DrawSignature(sheets[1], kDpi, random);
            DrawStamp(sheets[2], kDpi);
            for (const QImage &sheet : sheets) {
                TDibGraphic out;
                upright.ApplyOnDest(*ToPage(sheet, format, kDpi), out);
                // Only a turn that was found and is non-zero counts against a page without text.
                turnedAnyway += upright.Measured.Found && upright.Measured.Degrees != 0;
                ++pages;
            }
        }
    std::printf("# pages without text (speckle, signature, stamp): %d, turned %d\n", pages, turnedAnyway);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets QGuiApplication start, and text be drawn into QImages, without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const char *what = argc > 1 ? argv[1] : "all";
    int perKind = 25;
    // Options are scanned only after the first argument, and --pages needs a value after it. atoi
    // gives 0 for a value that is not a number.
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--pages") == 0)
            perKind = std::atoi(argv[i + 1]);
    const bool all = std::strcmp(what, "all") == 0;
    // Speed runs first when all are chosen. A name that matches no bench runs nothing and prints
    // nothing.
    if (all || std::strcmp(what, "speed") == 0)
        Speed();
    if (all || std::strcmp(what, "skew") == 0)
        Skew();
    if (all || std::strcmp(what, "blank") == 0)
        Blank(perKind);
    if (all || std::strcmp(what, "upright") == 0)
        Upright(std::max(1, perKind / 5));
    return 0;
}
