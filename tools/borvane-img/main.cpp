// borvane-img: the image library on the command line.
//
//   borvane-img info FILE
//       each image's class, width, height, pixel format and resolution, and
//       the number of images in the file
//   borvane-img convert IN OUT.bmp [--image N] [OPERATION ...]
//       writes image N (default 1) of IN, in any registered format, as the BMP
//       data pages are stored as, after the image operations given, in their
//       order (tools/borvane-img/operations.h; --help lists them)
//   borvane-img blank [--threshold MM2] FILE...
//       whether each page of the files is blank (cleanoperations.h)
//
//   borvane-img pdf OUT.pdf IN... [--jpeg-quality Q | --lossless]
//       every image of the inputs as the pages of one PDF file (pdfcommand.h)
//
// Files whose extension has no registered class are read by Qt's own readers,
// as the page viewer does. Exit status: 0 done, 1 failed, 2 bad usage.
#include "formats/bitmapgraphic.h"
#include "formats/fileload.h"
#include "formats/formats.h"
#include "formats/png/pnggraphic.h"
#include "image/registry.h"
#include "platform/core/commandline.h"
#include "tools/borvane-img/cleanoperations.h"
#include "tools/borvane-img/operations.h"
#include "tools/borvane-img/pdfcommand.h"
#include "tools/borvane-img/runtimedir.h"
#include "tools/borvane-img/scancommand.h"

#include <QString>

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Every command, one row each; the image operations follow from their table.
TUsage MakeUsage()
{
    return TUsage{
        "borvane-img",
        "COMMAND ARGUMENT ...",
        {
            {"info FILE", "each image's class, size, pixel format and resolution"},
            {"convert IN OUT.bmp [--image N] [OPERATION ...]", "write image N (default 1) of IN as BMP, after the operations"},
            {"blank [--threshold MM2] FILE...", "one line per page: file, page, blank or content, mm² of ink"},
            {"scan [--type bw|gray|color] [--resolution DPI] [--straighten] [--upright] [--leave-out-blank [--blank-threshold MM2]] PREFIX",
             "scan every page into PREFIX-1.bmp, PREFIX-2.bmp, ..."},
            {"pdf OUT.pdf IN... [--jpeg-quality Q | --lossless]", "every image of the INs as one page each of OUT.pdf"},
        },
        {
            {"--image N", "convert: the image of a multi-image file, from 1"},
            {"--threshold MM2", "blank: the square millimetres of ink a blank page may hold"},
            {"--straighten", "scan: straighten crooked pages as they arrive"},
            {"--upright", "scan: turn pages lying on their side or upside down the right way up"},
            {"--leave-out-blank", "scan: keep no blank page"},
            {"--blank-threshold MM2", "scan: the blank test's threshold, as blank --threshold"},
            {"--jpeg-quality Q", "pdf: JPEG quality 1 to 100 of the colour and grey pages"},
            {"--lossless", "pdf: keep every page image without loss"},
        },
        "Operations of convert, applied in the order given:\n" + OperationsHelp().toStdString()
            + "Status: 0 done, 1 failed, 2 wrong call.\n",
    };
}

int Usage(FILE *to = stderr)
{
    return PrintUsage(MakeUsage(), to);
}

int Info(const QString &fileName)
{
    bool named = false;
    const int count = VisitGraphicFileImages(fileName, [&](int i, const TDibGraphic &g) {
        if (!named)
            std::printf("%s\n", fileName.toLocal8Bit().constData());
        named = true;
        std::printf("image %d: %s %d x %d, %s (%d bits), %u x %u dpi\n", i, g.ClassName(), g.Width(), g.Height(),
                    ImageFormatDescription(g.ImageFormat()), ImageFormatBitCount(g.ImageFormat()),
                    unsigned(g.XDotsPerInch()), unsigned(g.YDotsPerInch()));
    });
    std::printf("images: %d\n", count);
    return 0;
}

int Convert(const QString &in, const QString &out, int index,
            const std::vector<std::unique_ptr<TImageTransform>> &operations)
{
    if (GraphicClassForFile(out) != GraphicClassOf<TBitmapGraphic>()) {
        std::fprintf(stderr, "borvane-img: %s: only BMP files can be written\n", out.toLocal8Bit().constData());
        return Usage();
    }
    const int count = index == 1 ? 1 : GraphicFileImageCount(in);
    if (index > count) {
        std::fprintf(stderr, "borvane-img: %s holds %d image(s); there is no image %d\n", in.toLocal8Bit().constData(),
                     count, index);
        return 1;
    }
    const std::unique_ptr<TDibGraphic> g = ApplyOperations(LoadGraphicFile(in, index), operations);
    // Written straight from the image memory: no copy into a TBitmapGraphic.
    TFileStream stream(out, TFileStream::fmCreate);
    WriteBmp(*g, stream);
    return 0;
}

// Whether the command needs the application object. Its start-up (platform
// plugin, font configuration, screens) costs a good part of a page's whole
// run, so it is made only for scanning (the scanner's message loop), for
// inputs whose reader draws or goes to Qt's readers, and when the session
// names a platform of its own, whose screen resolution images without one of
// their own would take. The codecs read alike without it: with no screen the
// resolution is 96 dpi, as the offscreen screen's is.
bool NeedsGuiApplication(int argc, char **argv)
{
    if (std::strcmp(argv[1], "scan") == 0)
        return true;
    if (std::strcmp(argv[1], "pdf") == 0 && PdfCommandNeedsGuiApplication(argc, argv))
        return true;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return true;
    // blank reads every file it is given.
    if (std::strcmp(argv[1], "blank") == 0) {
        for (int i = 2; i < argc; ++i)
            if (GraphicClassNeedsGuiApplication(GraphicClassForFile(QString::fromLocal8Bit(argv[i]))))
                return true;
        return false;
    }
    return argc >= 3 && GraphicClassNeedsGuiApplication(GraphicClassForFile(QString::fromLocal8Bit(argv[2])));
}

QStringList Arguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    if (TStandardOption o = FindStandardOption(argc, argv); o != TStandardOption::None)
        return AnswerStandardOption(o, MakeUsage());
    if (argc < 2)
        return Usage();
    // What the program and its page viewer read, so info and convert read it too.
    RegisterAllFormats();
    // libpng's warnings do not stop a read; they are shown, as the program shows them.
    SetPngWarningHook([](const std::string &message) { std::fprintf(stderr, "PNG Error: %s\n", message.c_str()); });
    std::optional<QGuiApplication> app;
    if (NeedsGuiApplication(argc, argv)) {
        // Text in metafiles needs the font database of a GUI application, and
        // the scanner's message loop an event loop; the tool draws nothing on
        // screen, so it needs no display either.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        UsePrivateRuntimeDir();
        app.emplace(argc, argv);
    }
    const QStringList arguments = app ? QCoreApplication::arguments() : Arguments(argc, argv);
    const char *command = argv[1];
    if (std::strcmp(command, "scan") == 0) {
        const int status = RunScanCommand(arguments.mid(2));
        return status == 2 ? Usage() : status;
    }
    try {
        if (std::strcmp(command, "pdf") == 0 || std::strcmp(command, "blank") == 0) {
            const int status = std::strcmp(command, "pdf") == 0 ? RunPdfCommand(arguments.mid(2))
                                                                : RunBlankCommand(arguments.mid(2));
            return status == 2 ? Usage() : status;
        }
        if (std::strcmp(command, "info") == 0 && argc == 3)
            return Info(QString::fromLocal8Bit(argv[2]));
        if (std::strcmp(command, "convert") == 0 && argc >= 4) {
            QStringList rest = arguments.mid(4);
            int index = 1;
            if (!rest.isEmpty() && rest[0] == QLatin1String("--image")) {
                bool ok = false;
                index = rest.value(1).toInt(&ok);
                if (!ok || index < 1)
                    return Usage();
                rest = rest.mid(2);
            }
            std::vector<std::unique_ptr<TImageTransform>> operations;
            try {
                operations = ParseOperations(rest);
            } catch (const EUsageError &e) {
                std::fprintf(stderr, "borvane-img: %s\n", e.what());
                return Usage();
            }
            return Convert(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), index, operations);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "borvane-img: %s\n", e.what());
        return 1;
    }
    return Usage();
}
