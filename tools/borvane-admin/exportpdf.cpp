/*
 * Runs the export-pdf command. It takes the server, password, JPEG quality and lossless options
 * out of the argument list, then checks how many positional names remain, and points a database at
 * either a local folder's archive or a server. It then finds the stored folder by cabinet and
 * folder name, refuses a protected folder without a matching password, and exports its pages into
 * the named PDF, counting them for the closing message. Bad usage returns the usage text's status;
 * a missing folder or a wrong password returns 1, and a failed PointAtServer returns 2.
 */
#include "tools/borvane-admin/exportpdf.h"
#include "tools/borvane-admin/servercommands.h"
#include "pdf/folderexport.h"
#include "platform/db/archive.h"
#include "platform/db/database.h"
#include "store/maintenance.h"
#include "tools/borvane-admin/usage.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace {

// Prints the admin usage text to standard error and passes on PrintUsage's status.
int ExportUsage()
{
    return PrintUsage(kAdminUsage, stderr);
}

// Takes "NAME VALUE" out of args; nullopt when absent, an empty value when
// the name ends the list.
std::optional<QString> TakeOption(QStringList &args, const QString &name)
{
    // Only the first occurrence of the name is taken. When the name is the last entry, one element
    // is removed and the value is empty; otherwise the name and its value are both removed.
    const int i = args.indexOf(name);
    if (i < 0)
        return std::nullopt;
    QString value = args.value(i + 1);
    args.remove(i, i + 1 < args.size() ? 2 : 1);
    return value;
}

} // namespace

int RunExportPdf(QStringList args)
{
    // The options are removed before anything else, so only positional names are left for the
    // count check below.
    const QString server = TakeServerOption(args);
    const std::optional<QString> password = TakeOption(args, QStringLiteral("--password"));
    const std::optional<QString> quality = TakeOption(args, QStringLiteral("--jpeg-quality"));
    const bool lossless = args.removeAll(QStringLiteral("--lossless")) > 0;
    TFolderExport how;
    how.Author = DefaultPdfAuthor();
    how.Image.Lossless = lossless;
    if (quality) {
        bool ok = false;
        how.Image.JpegQuality = quality->toInt(&ok);
        // The quality must parse as a whole number from 1 to 100 and may not be combined with
        // --lossless; "0", "101" and "high" all end in the usage text.
        if (!ok || how.Image.JpegQuality < 1 || how.Image.JpegQuality > 100 || lossless)
            return ExportUsage();
    }
    // Local use has the folder path as an extra first name, which makes four names (FOLDER CABINET
    // FOLDER OUT.pdf); with --server there are three.
    const int names = server.isEmpty() ? 4 : 3;
    if (args.size() != names)
        return ExportUsage();

    TIBDatabase db;
    if (server.isEmpty()) {
        if (!QFileInfo(args[0]).isDir()) {
            std::fprintf(stderr, "borvane-admin: %s is not a folder\n", qPrintable(args[0]));
            return 1;
        }
        db.Path = QDir(QFileInfo(args[0]).absoluteFilePath()).filePath(QLatin1String(kDatabaseFileName));
        // Once the folder path is dropped, both branches leave cabinet, folder and output file at
        // indices 0, 1 and 2.
        args.removeFirst();
    } else if (!PointAtServer(server, db)) {
        return 2;
    }
    const TStoredFolder folder = FindStoredFolder(db, args[0], args[1]);
    // A protected folder needs a password that matches. The message depends on whether no password
    // was given or the given one was wrong.
    if (folder.Protected && !(password && folder.PasswordMatches(*password))) {
        std::fprintf(stderr, "borvane-admin: %s\n",
                     password ? "รหัสผ่านไม่ถูกต้อง" : "the folder is kept under a password: give it with --password");
        return 1;
    }
    int pages = 0;
    // The callback keeps the last total it is given, and that total is the page count printed. It
    // always returns true. If it is never called, zero pages are reported.
    how.Progress = [&pages](int, int total) {
        pages = total;
        return true;
    };
    ExportFolderPdf(db, folder, args[2], how);
    std::printf("exported %d page(s) of %s into %s\n", pages, qPrintable(folder.Name), qPrintable(args[2]));
    return 0;
}
