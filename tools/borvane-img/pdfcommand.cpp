/*
 * Reads the pdf options, then adds every image of every input file as one page of a single PDF
 * document and saves it. The options are removed from the list first, so they may stand anywhere.
 * The first argument that remains is the output, and the rest are inputs.
 */
#include "tools/borvane-img/pdfcommand.h"
#include "formats/fileload.h"
#include "formats/formats.h"
#include "image/registry.h"
#include "pdf/folderexport.h"
#include "pdf/pdfdocument.h"

#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

// The program that runs the command prints its usage for status 2.
int PdfUsage()
{
    std::fputs("borvane-img pdf: wrong options\n", stderr);
    return 2;
}

} // namespace

int RunPdfCommand(QStringList args)
{
    TPdfImageOptions options;
    // removeAll drops every occurrence, and any count above zero turns lossless on.
    options.Lossless = args.removeAll(QStringLiteral("--lossless")) > 0;
    if (const int i = args.indexOf(QStringLiteral("--jpeg-quality")); i >= 0) {
        bool ok = false;
        // value() yields an empty string when no value follows, so toInt fails and usage is
        // reported. A quality given together with --lossless is refused too.
        options.JpegQuality = args.value(i + 1).toInt(&ok);
        if (!ok || options.JpegQuality < 1 || options.JpegQuality > 100 || options.Lossless)
            return PdfUsage();
        args.remove(i, 2);
    }
    // At least the output and one input must remain.
    if (args.size() < 2)
        return PdfUsage();
    const QString out = args.takeFirst();
    TPdfDocument doc(options);
    // Each file is walked once, however many images it holds.
    for (const QString &in : args)
        VisitGraphicFileImages(in, [&doc](int, const TDibGraphic &page) { doc.AddPage(page); });
    TPdfInfo info;
    info.Title = QFileInfo(out).completeBaseName();
    info.Author = DefaultPdfAuthor();
    doc.Save(out, info);
    std::printf("wrote %d page(s) into %s\n", doc.PageCount(), out.toLocal8Bit().constData());
    return 0;
}

bool PdfCommandNeedsGuiApplication(int argc, char **argv)
{
    // Index 3 is the first argument after the program name, the command word and the output, when
    // the output comes first.
    for (int i = 3; i < argc; ++i)
        if (GraphicClassNeedsGuiApplication(GraphicClassForFile(QString::fromLocal8Bit(argv[i]))))
            return true;
    return false;
}
