#include "platform/db/serverbackup.h"

#include "platform/db/database.h"
#include "platform/db/services.h"

namespace {

void Run(TIBService &service, const TArchiveChoice &archive, const TServiceLine &line, const QString &finalText,
         const char *whatStopped)
{
    if (archive.IsLocal())
        throw EDatabaseError("No server named for a backup or restore on a server");
    service.ServerName = archive.ServerName();
    service.LoginPrompt = false;
    service.Params = ArchiveServiceParams(archive);
    service.Verbose = true;
    service.Attach();
    WithAttached(service, [&] {
        service.ServiceStart();
        if (!ReadServiceReport(service, line, finalText))
            throw EDatabaseError(whatStopped);
    });
}

// The server's restore service writes over a database file that exists and
// that nobody has open, even when asked to create a new one: only a name that
// cannot be opened is a new database.
void CheckNewDatabase(const TArchiveChoice &archive, const QString &newDatabase)
{
    TIBDatabase probe;
    TArchiveChoice target = archive;
    target.Database = newDatabase;
    ApplyArchive(target, probe);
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

} // namespace

void BackupArchiveOnServer(const TArchiveChoice &archive, const QString &backupFile, const TServiceLine &line)
{
    TIBBackupService service;
    service.DatabaseName = archive.Database;
    service.BackupFile = QStringList{backupFile};
    // As on the embedded engine: no IgnoreChecksums, which makes the engine
    // refuse a database that others have open.
    service.Options = IgnoreLimbo | NoGarbageCollection;
    Run(service, archive, line, kBackupFinishedText,
        "Backup incomplete: the backup service stopped before it had finished");
}

void RestoreArchiveOnServer(const TArchiveChoice &archive, const QString &backupFile, const QString &newDatabase,
                            const TServiceLine &line)
{
    CheckNewDatabase(archive, newDatabase);
    TIBRestoreService service;
    service.DatabaseName = QStringList{newDatabase};
    service.BackupFile = QStringList{backupFile};
    service.Options = CreateNewDB;
    service.PageSize = 4096;
    service.PageBuffers = 3000;
    Run(service, archive, line, kRestoreFinishedText,
        "Restore incomplete: the backup file ended before the restore had finished");
}
