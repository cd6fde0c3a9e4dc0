/*
 * CleanOperations gives convert two operations that take no arguments and each build a fresh
 * transform. RunBlankCommand reads --threshold and the file names, then judges every page of each
 * file with one TBlankTest and prints a tab-separated line per page. Bad options return 2 before
 * any file is read. An unreadable file sets status 1, and the files after it are still judged.
 */
#include "tools/borvane-img/cleanoperations.h"

#include "formats/fileload.h"
#include "image/blankpage.h"
#include "ocr/upright.h"
#include "transforms/straighten.h"

#include <cstdio>

const std::vector<TImageOperation> &CleanOperations()
{
    // The table is built once, on the first call, and shared by every later caller.
    static const std::vector<TImageOperation> table = {
        {"--deskew", "", 0, 0, "straighten crooked lines of text; white corners, same size",
         [](const QStringList &) { return std::make_unique<TStraightenTransform>(); }},
        {"--upright", "", 0, 0, "turn a page lying on its side or upside down the right way up",
         [](const QStringList &) { return std::make_unique<TUprightTransform>(); }},
    };
    return table;
}

int RunBlankCommand(const QStringList &args)
{
    TBlankTest test;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // A --threshold with no value after it falls to the next branch and is rejected as an
        // unknown option.
        if (args[i] == QLatin1String("--threshold") && i + 1 < args.size()) {
            bool ok = false;
            test.Threshold = args[++i].toDouble(&ok);
            // A threshold that is not a number, or is negative, is refused; zero is accepted.
            if (!ok || test.Threshold < 0) {
                std::fprintf(stderr, "borvane-img: '%s' is not a threshold in square millimetres\n",
                             args[i].toLocal8Bit().constData());
                return 2;
            }
        } else if (args[i].startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "borvane-img: unknown option '%s'\n", args[i].toLocal8Bit().constData());
            return 2;
        } else {
            files << args[i];
        }
    }
    if (files.isEmpty()) {
        std::fputs("borvane-img blank: no FILE\n", stderr);
        return 2;
    }
    int status = 0;
    for (const QString &file : files) {
        const QByteArray name = file.toLocal8Bit();
        try {
            // The file is walked once, however many pages it holds.
            VisitGraphicFileImages(file, [&](int page, const TDibGraphic &g) {
                const TBlankVerdict v = test.Judge(g);
                std::printf("%s\t%d\t%s\t%.2f\n", name.constData(), page, v.Blank ? "blank" : "content", v.Score);
            });
        } catch (const std::exception &e) {
            std::fprintf(stderr, "borvane-img: %s: %s\n", name.constData(), e.what());
            status = 1;
        }
        // Standard output is flushed after each file, so its lines are out before a later file's
        // error.
        std::fflush(stdout);
    }
    return status;
}
