#pragma once
// The proof a backup carries beside it: "TAMBRA.GBK.manifest" holds the
// SHA-256 and size of the backup file, how many rows each table of the
// filing store had when gbak read it, the program version and the time.
// A backup whose file no longer matches its manifest is never restored.
//
//   TBackupManifest m = ManifestFromReport(reportLines);
//   m.Sha256 = HashFile(backup, &m.Size);
//   WriteManifest(ManifestPathOf(backup), m, 0640);
//   ...
//   std::optional<TBackupManifest> kept = ReadManifest(ManifestPathOf(backup));
//   QString why = MismatchOf(*kept, backup); // empty: the file is the one backed up
//
// The file is plain text, one "key=value" a line, so an administrator can
// read it:
//
//   format=1
//   sha256=9f86d0...
//   size=326121472
//   rows.GROUPFILE=12
//   ...
//   version=0.1
//   time=2026-12-13T11:30:00Z
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <sys/types.h>

// The tables of the filing store, in the order gbak writes them.
const QStringList &FilingStoreTables();

using TRowCounts = std::map<QString, qint64>; // table name -> rows

struct TBackupManifest {
    QByteArray Sha256; // hex, lower case
    qint64 Size = -1;
    TRowCounts Rows;
    QString Version;
    QDateTime Time; // UTC
};

// Where the manifest of a backup file lies: beside it, ".manifest" added.
QString ManifestPathOf(const QString &backupFile);

// SHA-256 of a file (hex); size receives its length. Raises EDatabaseError
// when the file cannot be read.
QByteArray HashFile(const QString &path, qint64 *size);

// The rows gbak reports for each table in a verbose backup ("writing data
// for table X" followed by "N records written") or restore ("restoring data
// for table X", "N records restored"). Tables the report never names are
// missing from the result.
TRowCounts RowsInReport(const QStringList &lines);

// Writes the manifest into a new file with the given permission bits and
// puts it in place of path in one step. Raises EDatabaseError.
void WriteManifest(const QString &path, const TBackupManifest &manifest, mode_t mode);

// The manifest at path; nothing when there is no such file. Raises
// EDatabaseError when the file is there but is not a manifest.
std::optional<TBackupManifest> ReadManifest(const QString &path);

// Why backupFile is not the file the manifest describes (size or SHA-256);
// empty when it is.
QString MismatchOf(const TBackupManifest &manifest, const QString &backupFile);

// Why the counted rows differ from the manifest's; empty when they agree.
QString RowMismatchOf(const TBackupManifest &manifest, const TRowCounts &counted);
