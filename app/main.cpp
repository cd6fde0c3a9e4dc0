// The program body: application object, title, data module, main window,
// message loop; then the windows go, the data module posts what is pending,
// and the image model lets go of its formats.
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
#include "platform/db/archive.h"
#include "store/dmcenter.h"

int main(int argc, char **argv)
{
    // --server is taken out before the application sees the arguments, so an
    // image file given with it is still the first argument the viewer opens.
    QString server;
    try {
        server = TakeServerOption(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "borvane: %s\n", e.what());
        return 2;
    }
    TBorvaneApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Borvane"));
    QApplication::setApplicationName(QStringLiteral("Borvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Borvane"));
    TArchiveChoice archive;
    try {
        QSettings settings; // ~/.config/Borvane/Borvane.conf
        archive = ChooseArchive(server, settings);
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Borvane"), QString::fromUtf8(e.what()));
        return 2;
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
            TMainForm form(ProgramFolder());
            form.setWindowTitle(MainWindowCaption(dm.Archive));
            WireChildWindows(form);
            form.showMaximized();
            TPageReading reading(dm, form); // stops before the window and the data module go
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
