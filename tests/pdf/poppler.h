#pragma once
// Reading PDF files back with poppler's own tools (pdfinfo, pdftoppm,
// pdftotext) and qpdf's check, as a user's reader would see them.
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

struct TProgramRun {
    int exitCode = -1;
    QString out, err;
};

inline TProgramRun RunProgram(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// pdfinfo's "Key: value" lines, with the page sizes asked for every page.
struct TPdfInfoRead {
    bool ok = false;
    int pages = 0;
    QString title, author, creationDate;
    std::vector<QSizeF> sizes; // in points
};

inline TPdfInfoRead ReadPdfInfo(const QString &file)
{
    TPdfInfoRead info;
    const TProgramRun run = RunProgram(QStringLiteral("pdfinfo"),
                                       {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                        QStringLiteral("9999"), QStringLiteral("-isodates"), file});
    if (run.exitCode != 0)
        return info;
    info.ok = true;
    static const QRegularExpression size(QStringLiteral("^Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"));
    for (const QString &line : run.out.split(QLatin1Char('\n'))) {
        const QString value = line.section(QLatin1Char(':'), 1).trimmed();
        if (line.startsWith(QLatin1String("Pages:")))
            info.pages = value.toInt();
        else if (line.startsWith(QLatin1String("Title:")))
            info.title = value;
        else if (line.startsWith(QLatin1String("Author:")))
            info.author = value;
        else if (line.startsWith(QLatin1String("CreationDate:")))
            info.creationDate = value;
        else if (const auto m = size.match(line); m.hasMatch())
            info.sizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return info;
}

// Page `page` rendered at xDpi x yDpi by pdftoppm, as an RGB image (its PPM
// output: the PNG output carries colour settings that readers apply); only
// the given area of the rendered pixels when one is given (Qt reads no PPM
// taller or wider than 32,767 pixels).
inline QImage RenderPage(const QString &file, int page, int xDpi, int yDpi, const QRect &area = {})
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QStringList args = {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                        QStringLiteral("-rx"), QString::number(xDpi), QStringLiteral("-ry"), QString::number(yDpi)};
    if (!area.isNull())
        args << QStringLiteral("-x") << QString::number(area.x()) << QStringLiteral("-y") << QString::number(area.y())
             << QStringLiteral("-W") << QString::number(area.width()) << QStringLiteral("-H")
             << QString::number(area.height());
    const TProgramRun run = RunProgram(QStringLiteral("pdftoppm"), args << QStringLiteral("-singlefile") << file << prefix);
    if (run.exitCode != 0)
        return {};
    return QImage(prefix + QStringLiteral(".ppm")).convertToFormat(QImage::Format_RGB888);
}

// The image of page `page` as stored, decoded by pdfimages (no rendering).
inline QImage StoredImage(const QString &file, int page)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("image"));
    const TProgramRun run = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-f"), QString::number(page),
                                                                     QStringLiteral("-l"), QString::number(page),
                                                                     file, prefix});
    if (run.exitCode != 0)
        return {};
    for (const char *suffix : {"-000.ppm", "-000.pgm", "-000.pbm"})
        if (QFile::exists(prefix + QLatin1String(suffix)))
            return QImage(prefix + QLatin1String(suffix)).convertToFormat(QImage::Format_RGB888);
    return {};
}

inline QString PdfText(const QString &file, const QStringList &options = {})
{
    return RunProgram(QStringLiteral("pdftotext"), QStringList(options) << file << QStringLiteral("-")).out;
}

// qpdf --check's verdict: true when it finds nothing wrong (no warnings either).
inline bool QpdfCheckClean(const QString &file, QString *report = nullptr)
{
    const TProgramRun run = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    if (report)
        *report = run.out + run.err;
    return run.exitCode == 0 && run.out.contains(QLatin1String("No syntax or stream encoding errors found"));
}

// Each page's /UserUnit (1 where it has none), in page order, from qpdf's
// JSON of the pages.
inline std::vector<int> PageUserUnits(const QString &file)
{
    const TProgramRun run = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--json=2"),
                                                                QStringLiteral("--json-key=pages"),
                                                                QStringLiteral("--json-key=qpdf"), file});
    std::vector<int> units;
    if (run.exitCode != 0)
        return units;
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QJsonObject objects = json.value(QStringLiteral("qpdf")).toArray().at(1).toObject();
    for (const QJsonValue &page : json.value(QStringLiteral("pages")).toArray()) {
        const QString id = page.toObject().value(QStringLiteral("object")).toString(); // "3 0 R"
        const QString key = QStringLiteral("obj:") + id;
        const QJsonValue unit = objects.value(key).toObject().value(QStringLiteral("value")).toObject().value(
            QStringLiteral("/UserUnit"));
        units.push_back(unit.isDouble() ? unit.toInt() : 1);
    }
    return units;
}
