/*
 * RunServerCommand removes --verbose, logs in from the environment through ServerLogIn and points
 * a TIBDatabase at the archive. It then dispatches on the first argument and its exact argument
 * count to create, backup, restore, empty or check. Backup and restore run on the server's service
 * with a Report that either echoes each service line to standard output or keeps it. When a
 * command throws, the kept lines go to standard error and the exception is rethrown. PointAtServer
 * gives other command sets the same log-in with a database pointed at the server.
 */
#include "tools/borvane-admin/servercommands.h"
#include "store/createstore.h"

#include <cstdio>

#include "platform/db/archive.h"
#include "platform/db/database.h"
#include "store/serverbackup.h"
#include "tools/borvane-admin/usage.h"
#include "tools/borvane-admin/verifycommands.h"

namespace {

int ServerUsage()
{
    // The whole admin usage goes to standard error, not only the server commands.
    return PrintUsage(kAdminUsage, stderr);
}

void Create(TIBDatabase &db)
{
    // db must already point at the archive, as ApplyArchive does in RunServerCommand; it is
    // disconnected once the store is made.
    CreateFilingStore(db);
    db.Disconnect();
}

// The service's report: every line with --verbose; otherwise kept, and
// printed (to standard error) only when the run fails, so cron mails only then.
class Report {
public:
    explicit Report(bool verbose) : verbose_(verbose) {}
    // The Line callback captures this, so the Report must outlive every use of the returned
    // TServiceReport; Backup and Restore use it only within the Report's scope.
    TServiceReport Lines()
    {
        TServiceReport r;
        r.Line = [this](const QString &line) {
            if (verbose_) {
                std::printf("%s\n", qPrintable(line));
                std::fflush(stdout);
            } else {
                // Kept lines are printed only by PrintOnFailure; on success they go away with the
                // Report.
                kept_ << line;
            }
        };
        return r;
    }
    void PrintOnFailure() const
    {
        for (const QString &line : kept_)
            std::fprintf(stderr, "%s\n", qPrintable(line));
    }

private:
    bool verbose_;
    QStringList kept_;
};

// Pairs are listed in the container's own order, e.g. DOCS 3 and PAGES 12 give "DOCS 3, PAGES 12";
// no rows give an empty string.
QString RowsText(const TRowCounts &rows)
{
    QStringList parts;
    for (const auto &[table, n] : rows)
        parts << QStringLiteral("%1 %2").arg(table).arg(n);
    return parts.join(QStringLiteral(", "));
}

int Backup(const TArchiveChoice &archive, const QString &file, Report &report)
{
    // A failed backup comes as an exception to RunServerCommand's catch, so reaching the printing
    // means it finished and the status is 0.
    const TBackupResult r = BackupArchiveOnServer(archive, file, report.Lines());
    std::printf("backed up %s into %s on %s\n", qPrintable(archive.DisplayName()), qPrintable(file),
                qPrintable(archive.ServerName()));
    std::printf("rows: %s\n", qPrintable(RowsText(r.Proof.Rows)));
    std::printf("%s\n", qPrintable(r.FinalLine));
    // An empty Manifest is reported as a backup file out of this machine's reach, so no checksum
    // is printed.
    if (r.Manifest.isEmpty())
        std::printf("no manifest: the backup file cannot be read from this machine\n");
    else
        std::printf("manifest: %s (SHA-256 %s)\n", qPrintable(r.Manifest), r.Proof.Sha256.constData());
    return 0;
}

int Restore(const TArchiveChoice &archive, const QString &file, const QString &newDatabase, Report &report)
{
    const TRestoreResult r = RestoreArchiveOnServer(archive, file, newDatabase, report.Lines());
    std::printf("restored %s into the new database %s on %s\n", qPrintable(file), qPrintable(newDatabase),
                qPrintable(archive.ServerName()));
    // The note is added only when Verified says the restored rows matched the manifest.
    std::printf("rows: %s%s\n", qPrintable(RowsText(r.Rows)), r.Verified ? " (as the manifest says)" : "");
    for (const QString &w : r.Warnings)
        std::printf("warning: %s\n", qPrintable(w));
    // The restore makes a new database and leaves the alias alone, so the operator is shown the
    // databases.conf line to change.
    std::printf("To put it in use, point the alias the desks open at it in the server's databases.conf:\n"
                "    ALIAS = %s\n",
                qPrintable(newDatabase));
    return 0;
}

} // namespace

bool ServerLogIn(const QString &server, TArchiveChoice &archive)
{
    archive = ParseArchive(server);
    archive.UserName = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    archive.Password = qEnvironmentVariable("ISC_PASSWORD");
    // An empty ISC_PASSWORD counts as unset; unlike ISC_USER it has no default.
    if (archive.Password.isEmpty()) {
        std::fprintf(stderr, "borvane-admin: set ISC_PASSWORD (and ISC_USER) to log in to %s\n",
                     qPrintable(archive.ServerName()));
        return false;
    }
    return true;
}

bool PointAtServer(const QString &server, TIBDatabase &db)
{
    TArchiveChoice archive;
    if (!ServerLogIn(server, archive))
        return false;
    ApplyArchive(archive, db);
    return true;
}

int RunServerCommand(const QString &server, const QStringList &argsIn)
{
    QStringList args = argsIn;
    // --verbose is removed wherever it stands, so "backup --verbose FILE" and "backup FILE
    // --verbose" both leave two arguments.
    const bool verbose = args.removeAll(QStringLiteral("--verbose")) > 0;
    if (args.isEmpty())
        return ServerUsage();
    TArchiveChoice archive;
    // A failed log-in returns 2, the wrong-call status, before any connection is tried.
    if (!ServerLogIn(server, archive))
        return 2;
    TIBDatabase db;
    ApplyArchive(archive, db);
    const QString &command = args[0];
    Report report(verbose);
    try {
        // Each command matches only with its exact argument count; "create X" falls through to the
        // usage.
        if (command == QLatin1String("create") && args.size() == 1) {
            Create(db);
            std::printf("created %s\n", qPrintable(archive.DisplayName()));
        } else if (command == QLatin1String("backup") && args.size() == 2) {
            return Backup(archive, args[1], report);
        } else if (command == QLatin1String("restore") && args.size() == 3) {
            return Restore(archive, args[1], args[2], report);
        } else if (command == QLatin1String("empty") && args.size() == 1) {
            db.ExecuteProcedure(QStringLiteral("CLEARALLDATA"));
            db.Disconnect();
            std::printf("emptied %s\n", qPrintable(archive.DisplayName()));
        } else if (command == QLatin1String("check")) {
            // Everything after "check" is passed on; RunCheckOnServer rejects any argument.
            return RunCheckOnServer(archive, args.mid(1));
        } else {
            return ServerUsage();
        }
    } catch (...) {
        // In verbose mode nothing is kept, since every line already went to standard output; the
        // rethrow leaves the status to the caller.
        report.PrintOnFailure();
        throw;
    }
    return 0;
}
