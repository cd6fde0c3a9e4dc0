#include "tools/borvane-admin/servercommands.h"
#include "store/createstore.h"

#include <cstdio>

#include "platform/db/archive.h"
#include "platform/db/database.h"
#include "platform/db/serverbackup.h"
#include "tools/borvane-admin/usage.h"

namespace {

int ServerUsage()
{
    return PrintUsage(kAdminUsage, stderr);
}

void PrintLine(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void Create(TIBDatabase &db)
{
    CreateFilingStore(db);
    db.Disconnect();
}

} // namespace

int RunServerCommand(const QString &server, const QStringList &args)
{
    if (args.isEmpty())
        return ServerUsage();
    TArchiveChoice archive = ParseArchive(server);
    archive.UserName = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    archive.Password = qEnvironmentVariable("ISC_PASSWORD");
    if (archive.Password.isEmpty()) {
        std::fprintf(stderr, "borvane-admin: set ISC_PASSWORD (and ISC_USER) to log in to %s\n",
                     qPrintable(archive.ServerName()));
        return 2;
    }
    TIBDatabase db;
    ApplyArchive(archive, db);
    const QString &command = args[0];
    if (command == QLatin1String("create") && args.size() == 1) {
        Create(db);
        std::printf("created %s\n", qPrintable(archive.DisplayName()));
    } else if (command == QLatin1String("backup") && args.size() == 2) {
        BackupArchiveOnServer(archive, args[1], PrintLine);
        std::printf("backed up %s into %s on %s\n", qPrintable(archive.DisplayName()), qPrintable(args[1]),
                    qPrintable(archive.ServerName()));
    } else if (command == QLatin1String("restore") && args.size() == 3) {
        RestoreArchiveOnServer(archive, args[1], args[2], PrintLine);
        std::printf("restored %s into the new database %s on %s\n"
                    "To put it in use, point the alias the desks open at it in the server's databases.conf:\n"
                    "    ALIAS = %s\n",
                    qPrintable(args[1]), qPrintable(args[2]), qPrintable(archive.ServerName()), qPrintable(args[2]));
    } else if (command == QLatin1String("empty") && args.size() == 1) {
        db.ExecuteProcedure(QStringLiteral("CLEARALLDATA"));
        db.Disconnect();
        std::printf("emptied %s\n", qPrintable(archive.DisplayName()));
    } else {
        return ServerUsage();
    }
    return 0;
}
