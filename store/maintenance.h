#pragma once
// Looking after the database as a whole: backup into TAMBRA.GBK, restore from
// it, and emptying every table. No windows here: the main window's menu
// commands and borvane-admin both run these and add what they show around
// them. The same steps serve an archive on a Firebird server (serverbackup.h).
//
// Backup and restore never destroy the last good copy:
// - a backup is written to a new file that takes TAMBRA.GBK's place only when
//   the service has finished without error, with a manifest beside it
//   (backupmanifest.h) that proves later that the file is unchanged;
// - a restore first checks the backup against its manifest, builds a new
//   database, checks that it is a Borvane archive holding the rows the
//   manifest counts, and only then puts it in TAMBRA.GDB's place, keeping the
//   replaced file under a dated name beside it. A missing, cut-short,
//   changed or foreign backup therefore leaves TAMBRA.GDB exactly as it was,
//   and one wrong restore is one rename away from undone.
// Every file made here gets TAMBRA.GDB's permissions, never more; what a run
// that was killed left behind is removed by the next one.
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/db/services.h"
#include "store/backupmanifest.h"

class TIBDatabase;
class TIBStoredProc;

// File names beside the program.
inline constexpr const char *kDatabaseFileName = "TAMBRA.GDB";
inline constexpr const char *kBackupFileName = "TAMBRA.GBK";
// Where a backup or restore is built before it takes the real file's place
// (the restore's is a private folder holding the new database).
inline constexpr const char *kBackupWorkFileName = "TAMBRA.GBK.new";
inline constexpr const char *kRestoreWorkFileName = "TAMBRA.GDB.new";

// The services' log-in lines.
QStringList ServiceLoginParams();

// What a running service tells its caller.
struct TServiceReport {
    std::function<void()> Started;             // attached; the service starts next
    std::function<void(const QString &)> Line; // one line of the service's output
};

struct TBackupResult {
    QString Backup;            // the backup file
    QString Manifest;          // its manifest; empty when none could be written
    TBackupManifest Proof;     // what the manifest says
    QString FinalLine;         // gbak's last line ("... N bytes written")
};

struct TRestoreResult {
    QString KeptArchive;  // where the replaced archive was kept; empty when there was none
    bool Verified = false; // the backup matched its manifest and the rows their counts
    TRowCounts Rows;      // rows of the restored archive
    QStringList Warnings; // what the user should know (an unverifiable backup)
};

// Backs up db's database (db.Path on db.Server, in use or not) into
// programFolder + "TAMBRA.GBK" and writes its manifest. Raises the engine's
// error; TAMBRA.GBK is then left as it was.
TBackupResult BackupDatabase(TIBBackupService &service, const TIBDatabase &db, const QString &programFolder,
                             const TServiceReport &report);

// Restores programFolder + "TAMBRA.GBK" into programFolder + "TAMBRA.GDB"
// with the backup's own page size and 3000 page buffers; db gives the server
// and log-in and must be disconnected. Works when TAMBRA.GDB is damaged or
// missing. Raises EDatabaseError (a database another program holds, a
// missing, damaged or changed backup, a backup of another database);
// TAMBRA.GDB is then left as it was.
TRestoreResult RestoreDatabase(TIBRestoreService &service, const TIBDatabase &db, const QString &programFolder,
                               const TServiceReport &report);

// What a trial restore of a backup found (borvane-admin verify).
struct TVerifyResult {
    bool HasManifest = false;
    QString ManifestMismatch; // empty: the file is the one the manifest describes
    TBackupManifest Manifest;
    TRowCounts Rows;          // rows of the trial restore
    QString RestoreError;     // empty: restored, a Borvane archive, rows as the manifest says
    bool Good() const { return HasManifest && ManifestMismatch.isEmpty() && RestoreError.isEmpty(); }
};

// Checks backupFile against its manifest and restores it into a temporary
// database with the embedded engine, which is removed afterwards.
TVerifyResult VerifyBackup(const QString &backupFile, const TServiceReport &report);

// Runs CLEARALLDATA, then disconnects its connection. An error of the
// procedure leaves the connection as it was.
void EmptyAllData(TIBStoredProc &clearAllData);

// ---------------------------------------------------------------- shared steps
// For the server's flow beside this one.

// Attaches a service to the engine of server (empty: the embedded one).
void PrepareService(TIBService &service, const QString &server, const QStringList &loginParams);
// Starts an attached service and reads its report to the end, handing on each
// line; detaches it whatever happens. Raises EDatabaseError(whatStopped) when
// finalText never came. Returns every line of the report.
QStringList RunService(TIBService &service, const TServiceReport &report, const QString &finalText,
                       const char *whatStopped);
// Restores backupFile into the new database newDatabase on an attached service.
QStringList RunRestore(TIBRestoreService &service, const QString &backupFile, const QString &newDatabase,
                       const TServiceReport &report);
// The manifest of backupFile, refused (EDatabaseError) when the file no longer
// matches it; nothing when the backup has none.
std::optional<TBackupManifest> CheckedManifestOf(const QString &backupFile);
// Writes the manifest of a finished backup from the lines of its report.
TBackupManifest WriteBackupManifest(const QString &backupFile, const QStringList &report, mode_t mode);
// gbak's line that says it went through, or the last one.
QString FinalLineOf(const QStringList &report);
