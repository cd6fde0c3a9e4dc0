#include "store/maintenance.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/db/database.h"

namespace {

// Flushes a finished file (and the folder entry that will name it) to disk,
// so the copy that replaces the old one survives a power cut.
void SyncPath(const QString &path)
{
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Puts a finished work file in place of target in one step: a reader sees
// either the old file or the new one, never a half-written one.
void ReplaceFile(const QString &work, const QString &target)
{
    SyncPath(work);
    if (::rename(QFile::encodeName(work).constData(), QFile::encodeName(target).constData()) != 0) {
        std::string why = std::strerror(errno);
        QFile::remove(work);
        throw EDatabaseError("Cannot replace " + target.toStdString() + ": " + why);
    }
    SyncPath(QFileInfo(target).absolutePath());
}

// An attachment of our own to the database a service works on, held for the
// whole run. It fails at once with the engine's error when another program
// has the database open (the embedded engine lets one process at a time in),
// and keeps others out until the run is over.
class DatabaseHold {
public:
    DatabaseHold(const TIBDatabase &db, const QString &path)
    {
        hold_.Path = path;
        hold_.Server = db.Server;
        hold_.UserName = db.UserName;
        hold_.Password = db.Password;
        if (!db.Server.isEmpty() || QFileInfo::exists(path))
            hold_.Connect();
    }
    void Release() { hold_.Disconnect(); }

private:
    TIBDatabase hold_;
};

void PrepareService(TIBService &service, const TIBDatabase &db)
{
    service.ServerName = db.Server;
    service.LoginPrompt = false;
    // Emptied on every run: entries left from an earlier run would be passed twice.
    service.Params = ServiceLoginParams();
    service.Attach();
}

} // namespace

QStringList ServiceLoginParams() { return {QStringLiteral("user_name=sysdba"), QStringLiteral("password=plumtrees")}; }

void BackupDatabase(TIBBackupService &service, const TIBDatabase &db, const QString &programFolder,
                    const TServiceReport &report)
{
    const QString target = programFolder + QLatin1String(kBackupFileName);
    const QString work = programFolder + QLatin1String(kBackupWorkFileName);
    service.DatabaseName = db.Path;
    // Checked before the service starts: an embedded service that finds the
    // database locked by another process leaves a thread behind that can
    // bring the process down when it exits.
    DatabaseHold hold(db, db.Path);
    PrepareService(service, db);
    WithAttached(service, [&] {
        service.Verbose = true;
        // No IgnoreChecksums: Firebird keeps no page checksums, and the engine
        // turns that option into a "damaged database" attachment that it
        // refuses while anyone else (the program itself) has the database open.
        service.Options = IgnoreLimbo | NoGarbageCollection;
        service.BackupFile = QStringList{work + QStringLiteral(" = 4096")};
        QFile::remove(work); // left by a run that was cut off
        if (report.Started)
            report.Started();
        try {
            service.ServiceStart();
            if (!ReadServiceReport(service, report.Line, kBackupFinishedText))
                throw EDatabaseError("Backup incomplete: the backup service stopped before it had finished");
        } catch (...) {
            QFile::remove(work);
            throw;
        }
        if (!QFileInfo(work).isFile())
            throw EDatabaseError("The backup service wrote no file " + work.toStdString());
        ReplaceFile(work, target);
    });
    hold.Release();
}

void RestoreDatabase(TIBRestoreService &service, const TIBDatabase &db, const QString &programFolder,
                     const TServiceReport &report)
{
    const QString target = programFolder + QLatin1String(kDatabaseFileName);
    const QString work = programFolder + QLatin1String(kRestoreWorkFileName);

    // Held while its replacement is built: nobody can open the old file in
    // the meantime and then lose what he writes into it.
    DatabaseHold hold(db, target);

    service.DatabaseName = QStringList{work};
    service.BackupFile = QStringList{programFolder + QLatin1String(kBackupFileName)};
    PrepareService(service, db);
    WithAttached(service, [&] {
        service.Verbose = true;
        // A new file, never a replacing restore over the database in use:
        // the engine drops the old database before it has read the backup.
        service.Options = CreateNewDB;
        service.PageSize = 4096;
        service.PageBuffers = 3000;
        QFile::remove(work);
        if (report.Started)
            report.Started();
        try {
            service.ServiceStart();
            if (!ReadServiceReport(service, report.Line, kRestoreFinishedText))
                throw EDatabaseError("Restore incomplete: the backup file ended before the restore had finished");
        } catch (...) {
            QFile::remove(work);
            throw;
        }
        if (!QFileInfo(work).isFile())
            throw EDatabaseError("The restore service made no file " + work.toStdString());
        // Renamed while still held: a program that opens the path from now on
        // finds the restored database; the hold lets go of the old one.
        ReplaceFile(work, target);
    });
    hold.Release();
}

void EmptyAllData(TIBStoredProc &clearAllData)
{
    clearAllData.ExecProc();
    clearAllData.Database()->Disconnect();
}
