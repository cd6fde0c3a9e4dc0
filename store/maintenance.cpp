#include "store/maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/db/database.h"
#include "store/archivecheck.h"
#include "store/archivefiles.h"

namespace {

// An attachment of our own to the database a service works on, held for the
// whole run. It fails at once with the engine's error when another program
// has the database open (the embedded engine lets one process at a time in),
// and keeps others out until the run is over.
class DatabaseHold {
public:
    DatabaseHold(const TIBDatabase &db, const QString &path) { PointLike(hold_, db, path); }
    void Take() { hold_.Connect(); }
    // For a restore: a file that is not a database (damaged, emptied,
    // something else) is what a restore is for, and nobody can have it open.
    // Only a database another program holds stops the run.
    void TakeIfReadable()
    {
        try {
            hold_.Connect();
        } catch (const EDatabaseError &e) {
            if (IsHeldElsewhere(QString::fromUtf8(e.what())))
                throw;
        }
    }
    void Release() { hold_.Disconnect(); }

private:
    static bool IsHeldElsewhere(const QString &error)
    {
        return error.contains(QLatin1String("lock"), Qt::CaseInsensitive)
               || error.contains(QLatin1String("in use"), Qt::CaseInsensitive)
               || error.contains(QLatin1String("shutdown"), Qt::CaseInsensitive)
               || error.contains(QLatin1String("password"), Qt::CaseInsensitive);
    }
    TIBDatabase hold_;
};

QString In(const QString &programFolder, const char *name) { return programFolder + QLatin1String(name); }

} // namespace

QStringList ServiceLoginParams() { return {QStringLiteral("user_name=sysdba"), QStringLiteral("password=plumtrees")}; }

void PrepareService(TIBService &service, const QString &server, const QStringList &loginParams)
{
    service.ServerName = server;
    service.LoginPrompt = false;
    // Emptied on every run: entries left from an earlier run would be passed twice.
    service.Params = loginParams;
    service.Verbose = true;
    service.Attach();
}

QStringList RunService(TIBService &service, const TServiceReport &report, const QString &finalText,
                       const char *whatStopped)
{
    QStringList lines;
    WithAttached(service, [&] {
        service.ServiceStart();
        const bool finished = ReadServiceReport(
            service,
            [&](const QString &line) {
                lines << line;
                if (report.Line)
                    report.Line(line);
            },
            finalText);
        if (!finished)
            throw EDatabaseError(whatStopped);
    });
    return lines;
}

QStringList RunRestore(TIBRestoreService &service, const QString &backupFile, const QString &newDatabase,
                       const TServiceReport &report)
{
    service.DatabaseName = QStringList{newDatabase};
    service.BackupFile = QStringList{backupFile};
    // A new file, never a replacing restore over the database in use: the
    // engine drops the old database before it has read the backup.
    service.Options = CreateNewDB;
    // The backup's own page size: large pages are what keeps big page images fast.
    service.PageSize = 0;
    service.PageBuffers = 3000;
    return RunService(service, report, kRestoreFinishedText,
                      "Restore incomplete: the backup file ended before the restore had finished");
}

std::optional<TBackupManifest> CheckedManifestOf(const QString &backupFile)
{
    if (!QFileInfo(backupFile).isFile())
        throw EDatabaseError("There is no backup file " + backupFile.toStdString());
    std::optional<TBackupManifest> manifest = ReadManifest(ManifestPathOf(backupFile));
    if (manifest) {
        const QString mismatch = MismatchOf(*manifest, backupFile);
        if (!mismatch.isEmpty())
            throw EDatabaseError("The backup was not restored: " + mismatch.toStdString());
    }
    return manifest;
}

TBackupManifest WriteBackupManifest(const QString &backupFile, const QStringList &report, mode_t mode)
{
    TBackupManifest m;
    m.Sha256 = HashFile(backupFile, &m.Size);
    m.Rows = RowsInReport(report);
    m.Version = QStringLiteral(BORVANE_VERSION);
    m.Time = QDateTime::currentDateTimeUtc();
    WriteManifest(ManifestPathOf(backupFile), m, mode);
    return m;
}

QString FinalLineOf(const QStringList &report)
{
    for (auto it = report.crbegin(); it != report.crend(); ++it)
        if (it->contains(kBackupFinishedText) || it->contains(kRestoreFinishedText))
            return it->trimmed();
    return report.isEmpty() ? QString() : report.back().trimmed();
}

TBackupResult BackupDatabase(TIBBackupService &service, const TIBDatabase &db, const QString &programFolder,
                             const TServiceReport &report)
{
    const QString target = In(programFolder, kBackupFileName);
    const QString work = In(programFolder, kBackupWorkFileName);
    const mode_t mode = db.Server.isEmpty() ? PrivateModeOf(db.Path) : PrivateModeOf(target);
    service.DatabaseName = db.Path;
    // Checked before the service starts: an embedded service that finds the
    // database locked by another process leaves a thread behind that can
    // bring the process down when it exits.
    DatabaseHold hold(db, db.Path);
    if (!db.Server.isEmpty() || QFileInfo::exists(db.Path))
        hold.Take();
    PrepareService(service, db.Server, ServiceLoginParams());
    QStringList lines;
    try {
        if (report.Started)
            report.Started();
        RemoveLeftovers(programFolder);
        // Private before the first byte is written into it (gbak keeps the
        // permissions of a file it writes over).
        CreatePrivateFile(work, mode);
        // No IgnoreChecksums: Firebird keeps no page checksums, and the engine
        // turns that option into a "damaged database" attachment that it
        // refuses while anyone else (the program itself) has the database open.
        service.Options = IgnoreLimbo | NoGarbageCollection;
        service.BackupFile = QStringList{work + QStringLiteral(" = 4096")};
        lines = RunService(service, report, kBackupFinishedText,
                           "Backup incomplete: the backup service stopped before it had finished");
        if (QFileInfo(work).size() <= 0)
            throw EDatabaseError("The backup service wrote no file " + work.toStdString());
        SetFileMode(work, mode);
    } catch (...) {
        try {
            service.Detach();
        } catch (...) {}
        QFile::remove(work);
        throw;
    }
    TBackupResult result;
    result.Backup = target;
    result.Proof = WriteBackupManifest(work, lines, mode);
    ReplaceFile(work, target);
    ReplaceFile(ManifestPathOf(work), ManifestPathOf(target));
    result.Manifest = ManifestPathOf(target);
    result.FinalLine = FinalLineOf(lines);
    hold.Release();
    return result;
}

TRestoreResult RestoreDatabase(TIBRestoreService &service, const TIBDatabase &db, const QString &programFolder,
                               const TServiceReport &report)
{
    const QString target = In(programFolder, kDatabaseFileName);
    const QString backup = In(programFolder, kBackupFileName);
    const QString workDir = In(programFolder, kRestoreWorkFileName);
    const QString work = workDir + QLatin1Char('/') + QLatin1String(kDatabaseFileName);

    // Held while its replacement is built: nobody can open the old file in
    // the meantime and then lose what he writes into it.
    DatabaseHold hold(db, target);
    if (!db.Server.isEmpty() || QFileInfo::exists(target))
        hold.TakeIfReadable();

    PrepareService(service, db.Server, ServiceLoginParams());
    TRestoreResult result;
    std::optional<TBackupManifest> manifest;
    try {
        if (report.Started)
            report.Started();
        // Refused before anything is touched.
        manifest = CheckedManifestOf(backup);
        RemoveLeftovers(programFolder);
        // The new database is built in a folder only its owner can enter: the
        // engine makes its file with the umask's permissions.
        if (!QDir().mkpath(workDir))
            throw EDatabaseError("Cannot make the folder " + workDir.toStdString());
        SetFileMode(workDir, 0700);
        RunRestore(service, backup, work, report);
        if (!QFileInfo(work).isFile())
            throw EDatabaseError("The restore service made no file " + work.toStdString());
        TIBDatabase restored;
        PointLike(restored, db, work);
        try {
            result.Rows = CheckRestoredArchive(restored, manifest ? &*manifest : nullptr);
        } catch (...) {
            restored.Disconnect();
            throw;
        }
        restored.Disconnect();
        SetFileMode(work, QFileInfo::exists(target) ? PrivateModeOf(target) : mode_t(0660));
        if (QFileInfo::exists(target))
            result.KeptArchive = KeepBeside(target, QDateTime::currentDateTime());
        // Renamed while still held: a program that opens the path from now on
        // finds the restored database; the hold lets go of the old one.
        ReplaceFile(work, target);
    } catch (...) {
        try {
            service.Detach();
        } catch (...) {}
        RemoveWorkPath(workDir);
        throw;
    }
    RemoveWorkPath(workDir);
    hold.Release();
    result.Verified = manifest.has_value();
    if (!manifest)
        result.Warnings << QStringLiteral("%1 has no manifest: it was checked to be a Borvane archive, but "
                                          "whether it holds everything that was backed up cannot be verified")
                               .arg(backup);
    return result;
}

TVerifyResult VerifyBackup(const QString &backupFile, const TServiceReport &report)
{
    TVerifyResult r;
    if (!QFileInfo(backupFile).isFile())
        throw EDatabaseError("There is no backup file " + backupFile.toStdString());
    if (std::optional<TBackupManifest> m = ReadManifest(ManifestPathOf(backupFile))) {
        r.HasManifest = true;
        r.Manifest = *m;
        r.ManifestMismatch = MismatchOf(*m, backupFile);
    }
    QTemporaryDir dir; // private to its owner
    if (!dir.isValid())
        throw EDatabaseError("Cannot make a temporary folder for the trial restore");
    const QString trial = dir.filePath(QStringLiteral("TRIAL.GDB"));
    TIBRestoreService service;
    try {
        PrepareService(service, QString(), ServiceLoginParams());
        RunRestore(service, backupFile, trial, report);
        TIBDatabase restored;
        restored.Path = trial;
        try {
            r.Rows = CheckRestoredArchive(restored, r.HasManifest ? &r.Manifest : nullptr);
        } catch (...) {
            restored.Disconnect();
            throw;
        }
        restored.Disconnect();
    } catch (const std::exception &e) {
        r.RestoreError = QString::fromUtf8(e.what());
    }
    return r;
}

void EmptyAllData(TIBStoredProc &clearAllData)
{
    clearAllData.ExecProc();
    clearAllData.Database()->Disconnect();
}
