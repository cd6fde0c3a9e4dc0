// What a Thai desk sees when the archive lives on a server: the main window's
// refusal to back up or restore it, and the box of a save that met another
// desk's change. Both start with a plain Thai sentence; the engine's words
// follow. Run on a private Firebird server; each box is also drawn for real
// and kept under the build folder's screenshots/ for the documentation.
#include <gtest/gtest.h>

#include <QDir>
#include <QPlainTextEdit>

#include "app/mainform.h"
#include "platform/db/archive.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/dbgrid.h"
#include "store/createstore.h"
#include "store/dmcenter.h"
#include "tests/server/firebirdserver.h"
#include "tests/support/throws.h"
#include "tests/ui/uitest.h"

namespace {

// One private Firebird server serves the whole suite. It is started once and given one filing
// store. Every test is skipped when no server could be started.
class ServerMessages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString why;
        // With no server package, server_ stays null, and SetUp then skips each test.
        if (!PrivateFirebirdServer::Available(&why))
            return;
        server_ = new PrivateFirebirdServer;
        TIBDatabase db;
        // The store is created through a connection set up from the same choice each Desk uses, so
        // every desk finds its tables.
        ApplyArchive(Choice(), db);
        CreateFilingStore(db);
        db.Disconnect();
    }
    static void TearDownTestSuite()
    {
        // The server is deleted after the last test of the suite.
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        if (!server_)
            GTEST_SKIP() << "no Firebird server package here";
    }

    // The archive is named as "server:folder" plus A.GDB and parsed into a server choice. It signs
    // in as SYSDBA with the password of the private server.
    static TArchiveChoice Choice()
    {
        TArchiveChoice a =
            ParseArchive(server_->ServerName() + QStringLiteral(":") + server_->DataFolder() + QStringLiteral("A.GDB"));
        a.UserName = QStringLiteral("SYSDBA");
        a.Password = server_->Password();
        return a;
    }
    // Each call makes a separate TdmCenter. The conflict test uses two of them as two desks
    // editing the same row.
    static std::unique_ptr<TdmCenter> Desk()
    {
        auto dm = std::make_unique<TdmCenter>();
        dm->Archive = Choice();
        return dm;
    }

    // Draws text in the application's real error box and keeps its picture.
    static void Picture(const QString &text, const QString &name)
    {
        SetMessageHandler(nullptr);
        QObject owner;
        QSize shown;
        // The callback runs with the box once it is shown. It records the box's size, saves its
        // picture, and closes it, which ends the wait in ShowErrorBox.
        WhenModal(&owner, [&](QWidget *box) {
            shown = box->size();
            const QString dir = QStringLiteral(BORVANE_BIN_DIR "/../screenshots");
            QDir().mkpath(dir);
            box->grab().save(dir + QLatin1Char('/') + name);
            box->close();
        });
        ShowErrorBox(text);
        // shown stays an invalid QSize unless the callback ran.
        EXPECT_TRUE(shown.isValid()) << "the box never came up";
    }

    static PrivateFirebirdServer *server_;
};

PrivateFirebirdServer *ServerMessages::server_ = nullptr;

// The opening Thai sentences that each message must start with, ahead of the engine's own words.
const QString kServerRefusal = QStringLiteral("ข้อมูลชุดนี้อยู่ที่เครื่องแม่ข่าย");
const QString kConflict = QStringLiteral("มีผู้ใช้อื่นแก้ไขรายการนี้ไปก่อนแล้ว");

TEST_F(ServerMessages, TheMainWindowRefusesToBackUpAServerArchiveInThaiFirstAndAsksNothing)
{
    auto dm = Desk();
    TestFolder folder(false);
    TMainForm form(folder.Path());
    form.show();
    ASSERT_TRUE(dm->dbTambra.Connected());
    BoxRecorder boxes;
    QString text;
    // Backup and restore are each run on the same form and desk. Each must throw an EDatabaseError
    // whose text starts with the refusal.
    for (void (TMainForm::*command)() : {&TMainForm::mnuBackupClick, &TMainForm::mnuRestoreClick}) {
        EXPECT_TRUE(ThrowsWhere<EDatabaseError>([&] { (form.*command)(); }, "starting with the refusal",
                                                [&](const std::string &what) {
                                                    text = QString::fromStdString(what);
                                                    return text.startsWith(kServerRefusal);
                                                }));
        // The refusal must point to borvane-admin as the way to do the job.
        EXPECT_TRUE(text.contains(QLatin1String("borvane-admin")));
        EXPECT_TRUE(boxes.boxes.empty()); // no question before the refusal
        EXPECT_TRUE(dm->dbTambra.Connected());
        EXPECT_TRUE(dm->GroupFileTable.Active());
        // No backup file may appear in the folder after either command.
        EXPECT_FALSE(QFile::exists(folder.Path() + QStringLiteral("TAMBRA.GBK")));
    }
    // text now holds the restore command's message, the last one caught.
    Picture(text, QStringLiteral("server-backup-refusal.png"));
}

TEST_F(ServerMessages, TheConflictBoxSaysInThaiWhatHappenedAndWhatToDo)
{
    auto a = Desk();
    auto b = Desk();
    a->GroupFileTable.Open();
    a->GroupFileTable.Insert();
    a->GroupFileTableDESCRIPT->SetAsString(QStringLiteral("ตู้สัญญา"));
    a->GroupFileTable.Post();
    // b opens after a's post, so b sees the new group and can locate it.
    b->GroupFileTable.Open();
    ASSERT_TRUE(b->GroupFileTable.Locate(QStringLiteral("DESCRIPT"), QStringLiteral("ตู้สัญญา")));
    // a changes the row and posts first, which leaves b editing an old copy.
    a->GroupFileTable.Edit();
    a->GroupFileTableDESCRIPT->SetAsString(QStringLiteral("ตู้สัญญาเช่า"));
    a->GroupFileTable.Post();
    b->GroupFileTable.Edit();
    b->GroupFileTableDESCRIPT->SetAsString(QStringLiteral("ตู้สัญญาซื้อขาย"));
    QString text;
    // b's post must throw EUpdateConflict, and its text must start with the Thai conflict
    // sentence.
    EXPECT_TRUE(ThrowsWhere<EUpdateConflict>([&] { b->GroupFileTable.Post(); }, "starting with the conflict",
                                             [&](const std::string &what) {
                                                 text = QString::fromStdString(what);
                                                 return text.startsWith(kConflict);
                                             }));
    EXPECT_TRUE(text.contains(QLatin1String("another user changed DESCRIPT"))) << text.toStdString();
    Picture(text, QStringLiteral("update-conflict.png"));
    // After Cancel drops b's edit, the field must read a's posted value, not b's unsaved one or
    // the value first inserted.
    b->GroupFileTable.Cancel();
    EXPECT_EQ(b->GroupFileTableDESCRIPT->AsString(), QStringLiteral("ตู้สัญญาเช่า"));
}

} // namespace
