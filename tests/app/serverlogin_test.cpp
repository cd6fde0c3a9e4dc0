// The log-in window of a server archive and the caption that names the archive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "app/serverlogin.h"

namespace {

TArchiveChoice ServerArchive(const QString &user)
{
    TArchiveChoice a = ParseArchive(QStringLiteral("filer/3051:borvane"));
    a.UserName = user;
    return a;
}

// Runs AskServerLogin while answer() works the window that comes up.
bool Ask(TArchiveChoice &a, const std::function<void(TServerLoginForm &)> &answer)
{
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
    EXPECT_TRUE(Ask(a, [&](TServerLoginForm &f) {
        hidden = f.edtPassword->echoMode() == QLineEdit::Password;
        offeredUser = f.edtUserName->text();
        f.edtUserName->setText(QStringLiteral(" malee "));
        f.edtPassword->setText(QStringLiteral(" pass word "));
        f.accept();
    }));
    EXPECT_TRUE(hidden);
    EXPECT_EQ(offeredUser, QStringLiteral("somchai"));
    EXPECT_EQ(a.UserName, QStringLiteral("malee"));
    EXPECT_EQ(a.Password, QStringLiteral(" pass word ")); // a password is taken as typed
    EXPECT_FALSE(NeedsPassword(a));
}

TEST(ServerLogin, CancelLeavesTheArchiveWithoutPassword)
{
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
    EXPECT_EQ(MainWindowCaption(TArchiveChoice()), QStringLiteral("Borvane"));
    EXPECT_EQ(MainWindowCaption(ServerArchive(QString())), QStringLiteral("filer/3051:borvane"));
}

} // namespace
