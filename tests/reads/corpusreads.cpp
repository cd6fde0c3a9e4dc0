/*
 * Builds and stores a table of what each corpus image decodes to. CorpusReads walks the corpus
 * folder recursively and keeps the files for which GraphicClassForFile finds a class. For each
 * file it gets the image count and loads every image, numbered from 1, writing one tab-separated
 * line per image that ends in an ImageDigest. Any exception becomes an error line through
 * ErrorLine, so one bad file or image does not stop the run. ReadTable and WriteTable move the
 * lines through a UTF-8 file, one per line.
 */
#include "tests/reads/corpusreads.h"

#include "formats/fileload.h"
#include "image/registry.h"
#include "tests/support/throws.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>

namespace {

// Nine columns. ErrorLine and the row format in CorpusReads must both produce nine fields, and the
// test keys each line by the first two.
const QString kHeader = QStringLiteral("file\timage\tclass\twidth\theight\tformat\tx-dpi\ty-dpi\tresult");

QString ErrorLine(const QString &file, int image, const std::exception &e)
{
    // Messages are kept on one line of the table.
    QString message = QString::fromUtf8(e.what());
    // A tab or newline inside the message would add a column or split the line, and ReadTable
    // splits on newlines.
    message.replace(u'\t', u' ').replace(u'\n', u' ');
    // Six dashes stand for the class, sizes, format and both resolutions, which are unknown when
    // reading failed.
    return QStringLiteral("%1\t%2\t-\t-\t-\t-\t-\t-\terror:%3:%4")
        .arg(file)
        .arg(image)
        .arg(QString::fromStdString(ClassNameOf(typeid(e))), message);
}

const char *FormatName(TImageFormat format)
{
    static const char *const names[] = {"ifBlackWhite", "ifGray16", "ifGray256", "ifColor16", "ifColor256", "ifRgb24"};
    // The array is indexed by the enum's value, so the names must stay in the enum's order. Any
    // value past ifRgb24 prints as "?".
    return format <= ifRgb24 ? names[format] : "?";
}

} // namespace

QString ImageDigest(const TDibGraphic &image)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const int bits = ImageFormatBitCount(image.ImageFormat());
    // The widths are computed in 64 bits so that width times bits cannot overflow. For example,
    // width 3 at 1 bit gives (3 + 7) / 8 = 1 visible byte and 8 - 3 = 5 spare bits.
    const qsizetype visible = qsizetype((int64_t(image.Width()) * bits + 7) / 8);
    const int spare = int(int64_t(visible) * 8 - int64_t(image.Width()) * bits);
    QByteArray row(visible, '\0');
    for (int y = 0; y < image.Height(); ++y) {
        // Only the visible bytes are copied, so a scan line's padding never reaches the hash.
        std::copy_n(image.ScanLine(y), visible, reinterpret_cast<uint8_t *>(row.data()));
        // The mask keeps the high 8 - spare bits. With spare 5 it is 0xE0, so stray low bits such
        // as 0x1F do not count.
        if (spare > 0)
            row[visible - 1] = char(uint8_t(row[visible - 1]) & uint8_t(0xFF << spare));
        hash.addData(row);
    }
    if (image.ImageFormat() != ifRgb24) {
        const TMaxLogPalette &palette = image.LogPalette();
        // Entries past 256 are ignored even if palNumEntries claims more. Each entry's fourth byte
        // is left out of the hash.
        for (int i = 0; i < std::min<int>(palette.palNumEntries, 256); ++i) {
            const TPaletteEntry &e = palette.palPalEntry[i];
            const char rgb[3] = {char(e.peRed), char(e.peGreen), char(e.peBlue)};
            hash.addData(QByteArrayView(rgb, 3));
        }
    }
    return QStringLiteral("sha256:") + QString::fromLatin1(hash.result().toHex());
}

QStringList CorpusReads(const QString &corpus)
{
    const QDir root(corpus);
    QStringList files;
    // QDirIterator gives no fixed order, so the list is sorted below to keep the table stable.
    QDirIterator it(corpus, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (GraphicClassForFile(path))
            files << root.relativeFilePath(path);
    }
    files.sort();

    QStringList lines{kHeader};
    for (const QString &file : files) {
        const QString path = root.filePath(file);
        int count = 0;
        try {
            // If the count cannot be read, the file gets a single error line under image 1.
            count = GraphicFileImageCount(path);
        } catch (const std::exception &e) {
            lines << ErrorLine(file, 1, e);
            continue;
        }
        // A count of 0 gives the file no line at all.
        for (int i = 1; i <= count; ++i) {
            try {
                const std::unique_ptr<TDibGraphic> g = LoadGraphicFile(path, i);
                lines << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9")
                             .arg(file)
                             .arg(i)
                             .arg(QString::fromLatin1(g->ClassName()))
                             .arg(g->Width())
                             .arg(g->Height())
                             .arg(QString::fromLatin1(FormatName(g->ImageFormat())))
                             .arg(g->XDotsPerInch())
                             .arg(g->YDotsPerInch())
                             .arg(ImageDigest(*g));
            } catch (const std::exception &e) {
                lines << ErrorLine(file, i, e);
            }
        }
    }
    return lines;
}

QStringList ReadTable(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A file that cannot be opened yields an empty list. SkipEmptyParts drops the empty part after
    // the final newline.
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool WriteTable(const QString &path, const QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Fails unless some bytes were written and the flush succeeds.
    return f.write((lines.join(u'\n') + u'\n').toUtf8()) > 0 && f.flush();
}
