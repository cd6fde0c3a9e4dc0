// borvane-admin: looks after the database of a Borvane program folder from a
// terminal (and from cron).
//
//   borvane-admin create [FOLDER]   makes FOLDER/TAMBRA.GDB from the schema
//   borvane-admin backup [FOLDER]   backs FOLDER/TAMBRA.GDB up into FOLDER/TAMBRA.GBK
//   borvane-admin restore [FOLDER]  rebuilds FOLDER/TAMBRA.GDB from FOLDER/TAMBRA.GBK
//   borvane-admin empty [FOLDER]    deletes every cabinet, folder, page and file
//   borvane-admin verify BACKUP     proves a backup against its manifest by a trial restore
//   borvane-admin check [FOLDER]    the engine's validation of FOLDER/TAMBRA.GDB (verifycommands.h)
//   borvane-admin --server HOST[/PORT]:DATABASE create|backup|restore|empty|check ...
//                                   the same on a Firebird server (servercommands.h)
//   borvane-admin export-pdf FOLDER|--server ... CABINET FOLDER OUT.pdf
//                                   a stored folder as one PDF file (exportpdf.h)
//   borvane-admin add-pages|ocr|search|upgrade ...
//                                   the words on the pages (textcommands.h)
//
// Without FOLDER the commands work on the archive the program opens
// (ArchiveFolder in platform/db/archive.h); every command and option is in
// usage.cpp, which --help prints.
//
// backup, restore and empty run the very code of the program's menu commands
// and print the service's report. On failure the engine's message goes to
// standard error and the status is 1; the files are then as they were.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>

#include "platform/core/appdir.h"
#include "platform/db/archive.h"
#include "platform/db/database.h"
#include "platform/db/services.h"
#include "store/archivehome.h"
#include "store/createstore.h"
#include "store/maintenance.h"
#include "tools/borvane-admin/exportpdf.h"
#include "tools/borvane-admin/servercommands.h"
#include "tools/borvane-admin/textcommands.h"
#include "tools/borvane-admin/usage.h"
#include "tools/borvane-admin/verifycommands.h"

namespace {

int Usage()
{
    return PrintUsage(kAdminUsage, stderr);
}

// The archive folder the program itself opens; for create the user's data
// folder is made when it is that one.
QString DefaultFolder(bool forCreate)
{
    QSettings settings(QStringLiteral("Borvane"), QStringLiteral("Borvane")); // the program's settings file
    const QString dataFolder = UserDataFolder();
    const QString folder = ArchiveFolder(ProgramFolder(), dataFolder, settings);
    if (forCreate)
        PrepareArchiveFolder(folder, dataFolder, false);
    return folder;
}

QString DatabaseIn(const QString &folder)
{
    return QDir(QFileInfo(folder).absoluteFilePath()).filePath(QStringLiteral("TAMBRA.GDB"));
}

// The folder as the program knows its own: absolute, with its trailing separator.
QString ProgramFolderOf(const QString &folder)
{
    return QDir(QFileInfo(folder).absoluteFilePath()).absolutePath() + QLatin1Char('/');
}

TServiceReport PrintReport()
{
    TServiceReport report;
    report.Line = [](const QString &line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };
    return report;
}

int RunMaintenance(const QString &command, const QString &folder)
{
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "borvane-admin: %s is not a folder\n", qPrintable(folder));
        return 1;
    }
    const QString programFolder = ProgramFolderOf(folder);
    TIBDatabase db;
    db.Path = programFolder + QLatin1String(kDatabaseFileName);
    if (command == QLatin1String("backup")) {
        TIBBackupService service;
        const TBackupResult r = BackupDatabase(service, db, programFolder, PrintReport());
        std::printf("backed up %s into %s\nmanifest: %s (SHA-256 %s)\n", qPrintable(db.Path), qPrintable(r.Backup),
                    qPrintable(r.Manifest), r.Proof.Sha256.constData());
    } else if (command == QLatin1String("restore")) {
        TIBRestoreService service;
        const TRestoreResult r = RestoreDatabase(service, db, programFolder, PrintReport());
        std::printf("restored %s from %s%s\n", qPrintable(db.Path), qPrintable(programFolder), kBackupFileName);
        if (!r.KeptArchive.isEmpty())
            std::printf("the replaced archive is kept as %s\n", qPrintable(r.KeptArchive));
        for (const QString &w : r.Warnings)
            std::printf("warning: %s\n", qPrintable(w));
    } else {
        TIBStoredProc clearAllData(&db);
        clearAllData.StoredProcName = QStringLiteral("CLEARALLDATA");
        EmptyAllData(clearAllData);
        std::printf("emptied %s\n", qPrintable(db.Path));
    }
    return 0;
}

int Create(const QString &folder)
{
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "borvane-admin: %s is not a folder\n", qPrintable(folder));
        return 1;
    }
    TIBDatabase db;
    db.Path = DatabaseIn(folder);
    CreateFilingStore(db);
    db.Disconnect();
    std::printf("created %s\n", qPrintable(db.Path));
    return 0;
}

} // namespace

int Run(int argc, char **argv)
{
    if (TStandardOption o = FindStandardOption(argc, argv); o != TStandardOption::None)
        return AnswerStandardOption(o, kAdminUsage);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return Usage();
    try {
        if (args[0] == QLatin1String("export-pdf"))
            return RunExportPdf(args.mid(1));
        QString server;
        try {
            server = TakeServerOption(args);
        } catch (const EDatabaseError &e) {
            std::fprintf(stderr, "borvane-admin: %s\n", e.what());
            return Usage();
        }
        if (IsTextCommand(args.value(0)))
            return RunTextCommand(server, args);
        if (!server.isEmpty())
            return RunServerCommand(server, args);
        if (args[0] == QLatin1String("verify"))
            return RunVerify(args.mid(1));
        // The commands on a folder's archive; without the folder, the program's.
        const bool onFolder = args[0] == QLatin1String("create") || args[0] == QLatin1String("backup")
                              || args[0] == QLatin1String("restore") || args[0] == QLatin1String("empty")
                              || args[0] == QLatin1String("check");
        if (!onFolder || args.size() > 2)
            return Usage();
        const bool create = args[0] == QLatin1String("create");
        const QString folder = args.size() == 2 ? args[1] : DefaultFolder(create);
        if (create)
            return Create(folder);
        if (args[0] == QLatin1String("check"))
            return RunCheckLocal({folder});
        return RunMaintenance(args[0], folder);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "borvane-admin: %s\n", e.what());
        return 1;
    }
}

int main(int argc, char **argv)
{
    int rc = Run(argc, argv);
    ShutdownDatabaseEngine();
    return rc;
}
