// Reading printed Thai office pages at 300 dpi: how many of the words a user
// would look a page up by `search` finds, against raw Tesseract text matched
// exactly; and what reading a page in this process costs against the
// `tesseract` command on the same file.
//
//   bench_ocr OUTDIR [PAGES]
//   bench_ocr OUTDIR PAGES --reuse   index again what an earlier run read
//                                    (after a change to the index keys) and
//                                    count the words found, without reading
//   bench_ocr OUTDIR PAGES --reuse TEXTDIR   the same, taking a page's text
//                                    from TEXTDIR/pageN-grey.txt (or -scan)
//                                    where there is one, e.g. what the
//                                    `tesseract` command read with other
//                                    settings
//
// Each made-up page (bench/ocr/thaitext.h) is drawn with a TLWG font on an A4
// page twice: grey, and as a scanner gives it (turned by under a degree,
// blurred, cut to 1 bit, speckled). The pages, their word lists and an
// archive holding what was read are left in OUTDIR.
#include "bench/ocr/thaitext.h"
#include "formats/pageimage.h"
#include "formats/fileload.h"
#include "formats/formats.h"
#include "image/stream.h"
#include "ocr/normalise.h"
#include "ocr/ocrengine.h"
#include "platform/db/database.h"
#include "store/addpages.h"
#include "store/createstore.h"
#include "store/pagetext.h"
#include "store/textsearch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTransform>

#include <algorithm>
#include <cstdio>
#include <random>

#include <sys/resource.h>

namespace {

const QStringList kFonts{"Garuda", "Loma", "Norasi", "Kinnari", "Sawasdee", "Waree", "Umpush", "Laksaman"};

QImage RenderPage(const QStringList &lines, const QString &family)
{
    const int dpi = 300;
    QImage page(2480, 3508, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    QFont font(family);
    font.setPixelSize(14 * dpi / 72); // 14 pt, as office letters are printed
    QFontMetrics m(font);
    QPainter p(&page);
    p.setFont(font);
    p.setPen(Qt::black);
    const int lineHeight = m.lineSpacing() * 5 / 4;
    for (int i = 0; i < lines.size(); ++i) {
        int base = 300 + m.ascent() + i * lineHeight;
        if (base + m.descent() > page.height() - 200)
            qFatal("line %d does not fit on the page", i + 1); // its words would count as missed
        p.drawText(300, base, lines[i]);
    }
    return page;
}

// What a 1-bit office scanner makes of the page.
QImage ScanLike(const QImage &page, std::mt19937 &random)
{
    double angle = std::uniform_real_distribution<double>(0.3, 0.8)(random) * (random() % 2 ? 1 : -1);
    QImage turned(page.size(), QImage::Format_Grayscale8);
    turned.fill(Qt::white);
    {
        QPainter p(&turned);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(page.width() / 2.0, page.height() / 2.0);
        p.rotate(angle);
        p.translate(-page.width() / 2.0, -page.height() / 2.0);
        p.drawImage(0, 0, page);
    }
    // A 3x3 blur, a threshold a little off the middle, then speckle.
    QImage out(page.size(), QImage::Format_Mono);
    out.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    out.setDotsPerMeterX(page.dotsPerMeterX());
    out.setDotsPerMeterY(page.dotsPerMeterY());
    std::uniform_int_distribution<int> speck(0, 4000);
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int yy = std::clamp(y + dy, 0, page.height() - 1), xx = std::clamp(x + dx, 0, page.width() - 1);
                    sum += turned.constScanLine(yy)[xx];
                }
            bool black = sum / 9 < 140;
            int s = speck(random);
            if (s == 0)
                black = true; // dust
            else if (s == 1)
                black = false; // a dropped dot
            out.setPixel(x, y, black ? 1 : 0);
        }
    }
    return out;
}

double CpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long RssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

struct Tally {
    int words = 0, found = 0, rawExact = 0;
    long others = 0;
    double ours = 0, command = 0, oursCpu = 0, commandCpu = 0;
    int pages = 0;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ocr OUTDIR [PAGES [--reuse [TEXTDIR]]]\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    const int pages = argc > 2 ? std::atoi(argv[2]) : 6;
    RegisterAllFormats();
    std::mt19937 random(2025);

    const bool reuse = argc > 3 && QByteArray(argv[3]) == "--reuse";
    const QDir textDir(argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString());
    TIBDatabase db;
    db.Path = out.filePath(QStringLiteral("archive/TAMBRA.GDB"));
    if (!reuse) {
        QDir(out.filePath(QStringLiteral("archive"))).removeRecursively();
        out.mkpath(QStringLiteral("archive"));
        CreateFilingStore(db);
    }

    long rssBefore = RssKb();
    TOcrEngine engine;
    Tally tally[2];
    const char *kinds[2] = {"grey", "scan"};
    struct Stored {
        int page, kind, docNo, pageNo;
        QStringList words;
        QString raw;
    };
    std::vector<Stored> stored;
    for (int i = 0; i < pages && reuse; ++i) {
        // The pages are made again (same random numbers, same order) for
        // their word lists.
        TMadeUpPage made = MakeThaiPage(random, 20, 62);
        ScanLike(RenderPage(made.Lines, kFonts[i % kFonts.size()]), random);
        const QStringList &list = made.ContentWords;
        QFile words(out.filePath(QStringLiteral("page%1.words").arg(i)));
        words.open(QIODevice::WriteOnly);
        words.write(list.join(QLatin1Char('\n')).toUtf8());
        for (int k = 0; k < 2; ++k) {
            TIBQuery q(&db);
            q.SelectSQL = QStringLiteral("SELECT T.DOCNO, T.PAGENO, T.CONTENT FROM PAGETEXT T JOIN DOCUMENT D ON "
                                         "D.DOCNO = T.DOCNO JOIN GROUPFILE G ON G.GROUPID = D.GROUPID "
                                         "WHERE D.DESCRIPT = '%1' AND G.DESCRIPT = '%2'")
                              .arg(QStringLiteral("แฟ้ม %1").arg(i), QStringLiteral("ตู้ %1").arg(QLatin1String(kinds[k])));
            q.Open();
            int docNo = int(q.Fields()[0]->AsInteger()), pageNo = int(q.Fields()[1]->AsInteger());
            QString text = QString::fromUtf8(q.Fields()[2]->AsBytes());
            q.Close();
            QFile textFile(textDir.filePath(QStringLiteral("page%1-%2.txt").arg(i).arg(QLatin1String(kinds[k]))));
            if (argc > 4 && textFile.open(QIODevice::ReadOnly))
                text = QString::fromUtf8(textFile.readAll());
            StorePageText(db, docNo, pageNo, QStringLiteral("bench"), QString(),
                          {text, {}, TOcrEngine::Version(), engine.Languages()});
            stored.push_back({i, k, docNo, pageNo, list, text});
            tally[k].pages++;
        }
    }
    for (int i = 0; i < pages && !reuse; ++i) {
        TMadeUpPage made = MakeThaiPage(random, 20, 62);
        QImage grey = RenderPage(made.Lines, kFonts[i % kFonts.size()]);
        QImage images[2] = {grey, ScanLike(grey, random)};
        QFile words(out.filePath(QStringLiteral("page%1.words").arg(i)));
        words.open(QIODevice::WriteOnly);
        words.write(made.ContentWords.join(QLatin1Char('\n')).toUtf8());
        for (int k = 0; k < 2; ++k) {
            // BMP: both readers take its pixels as they are (a PNG without a
            // gamma chunk is read with a gamma correction by Borvane and
            // without one by Leptonica, so the two would not read the same
            // grey page), as pages scanned into the archive are read.
            QString file = out.filePath(QStringLiteral("page%1-%2.bmp").arg(i).arg(QLatin1String(kinds[k])));
            images[k].save(file);
            // Ours: the file read as the program reads it, then the engine;
            // and the command on the same file with the same languages, page
            // segmentation and threshold (one column, adaptive Otsu, as the
            // engine reads). The
            // two take turns at going first, so a busy machine weighs on both.
            // Processor time is taken too: on a shared machine it says more
            // than wall time about what reading costs.
            QElapsedTimer t;
            std::unique_ptr<TDibGraphic> image;
            TOcrResult result;
            double ours = 0, command = 0, oursCpu = 0, commandCpu = 0;
            for (int turn = 0; turn < 2; ++turn) {
                t.start();
                if ((turn + i + k) % 2 == 0) {
                    double cpu = CpuSeconds(RUSAGE_SELF);
                    image = LoadGraphicFile(file, 1);
                    result = engine.Read(*image);
                    ours = t.nsecsElapsed() / 1e9;
                    oursCpu = CpuSeconds(RUSAGE_SELF) - cpu;
                } else {
                    double cpu = CpuSeconds(RUSAGE_CHILDREN);
                    QProcess::execute(
                        QStringLiteral("tesseract"),
                        {file, out.filePath(QStringLiteral("page%1-%2").arg(i).arg(QLatin1String(kinds[k]))),
                         QStringLiteral("-l"), QStringLiteral("tha+eng"), QStringLiteral("--psm"),
                         QStringLiteral("4"), QStringLiteral("-c"), QStringLiteral("thresholding_method=1"),
                         QStringLiteral("quiet")});
                    command = t.nsecsElapsed() / 1e9;
                    commandCpu = CpuSeconds(RUSAGE_CHILDREN) - cpu;
                }
            }
            tally[k].ours += ours;
            tally[k].command += command;
            tally[k].oursCpu += oursCpu;
            tally[k].commandCpu += commandCpu;
            tally[k].pages++;
            std::printf("page %d %s (%s): ours %.2f s (cpu %.2f s), tesseract command %.2f s (cpu %.2f s), %zu words "
                        "read\n",
                        i, kinds[k], qPrintable(kFonts[i % kFonts.size()]), ours, oursCpu, command, commandCpu,
                        result.Words.size());
            std::fflush(stdout);
            int doc = FindOrCreateFolder(db, QStringLiteral("ตู้ %1").arg(QLatin1String(kinds[k])),
                                         QStringLiteral("แฟ้ม %1").arg(i));
            int pageNo = AddPageImage(db, doc, PageImageBytes(*image));
            StorePageText(db, doc, pageNo, QStringLiteral("bench"), QString(), result);
            stored.push_back({i, k, doc, pageNo, made.ContentWords, result.Text});
        }
    }
    long rssAfter = RssKb();
    for (const Stored &s : stored) {
        Tally &t = tally[s.kind];
        for (const QString &w : s.words) {
            std::vector<TSearchHit> hits = SearchPageText(db, w);
            bool found = std::any_of(hits.begin(), hits.end(),
                                     [&](const TSearchHit &h) { return h.DocNo == s.docNo && h.PageNo == s.pageNo; });
            t.words++;
            t.found += found;
            t.others += long(hits.size()) - (found ? 1 : 0);
            t.rawExact += s.raw.contains(w);
            if (!found) {
                // Not read at all, or read but not where the index lists a word start.
                bool inText = NormaliseForSearch(s.raw).Text.contains(NormaliseForSearch(w).Text);
                std::printf("  missed on page %d %s: %s%s\n", s.page, kinds[s.kind], qPrintable(w),
                            inText ? " (in the text read, not at a listed word start)" : "");
            }
        }
    }
    db.Disconnect();
    std::printf("\n| pages | words | found by search | raw text, exact | other pages per query |\n"
                "|---|---|---|---|---|\n");
    Tally all;
    for (int k = 0; k < 3; ++k) {
        const Tally &t = k < 2 ? tally[k] : all;
        std::printf("| %s x %d | %d | %.1f %% | %.1f %% | %.2f |\n", k < 2 ? kinds[k] : "all", t.pages, t.words,
                    100.0 * t.found / t.words, 100.0 * t.rawExact / t.words, double(t.others) / t.words);
        if (k < 2) {
            all.pages += t.pages;
            all.words += t.words;
            all.found += t.found;
            all.rawExact += t.rawExact;
            all.others += t.others;
            all.ours += t.ours;
            all.command += t.command;
            all.oursCpu += t.oursCpu;
            all.commandCpu += t.commandCpu;
        }
    }
    if (reuse)
        return 0;
    std::printf("\n| pages | ours s/page | command s/page | ours / command | ours cpu s/page | command cpu s/page | "
                "ours / command, cpu |\n|---|---|---|---|---|---|---|\n");
    for (int k = 0; k < 3; ++k) {
        const Tally &t = k < 2 ? tally[k] : all;
        std::printf("| %s x %d | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", k < 2 ? kinds[k] : "all", t.pages,
                    t.ours / t.pages, t.command / t.pages, t.ours / t.command, t.oursCpu / t.pages,
                    t.commandCpu / t.pages, t.oursCpu / t.commandCpu);
    }
    std::printf("\nin-process: %.1f pages per minute (wall, machine as loaded), %.1f pages per processor-minute; "
                "peak memory %ld MB before the engine, %ld MB after reading\n",
                60.0 * all.pages / all.ours, 60.0 * all.pages / all.oursCpu, rssBefore / 1024, rssAfter / 1024);
    return 0;
}
