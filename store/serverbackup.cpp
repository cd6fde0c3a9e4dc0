#include "store/serverbackup.h"

#include <QFileInfo>

#include "platform/db/create.h"
#include "platform/db/database.h"
#include "store/archivecheck.h"
#include "store/archivefiles.h"

namespace {

void PrepareOnServer(TIBService &service, const TArchiveChoice &archive)
{
    if (archive.IsLocal())
        throw EDatabaseError("No server named for a backup or restore on a server");
    PrepareService(service, archive.ServerName(), ArchiveServiceParams(archive));
}

TIBDatabase *Open(TIBDatabase &db, const TArchiveChoice &archive, const QString &database)
{
    TArchiveChoice target = archive;
    target.Database = database;
    ApplyArchive(target, db);
    return &db;
}

// The server's restore service writes over a database file that exists and
// that nobody has open, even when asked to create a new one: only a name that
// cannot be opened is a new database.
void CheckNewDatabase(const TArchiveChoice &archive, const QString &newDatabase)
{
    TIBDatabase probe;
    Open(probe, archive, newDatabase);
    try {
        probe.Connect();
    } catch (const EDatabaseError &e) {
        if (QString::fromUtf8(e.what()).contains(QLatin1String("Error while trying to open file")))
            return;
        throw;
    }
    probe.Disconnect();
    throw EDatabaseError("Database " + newDatabase.toStdString() + " exists already on "
                         + archive.ServerName().toStdString() + ": restore into a new database");
}

// The backup file as this machine sees it, when it can read it (the tool
// runs on the server, or the folder is shared under the same path).
bool ReadableHere(const QString &backupFile)
{
    const QFileInfo info(backupFile);
    return info.isAbsolute() && info.isFile() && info.isReadable();
}

} // namespace

TBackupResult BackupArchiveOnServer(const TArchiveChoice &archive, const QString &backupFile,
                                    const TServiceReport &report)
{
    TIBBackupService service;
    service.DatabaseName = archive.Database;
    service.BackupFile = QStringList{backupFile};
    // As on the embedded engine: no IgnoreChecksums, which makes the engine
    // refuse a database that others have open.
    service.Options = IgnoreLimbo | NoGarbageCollection;
    PrepareOnServer(service, archive);
    if (report.Started)
        report.Started();
    const QStringList lines = RunService(service, report, kBackupFinishedText,
                                         "Backup incomplete: the backup service stopped before it had finished");
    TBackupResult result;
    result.Backup = backupFile;
    result.FinalLine = FinalLineOf(lines);
    if (ReadableHere(backupFile)) {
        const mode_t mode = PrivateModeOf(backupFile);
        // The server made it with its own umask; only its owner may loosen that.
        try {
            SetFileMode(backupFile, mode);
        } catch (const EDatabaseError &) {}
        result.Proof = WriteBackupManifest(backupFile, lines, mode);
        result.Manifest = ManifestPathOf(backupFile);
    } else {
        result.Proof.Rows = RowsInReport(lines);
    }
    return result;
}

TRestoreResult RestoreArchiveOnServer(const TArchiveChoice &archive, const QString &backupFile,
                                      const QString &newDatabase, const TServiceReport &report)
{
    std::optional<TBackupManifest> manifest;
    if (ReadableHere(backupFile))
        manifest = CheckedManifestOf(backupFile);
    CheckNewDatabase(archive, newDatabase);
    TIBRestoreService service;
    PrepareOnServer(service, archive);
    if (report.Started)
        report.Started();
    RunRestore(service, backupFile, newDatabase, report);

    TRestoreResult result;
    TIBDatabase restored;
    Open(restored, archive, newDatabase);
    try {
        result.Rows = CheckRestoredArchive(restored, manifest ? &*manifest : nullptr);
    } catch (...) {
        // Not an archive the desks could use: it must not be put in use by mistake.
        try {
            DropDatabase(restored);
        } catch (...) {}
        throw;
    }
    restored.Disconnect();
    result.Verified = manifest.has_value();
    if (!manifest)
        result.Warnings << QStringLiteral("%1 has no manifest here: the restored database was checked to be a "
                                          "Borvane archive, but whether it holds everything that was backed up "
                                          "cannot be verified")
                               .arg(backupFile);
    return result;
}
