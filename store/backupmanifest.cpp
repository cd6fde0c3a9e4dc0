/*
 * Writes, reads and checks a backup's manifest: a key=value text file beside the backup holding
 * its SHA-256, size, rows per table, version and UTC time. WriteManifest writes a private ".new"
 * work file, then puts it in place through ReplaceFile. ReadManifest parses the file and rejects
 * anything it cannot use. MismatchOf rehashes the backup and compares size and hash. RowMismatchOf
 * compares the manifest's rows with counts from a restored database. RowsInReport collects those
 * counts from gbak's verbose output.
 */
#include "store/backupmanifest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include "platform/db/connection.h"
#include "store/archivefiles.h"

namespace {

// The only format value WriteManifest writes and the only one ReadManifest accepts.
constexpr const char *kFormat = "1";

} // namespace

const QStringList &FilingStoreTables()
{
    static const QStringList tables{QStringLiteral("GROUPFILE"), QStringLiteral("DOCUMENT"),
                                    QStringLiteral("IMAGEFILE"), QStringLiteral("OTHERFILE")};
    return tables;
}

QString ManifestPathOf(const QString &backupFile) { return backupFile + QStringLiteral(".manifest"); }

QByteArray HashFile(const QString &path, qint64 *size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError("Cannot read " + path.toStdString() + ": " + f.errorString().toStdString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the whole file through the device; the size is read only after that.
    if (!hash.addData(&f))
        throw EDatabaseError("Cannot read " + path.toStdString() + ": " + f.errorString().toStdString());
    if (size)
        *size = f.size();
    // The hex digest is lowercase; ReadManifest lowercases the stored value so the comparison in
    // MismatchOf is not thrown off by case.
    return hash.result().toHex();
}

TRowCounts RowsInReport(const QStringList &lines)
{
    // gbak's verbose words; the table name is the last word of its line.
    static const QRegularExpression table(QStringLiteral("(?:writing|restoring) data for table (\\S+)\\s*$"));
    static const QRegularExpression records(QStringLiteral("^\\s*(?:gbak:)?\\s*(\\d+) records (?:written|restored)"));
    TRowCounts rows;
    QString current;
    for (const QString &line : lines) {
        if (auto m = table.match(line); m.hasMatch()) {
            // Quotes are removed so a quoted table name equals its name in FilingStoreTables.
            current = m.captured(1).remove(QLatin1Char('"'));
            continue;
        }
        if (auto m = records.match(line); m.hasMatch() && !current.isEmpty()) {
            rows[current] = m.captured(1).toLongLong();
            current.clear();
        }
    }
    return rows;
}

void WriteManifest(const QString &path, const TBackupManifest &manifest, mode_t mode)
{
    QByteArray text;
    text += QByteArray("format=") + kFormat + '\n';
    text += "sha256=" + manifest.Sha256 + '\n';
    text += "size=" + QByteArray::number(manifest.Size) + '\n';
    for (const auto &[table, n] : manifest.Rows)
        text += "rows." + table.toUtf8() + '=' + QByteArray::number(n) + '\n';
    text += "version=" + manifest.Version.toUtf8() + '\n';
    // Time is written in UTC, ISO form, so reading it back does not depend on the local zone.
    text += "time=" + manifest.Time.toUTC().toString(Qt::ISODate).toUtf8() + '\n';
    // An interrupted write leaves only this ".new" file, which RemoveLeftovers deletes; the old
    // manifest stays whole.
    const QString work = path + QStringLiteral(".new");
    WritePrivateFile(work, text, mode);
    ReplaceFile(work, path);
}

std::optional<TBackupManifest> ReadManifest(const QString &path)
{
    QFile f(path);
    // A missing manifest gives nullopt rather than an error, so callers can tell "no manifest"
    // from "unreadable manifest".
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError("Cannot read " + path.toStdString() + ": " + f.errorString().toStdString());
    TBackupManifest m;
    bool format = false;
    // A manifest is a few hundred bytes; anything far larger is not one.
    const QByteArray all = f.read(64 * 1024);
    for (const QByteArray &raw : all.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const int eq = line.indexOf('=');
        // eq <= 0 covers a line with no '=' and a line that starts with '='.
        if (eq <= 0)
            throw EDatabaseError(path.toStdString() + " is not a backup manifest");
        const QByteArray key = line.left(eq), value = line.mid(eq + 1);
        // ok changes only for the numeric keys; unknown keys are skipped without error.
        bool ok = true;
        if (key == "format")
            format = value == kFormat;
        else if (key == "sha256")
            m.Sha256 = value.toLower();
        else if (key == "size")
            m.Size = value.toLongLong(&ok);
        else if (key.startsWith("rows."))
            m.Rows[QString::fromUtf8(key.mid(5))] = value.toLongLong(&ok);
        else if (key == "version")
            m.Version = QString::fromUtf8(value);
        else if (key == "time")
            m.Time = QDateTime::fromString(QString::fromUtf8(value), Qt::ISODate);
        if (!ok)
            throw EDatabaseError(path.toStdString() + ": \"" + line.toStdString() + "\" is not a number");
    }
    // The format key must be present and equal kFormat, the hash must be 64 characters (SHA-256 in
    // hex), and the size must not be negative.
    if (!format || m.Sha256.size() != 64 || m.Size < 0)
        throw EDatabaseError(path.toStdString() + " is not a backup manifest Borvane can read");
    return m;
}

QString MismatchOf(const TBackupManifest &manifest, const QString &backupFile)
{
    qint64 size = -1;
    const QByteArray sha = HashFile(backupFile, &size);
    // When both differ, the size mismatch is the one reported.
    if (size != manifest.Size)
        return QStringLiteral("%1 is %2 bytes long; its manifest says %3").arg(backupFile).arg(size).arg(manifest.Size);
    if (sha != manifest.Sha256)
        return QStringLiteral("%1 has changed since it was written: its SHA-256 is %2, its manifest says %3")
            .arg(backupFile, QString::fromLatin1(sha), QString::fromLatin1(manifest.Sha256));
    return {};
}

QString RowMismatchOf(const TBackupManifest &manifest, const TRowCounts &counted)
{
    QStringList diffs;
    for (const QString &table : FilingStoreTables()) {
        const auto want = manifest.Rows.find(table);
        const auto got = counted.find(table);
        // -1 stands for a table absent on one side, so it never equals a real count. Example: the
        // manifest says DOCUMENT=5 and nothing was counted, giving "DOCUMENT has -1 rows, the
        // manifest says 5". Tables outside FilingStoreTables are not compared.
        const qint64 w = want == manifest.Rows.end() ? -1 : want->second;
        const qint64 g = got == counted.end() ? -1 : got->second;
        if (w != g)
            diffs << QStringLiteral("%1 has %2 rows, the manifest says %3").arg(table).arg(g).arg(w);
    }
    return diffs.join(QStringLiteral("; "));
}
