/*
 * Reads the scan options, acquires every page from the scanner without its window, passes each
 * page through a page cleaner, and writes the kept pages as numbered BMP files. The output name is
 * only produced once a page has passed the cleaner, so only written pages advance the number.
 * Exceptions raised while scanning are printed and give status 1.
 */
#include "tools/borvane-img/scancommand.h"

#include <cstdio>
#include <functional>

#include "formats/bitmapgraphic.h"
#include "image/dibgraphic.h"
#include "image/stream.h"
#include "scan/pagecleaning.h"
#include "scan/scanner.h"

namespace {

// Each page goes through the image model and the BMP writer, so the file
// holds exactly the BMP data the page viewer would store for it. A page the
// cleaner leaves out is not written; false then.
bool WritePage(HGLOBAL dib, uint16_t xResolution, uint16_t yResolution, TPageCleaner &cleaner,
               const std::function<QString()> &nextPath)
{
    TDibGraphic page;
    page.LoadFromHDib(dib);
    // A resolution of 0 from the source leaves the value loaded from the DIB.
    if (xResolution)
        page.SetXDotsPerInch(xResolution);
    if (yResolution)
        page.SetYDotsPerInch(yResolution);
    if (!cleaner.Clean(page))
        return false;
    // nextPath is only called here, after Clean has accepted the page, so the number in the file
    // name advances only for pages actually written.
    TFileStream out(nextPath(), TFileStream::fmCreate);
    WriteBmp(page, out);
    return true;
}

// The program that runs the command prints its usage for status 2.
int Usage()
{
    std::fprintf(stderr, "borvane-img scan: wrong options\n");
    return 2;
}

} // namespace

int RunScanCommand(const QStringList &args)
{
    TImageFormat type = ifBlackWhite;
    int dpi = 200;
    QString prefix;
    TPageCleaning cleaning;
    // Options may come in any order. A value option with nothing after it fails the i + 1 test and
    // falls to the last branch, which reports usage because the option starts with "--".
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--straighten")) {
            cleaning.Straighten = true;
        } else if (a == QLatin1String("--upright")) {
            cleaning.TurnUpright = true;
        } else if (a == QLatin1String("--leave-out-blank")) {
            cleaning.LeaveOutBlank = true;
        } else if (a == QLatin1String("--blank-threshold") && i + 1 < args.size()) {
            bool ok = false;
            cleaning.BlankThreshold = args[++i].toDouble(&ok);
            // Negative thresholds are refused, but zero is allowed.
            if (!ok || cleaning.BlankThreshold < 0)
                return Usage();
        } else if (a == QLatin1String("--type") && i + 1 < args.size()) {
            const QString t = args[++i];
            if (t == QLatin1String("bw"))
                type = ifBlackWhite;
            else if (t == QLatin1String("gray"))
                type = ifGray256;
            else if (t == QLatin1String("color"))
                type = ifRgb24;
            else
                return Usage();
        } else if (a == QLatin1String("--resolution") && i + 1 < args.size()) {
            bool ok = false;
            dpi = args[++i].toInt(&ok);
            // The upper bound keeps dpi within uint16_t, so the casts below cannot wrap.
            if (!ok || dpi < 1 || dpi > 32767)
                return Usage();
        } else if (!a.startsWith(QLatin1String("--")) && prefix.isEmpty()) {
            prefix = a;
        } else {
            return Usage();
        }
    }
    if (prefix.isEmpty())
        return Usage();
    try {
        TScanner scanner;
        scanner.ShowUI = false;
        scanner.ImageType = type;
        scanner.XResolution = static_cast<uint16_t>(dpi);
        scanner.YResolution = static_cast<uint16_t>(dpi);
        TPageCleaner cleaner(cleaning);
        int page = 0;
        // The unnamed pointer argument is ignored. WritePage's result is not needed here, because
        // page counts the written files and LeftOut counts the pages that were dropped.
        scanner.Acquire(nullptr, [&](HGLOBAL dib, uint16_t xResolution, void *, uint16_t yResolution) {
            WritePage(dib, xResolution, yResolution, cleaner,
                      [&] { return QStringLiteral("%1-%2.bmp").arg(prefix).arg(++page); });
        });
        // Nothing written and nothing left out means the source gave no page at all.
        if (page == 0 && cleaner.LeftOut() == 0) {
            std::fprintf(stderr, "No page was scanned\n");
            return 1;
        }
        // Pages left out are said, so none disappears unseen.
        if (cleaning.LeaveOutBlank)
            std::printf("%d page(s) scanned, %d blank page(s) left out\n", page, cleaner.LeftOut());
        else
            std::printf("%d page(s) scanned\n", page);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
