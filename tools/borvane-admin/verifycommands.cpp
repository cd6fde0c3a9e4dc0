/*
 * RunVerify, RunCheckLocal and RunCheckOnServer check their arguments and hand the work to
 * VerifyBackup or ValidateArchive. Each turns the result into lines on standard output and a
 * process status. Verify prints a manifest line, a file line and a trial-restore line, and returns
 * 0 only when the result is Good. Both check commands share PrintValidation, which sends the
 * engine's full report to standard error when there are errors. Service lines reach the terminal
 * only with --verbose, through Echo.
 */
#include "tools/borvane-admin/verifycommands.h"
#include "tools/borvane-admin/usage.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include "platform/db/archive.h"
#include "platform/db/database.h"
#include "store/archivevalidation.h"
#include "store/maintenance.h"

namespace {

// Every --verbose is removed, wherever it stands.
bool TakeVerbose(QStringList &args) { return args.removeAll(QStringLiteral("--verbose")) > 0; }

// Without verbose, Line is left as a default TServiceReport has it.
TServiceReport Echo(bool verbose)
{
    TServiceReport r;
    if (verbose)
        r.Line = [](const QString &line) {
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        };
    return r;
}

// Tables come in FilingStoreTables order, with "?" for any the counts lack: tables A and B with
// only A at 5 give "A 5, B ?".
QString RowsText(const TRowCounts &rows)
{
    QStringList parts;
    for (const QString &table : FilingStoreTables()) {
        const auto it = rows.find(table);
        parts << QStringLiteral("%1 %2").arg(table, it == rows.end() ? QStringLiteral("?") : QString::number(it->second));
    }
    return parts.join(QStringLiteral(", "));
}

int PrintValidation(const QString &what, const TValidationResult &r)
{
    std::printf("checked %s\n", qPrintable(what));
    if (r.Clean())
        std::printf("no errors\n");
    for (const QString &e : r.Errors)
        std::printf("error: %s\n", qPrintable(e));
    // E.g. 8388608 orphan bytes print as 8.0 MB.
    std::printf("orphan pages: %lld (%.1f MB at %lld bytes a page)\n", static_cast<long long>(r.PageWarnings),
                static_cast<double>(r.OrphanBytes()) / (1024.0 * 1024.0), static_cast<long long>(r.PageSize));
    if (r.PageWarnings > 0)
        std::printf("A backup and a restore give that space back (docs/administration.md).\n");
    // Only errors give status 1; orphan pages alone leave 0.
    if (!r.Clean()) {
        std::fprintf(stderr, "borvane-admin: %s has errors; the engine's report:\n", qPrintable(what));
        for (const QString &line : r.Report)
            std::fprintf(stderr, "%s\n", qPrintable(line));
        return 1;
    }
    return 0;
}

} // namespace

int RunVerify(const QStringList &argsIn)
{
    QStringList args = argsIn;
    const bool verbose = TakeVerbose(args);
    // Exactly one BACKUP must remain once --verbose is removed.
    if (args.size() != 1) {
        return PrintUsage(kAdminUsage, stderr);
    }
    // The path is made absolute, so the printed path and the manifest path derived from it do not
    // depend on the working folder.
    const QString backup = QFileInfo(args[0]).absoluteFilePath();
    const TVerifyResult r = VerifyBackup(backup, Echo(verbose));
    std::printf("backup:   %s\n", qPrintable(backup));
    // A missing manifest is reported, but the restore line is still printed and Good still decides
    // the status.
    if (!r.HasManifest) {
        std::printf("manifest: none (%s): the backup cannot be verified against what was backed up\n",
                    qPrintable(ManifestPathOf(backup)));
    } else {
        std::printf("manifest: written %s by Borvane %s; rows %s\n",
                    qPrintable(r.Manifest.Time.toString(Qt::ISODate)), qPrintable(r.Manifest.Version),
                    qPrintable(RowsText(r.Manifest.Rows)));
        // An empty ManifestMismatch means size and SHA-256 matched.
        std::printf("file:     %s\n", r.ManifestMismatch.isEmpty() ? "size and SHA-256 as the manifest says"
                                                                    : qPrintable(r.ManifestMismatch));
    }
    if (r.RestoreError.isEmpty())
        std::printf("restore:  a Borvane archive; rows %s\n", qPrintable(RowsText(r.Rows)));
    else
        std::printf("restore:  failed: %s\n", qPrintable(r.RestoreError));
    std::printf("%s\n", r.Good() ? "verified" : "NOT verified");
    return r.Good() ? 0 : 1;
}

int RunCheckLocal(const QStringList &args)
{
    if (args.size() != 1) {
        return PrintUsage(kAdminUsage, stderr);
    }
    const QFileInfo folder(args[0]);
    if (!folder.isDir()) {
        std::fprintf(stderr, "borvane-admin: %s is not a folder\n", qPrintable(args[0]));
        return 1;
    }
    TIBDatabase db;
    db.Path = QDir(folder.absoluteFilePath()).filePath(QLatin1String(kDatabaseFileName));
    // A missing database file gets its own message and status 1 before validation is tried.
    if (!QFileInfo::exists(db.Path)) {
        std::fprintf(stderr, "borvane-admin: there is no %s\n", qPrintable(db.Path));
        return 1;
    }
    return PrintValidation(db.Path, ValidateArchive(db, ServiceLoginParams(), {}));
}

int RunCheckOnServer(const TArchiveChoice &archive, const QStringList &args)
{
    // The archive comes from --server, so no argument is accepted.
    if (!args.isEmpty()) {
        return PrintUsage(kAdminUsage, stderr);
    }
    TIBDatabase db;
    ApplyArchive(archive, db);
    return PrintValidation(archive.DisplayName(), ValidateArchive(db, ArchiveServiceParams(archive), {}));
}
