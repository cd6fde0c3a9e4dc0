/*
 * RunTextCommand takes the command name off the arguments, then OpenArchive points a TIBDatabase
 * either at the --server archive or at the database file inside the ARCHIVE folder, removing that
 * folder from the arguments. The rest go to one of four commands: filing image files as pages,
 * reading page text with TPageReader, searching that text, or adding the text tables. Each command
 * checks the shape of its own arguments and returns the usage when it is wrong. After a command
 * returns, RunTextCommand disconnects the database.
 */
#include "tools/borvane-admin/textcommands.h"
#include "tools/borvane-admin/servercommands.h"

#include "formats/fileload.h"
#include "formats/formats.h"
#include "formats/pageimage.h"
#include "platform/db/archive.h"
#include "platform/db/database.h"
#include "store/addpages.h"
#include "store/maintenance.h"
#include "tools/borvane-admin/usage.h"
#include "store/pagereader.h"
#include "store/pagetext.h"
#include "store/textsearch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace {

int TextUsage()
{
    return PrintUsage(kAdminUsage, stderr);
}

// Points db at the archive; takes the ARCHIVE folder out of args when there
// is no server. False when it cannot (message printed).
bool OpenArchive(const QString &server, QStringList &args, TIBDatabase &db)
{
    // With a server nothing is taken out of args, so the command's own arguments start at once.
    if (!server.isEmpty())
        return PointAtServer(server, db);
    if (args.isEmpty())
        return false; // a wrong call: the caller prints the usage
    // On a file or a missing path args still hold it, so RunTextCommand returns 1 rather than the
    // usage.
    if (!QFileInfo(args.front()).isDir()) {
        std::fprintf(stderr, "borvane-admin: %s is not a folder\n", qPrintable(args.value(0)));
        return false;
    }
    // E.g. "add-pages /srv/arch Cab Fold a.tif" leaves args Cab, Fold, a.tif and sets db.Path to
    // /srv/arch/ followed by kDatabaseFileName.
    db.Path = QDir(QFileInfo(args.takeFirst()).absoluteFilePath()).filePath(QLatin1String(kDatabaseFileName));
    return true;
}

int AddPages(TIBDatabase &db, const QStringList &args)
{
    // CABINET, FOLDER and at least one FILE are needed.
    if (args.size() < 3)
        return TextUsage();
    RegisterAllFormats();
    int docNo = FindOrCreateFolder(db, args[0], args[1]);
    int stored = 0;
    for (const QString &file : args.mid(2)) {
        int count = GraphicFileImageCount(file);
        // Image indices run from 1, so a three-page file is stored as three new pages in file
        // order.
        for (int i = 1; i <= count; ++i) {
            std::unique_ptr<TDibGraphic> image = LoadGraphicFile(file, i);
            AddPageImage(db, docNo, PageImageBytes(*image));
            ++stored;
            std::printf("stored %s page %d of %d (%dx%d) in %s / %s\n", qPrintable(file), i, count, image->Width(),
                        image->Height(), qPrintable(args[0]), qPrintable(args[1]));
        }
    }
    std::printf("stored %d pages\n", stored);
    return 0;
}

int ReadPages(TIBDatabase &db, const QStringList &args)
{
    // Only no argument or exactly --all is accepted.
    if (args.size() > 1 || (args.size() == 1 && args[0] != QLatin1String("--all")))
        return TextUsage();
    // The tables are added first so an older archive can be read into.
    UpgradePageTextTables(db);
    // --all marks every page before PagesLeft counts, so total includes pages that already have
    // text.
    if (!args.isEmpty())
        TPageReader::MarkAllForReading(db);
    RegisterAllFormats();
    TOcrEngine engine;
    TPageReader reader(db, engine, PageImageFromBytes, DeskName());
    // total is counted once; n in the progress line counts every outcome, read, unchanged or
    // failed.
    const int total = TPageReader::PagesLeft(db);
    int read = 0, unchanged = 0, failed = 0, words = 0;
    QElapsedTimer clock;
    clock.start();
    for (int n = 1;; ++n) {
        TPageReader::TOutcome outcome = reader.ReadNext();
        if (outcome == TPageReader::TOutcome::NoneLeft)
            break;
        switch (outcome) {
        case TPageReader::TOutcome::Read:
            ++read;
            words += reader.WordsRead();
            break;
        case TPageReader::TOutcome::Unchanged: ++unchanged; break;
        case TPageReader::TOutcome::Failed:
            ++failed;
            std::fprintf(stderr, "\nborvane-admin: page %d of folder %d: %s\n", reader.PageNo(), reader.DocNo(),
                         qPrintable(reader.Error()));
            break;
        default: break;
        }
        // The carriage return rewrites one progress line on standard error, keeping standard
        // output for the summary.
        std::fprintf(stderr, "\rreading pages: %d of %d", n, total);
        std::fflush(stderr);
    }
    // Ends the progress line so the summary starts on a fresh one.
    if (total > 0)
        std::fprintf(stderr, "\n");
    std::printf("read %d pages (%d words), %d unchanged, %d failed, in %.1f s\n", read, words, unchanged, failed,
                clock.elapsed() / 1000.0);
    // A single failed page makes the status 1, even when every other page was read.
    return failed ? 1 : 0;
}

int Search(TIBDatabase &db, QStringList args)
{
    TMatchMode mode = TMatchMode::Loose;
    // --exact counts only as the first argument.
    if (!args.isEmpty() && args[0] == QLatin1String("--exact")) {
        mode = TMatchMode::Exact;
        args.removeFirst();
    }
    if (args.isEmpty())
        return TextUsage();
    // The remaining words become one query, e.g. "search ARCHIVE red car" searches "red car"; each
    // hit is one tab-separated line.
    for (const TSearchHit &h : SearchPageText(db, args.join(QLatin1Char(' ')), mode))
        std::printf("%s\t%s\t%d\t%s\n", qPrintable(h.Cabinet), qPrintable(h.Folder), h.PageInFolder,
                    qPrintable(h.Snippet));
    return 0;
}

int Upgrade(TIBDatabase &db)
{
    // had is taken before the upgrade so the three outcomes can be told apart; when the tables
    // still count as missing afterwards, the message blames this user's rights over the text that
    // speeds up search.
    bool had = HasPageTextTables(db);
    UpgradePageTextTables(db);
    if (had)
        std::printf("the archive already has the page text tables\n");
    else if (HasPageTextTables(db))
        std::printf("added the page text tables\n");
    else
        std::printf("the archive has the page text tables; this user may not make the loose text that speeds "
                    "up search\n");
    return 0;
}

} // namespace

bool IsTextCommand(const QString &command)
{
    static const QStringList commands{QStringLiteral("add-pages"), QStringLiteral("ocr"), QStringLiteral("search"),
                                      QStringLiteral("upgrade")};
    return commands.contains(command);
}

int RunTextCommand(const QString &server, const QStringList &all)
{
    const QString command = all.value(0);
    QStringList args = all.mid(1);
    TIBDatabase db;
    if (!OpenArchive(server, args, db))
        return args.isEmpty() && server.isEmpty() ? TextUsage() : 1;
    int rc;
    if (command == QLatin1String("add-pages"))
        rc = AddPages(db, args);
    else if (command == QLatin1String("ocr"))
        rc = ReadPages(db, args);
    else if (command == QLatin1String("search"))
        rc = Search(db, args);
    else
        rc = args.isEmpty() ? Upgrade(db) : TextUsage();
    db.Disconnect();
    return rc;
}
