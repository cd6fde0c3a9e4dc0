// The program body: application object, title, data module, main window,
// message loop; then the windows go, the data module posts what is pending,
// and the image model lets go of its formats.
//
// Before any of it: --help and --version answer without a display, and a
// wrong call gets the usage and status 2. The archive's folder is chosen (and
// on first start the archive made) before the main window opens it.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSettings>

#include <cstdio>

#include "app/application.h"
#include "app/childwindows.h"
#include "app/mainform.h"
#include "app/pagereading.h"
#include "app/serverlogin.h"
#include "formats/formats.h"
#include "formats/png/pnggraphic.h"
#include "image/waitcursor.h"
#include "platform/core/appdir.h"
#include "platform/core/commandline.h"
#include "platform/core/stopsignals.h"
#include "platform/db/archive.h"
#include "store/archivehome.h"
#include "store/dmcenter.h"

namespace {

const TUsage kUsage{
    "borvane",
    "[--server HOST[/PORT]:DATABASE] [IMAGEFILE]",
    {},
    {
        {"--server HOST[/PORT]:DATABASE", "open the archive on a Firebird server instead"},
        {"IMAGEFILE", "an image file every page viewer opens"},
    },
    "The archive is TAMBRA.GDB in the folder named by Folder= in the [Archive]\n"
    "group of ~/.config/Borvane/Borvane.conf, else beside the program when it\n"
    "lies there, else in $XDG_DATA_HOME/Borvane (~/.local/share/Borvane), made\n"
    "on the first start. Qt's own options (-platform, -style, ...) are taken too.\n",
};

// What is left once Qt has taken its own options: at most one image file.
bool WellFormedArguments(int argc, char **argv)
{
    if (argc > 2)
        return false;
    return argc < 2 || argv[1][0] != '-';
}

} // namespace

int main(int argc, char **argv)
{
    if (TStandardOption o = FindStandardOption(argc, argv); o != TStandardOption::None)
        return AnswerStandardOption(o, kUsage);
    // --server is taken out before the application sees the arguments, so an
    // image file given with it is still the first argument the viewer opens.
    QString server;
    try {
        server = TakeServerOption(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "borvane: %s\n", e.what());
        return PrintUsage(kUsage, stderr);
    }
    TBorvaneApplication app(argc, argv);
    if (!WellFormedArguments(argc, argv))
        return PrintUsage(kUsage, stderr);
    QApplication::setOrganizationName(QStringLiteral("Borvane"));
    QApplication::setApplicationName(QStringLiteral("Borvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Borvane"));
    TArchiveChoice archive;
    QString folder;
    try {
        QSettings settings; // ~/.config/Borvane/Borvane.conf
        archive = ChooseArchive(server, settings);
        folder = ArchiveFolder(ProgramFolder(), UserDataFolder(), settings);
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Borvane"), QString::fromUtf8(e.what()));
        return 2;
    }
    try {
        PrepareArchiveFolder(folder, UserDataFolder(), archive.IsLocal());
    } catch (const std::exception &e) {
        // Shown, and the program goes on: opening the archive then reports
        // what the engine finds, as with any archive that cannot be opened.
        QMessageBox::critical(nullptr, QStringLiteral("Borvane"), QString::fromUtf8(e.what()));
    }
    if (NeedsPassword(archive) && !AskServerLogin(archive))
        return 0;
    RegisterStartupFormats();
    SetPngWarningHook([](const std::string &message) {
        QMessageBox::warning(nullptr, QStringLiteral("PNG Error"), QString::fromStdString(message));
    });
    SetWaitCursorHook([](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    int rc = 0;
    {
        TdmCenter dm;
        dm.Archive = archive;
        // A refused server log-in asks again; Cancel ends the program here,
        // before any window shows an archive that is not open.
        if (ConnectServerArchive(dm)) {
            TMainForm form(folder);
            form.setWindowTitle(MainWindowCaption(dm.Archive));
            WireChildWindows(form);
            form.showMaximized();
            TPageReading reading(dm, form); // stops before the window and the data module go
            // Now that the engine is attached and has put in its own signal
            // handlers: SIGTERM (the desktop session ending) and Ctrl+C close
            // the windows as the user would, so pending edits are posted and
            // an unsaved page asks first.
            OnStopSignal(&app, [] { QApplication::closeAllWindows(); });
            rc = app.exec();
        }
        // The main window goes first (its destructor removes the temporary
        // copies), then the data module, which posts pending edits.
    }
    SetWaitCursorHook(nullptr);
    SetPngWarningHook(nullptr);
    UnregisterFormats();
    return rc;
}
