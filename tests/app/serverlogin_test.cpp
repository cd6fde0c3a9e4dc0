// The log-in window of a server archive and the caption that names the archive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "app/serverlogin.h"
#include "platform/db/connection.h"
#include "platform/db/create.h"
#include "store/dmcenter.h"
#include "tests/server/firebirdserver.h"

#include <QLabel>

namespace {

// Every test here starts from the same parsed server archive and sets only its user name, which
// may be an empty QString so that the log-in window is offered no name.
TArchiveChoice ServerArchive(const QString &user)
{
    TArchiveChoice a = ParseArchive(QStringLiteral("filer/3051:borvane"));
    a.UserName = user;
    return a;
}

// Runs AskServerLogin while answer() works the window that comes up.
bool Ask(TArchiveChoice &a, const std::function<void(TServerLoginForm &)> &answer)
{
    // A zero-delay timer fires only once an event loop runs, that is, while AskServerLogin waits
    // on its window; queued before the call, the lambda finds that window already visible.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<TServerLoginForm *>(w); form && form->isVisible())
                answer(*form);
    });
    return AskServerLogin(a);
}

TEST(ServerLogin, TypedUserAndPasswordAreTakenAndThePasswordIsHidden)
{
    TArchiveChoice a = ServerArchive(QStringLiteral("somchai"));
    bool hidden = false;
    QString offeredUser;
    // The answer reads the hidden echo mode and the offered name before it overwrites both fields,
    // then accepts as the OK button would.
    EXPECT_TRUE(Ask(a, [&](TServerLoginForm &f) {
        hidden = f.edtPassword->echoMode() == QLineEdit::Password;
        offeredUser = f.edtUserName->text();
        f.edtUserName->setText(QStringLiteral(" malee "));
        f.edtPassword->setText(QStringLiteral(" pass word "));
        f.accept();
    }));
    EXPECT_TRUE(hidden);
    EXPECT_EQ(offeredUser, QStringLiteral("somchai"));
    // The user name comes back trimmed: " malee " becomes "malee".
    EXPECT_EQ(a.UserName, QStringLiteral("malee"));
    EXPECT_EQ(a.Password, QStringLiteral(" pass word ")); // a password is taken as typed
    // With a password now set, the archive no longer needs one.
    EXPECT_FALSE(NeedsPassword(a));
}

TEST(ServerLogin, CancelLeavesTheArchiveWithoutPassword)
{
    // Cancelling throws away what was typed: the archive keeps its empty password, so it still
    // needs one and AskServerLogin returns false.
    TArchiveChoice a = ServerArchive(QString());
    EXPECT_FALSE(Ask(a, [](TServerLoginForm &f) {
        f.edtPassword->setText(QStringLiteral("typed"));
        f.reject();
    }));
    EXPECT_TRUE(a.Password.isEmpty());
    EXPECT_TRUE(NeedsPassword(a));
}

TEST(ServerLogin, CaptionNamesAServerArchiveOnly)
{
    // A default archive choice gives the plain program caption; a server archive gives its own
    // server, port and name.
    EXPECT_EQ(MainWindowCaption(TArchiveChoice()), QStringLiteral("Borvane"));
    EXPECT_EQ(MainWindowCaption(ServerArchive(QString())), QStringLiteral("filer/3051:borvane"));
}

} // namespace

namespace {

// Works every log-in window that comes up while ConnectServerArchive runs:
// answer gets the window and how many came before it.
bool ConnectAnswering(TdmCenter &dm, const std::function<void(TServerLoginForm &, int)> &answer)
{
    // The count is passed to answer as the index of each window, so a test can answer the first
    // and later ones differently.
    int asked = 0;
    QTimer timer;
    // The timer fires every 20 ms while a window is up; the "answered" property keeps one window
    // from being answered again on a later tick.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<TServerLoginForm *>(w);
                form && form->isVisible() && !form->property("answered").toBool()) {
                form->setProperty("answered", true);
                answer(*form, asked++);
            }
    });
    // Started before ConnectServerArchive, whose log-in windows run their own event loops, so the
    // ticks reach them; the local timer stops when this function returns.
    timer.start(20);
    return ConnectServerArchive(dm);
}

} // namespace

// A wrong password on a real server: the log-in window comes back with the
// server's reason until the log-in works, or ends the run when cancelled;
// no main window is made for an archive that is not open.
TEST(ServerLogin, ARefusedLogInAsksAgainWithTheServersReasonOrEndsOnCancel)
{
    QString why;
    if (!PrivateFirebirdServer::Available(&why))
        GTEST_SKIP() << why.toStdString();
    PrivateFirebirdServer server;
    const QString path = server.DataFolder() + QStringLiteral("login.fdb");
    {
        TIBDatabase make;
        make.Server = server.ServerName();
        make.Path = path;
        make.Password = server.Password();
        CreateDatabase(make);
    }
    const QString archive = server.ServerName() + QLatin1Char(':') + path;

    {
        TdmCenter dm;
        dm.Archive = ParseArchive(archive);
        dm.Archive.UserName = QStringLiteral("SYSDBA");
        // A wrong password makes the first connection fail, so a log-in window comes up.
        dm.Archive.Password = QStringLiteral("wrong");
        QStringList reasons;
        EXPECT_TRUE(ConnectAnswering(dm, [&](TServerLoginForm &f, int n) {
            reasons << (f.lblReason->isVisible() ? f.lblReason->text() : QString());
            // The first window gets another wrong password and so brings a second window; the
            // second gets the right one and connects.
            f.edtPassword->setText(n == 0 ? QStringLiteral("still wrong") : server.Password());
            f.accept();
        }));
        // One reason is kept per refusal: "wrong", then "still wrong", so two windows in all.
        ASSERT_EQ(2, reasons.size());
        for (const QString &reason : reasons) {
            EXPECT_TRUE(reason.startsWith(LoginRefusedText())) << reason.toStdString();
            EXPECT_TRUE(reason.contains(QLatin1String("Your user name and password are not defined")))
                << reason.toStdString();
        }
        EXPECT_TRUE(dm.dbTambra.Connected());
        EXPECT_EQ(server.Password(), dm.Archive.Password);
    }
    {
        TdmCenter dm;
        dm.Archive = ParseArchive(archive);
        dm.Archive.UserName = QStringLiteral("SYSDBA");
        dm.Archive.Password = QStringLiteral("wrong");
        int asked = 0;
        // Cancelling the first window ends the attempt: no second window, and nothing is
        // connected.
        EXPECT_FALSE(ConnectAnswering(dm, [&](TServerLoginForm &f, int) {
            ++asked;
            f.reject();
        }));
        EXPECT_EQ(1, asked);
        EXPECT_FALSE(dm.dbTambra.Connected());
    }
}
