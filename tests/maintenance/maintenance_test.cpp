// Backup, restore and emptying of the filing store, through the main window's
// commands and through borvane-admin, on a real embedded database.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSplitter>

#include <sys/stat.h>

#include "app/mainform.h"
#include "app/maintenancecommands.h"
#include "platform/db/create.h"
#include "platform/db/services.h"
#include "platform/ui/dbgrid.h"
#include "store/dmcenter.h"
#include "store/maintenance.h"
#include "tests/maintenance/maintenancesupport.h"
#include "tests/support/mainwindowtest.h"
#include "tests/ui/uitest.h"

namespace {

// The texts must match exactly, including the \r\n line break.
const QString kBackupQuestion =
    QStringLiteral("ระบบจะทำการจัดระเบียบและสำรองข้อมูลเพื่อเพิ่มประสิทธิภาพโปรแกรม\r\nตอบ YES เพื่อยืนยันการทำงาน");
const QString kRestoreQuestion =
    QStringLiteral("ระบบจะทำการดึงข้อมูลที่สำรองและจัดระเบียบไว้กลับมาใช้งาน\r\nตอบ YES เพื่อยืนยันการทำงาน");
const QString kEmptyQuestion = QStringLiteral("ตอบ Yes ถ้าต้องการล้างข้อมูลทิ้ง\r\nข้อมูลจะถูกลบทั้งหมด ไม่สามารถกู้กลับคืนมาได้");

// CountRows is used here to read a single integer, the page size of the attached database.
int PageSizeOf(TIBDatabase &db) { return CountRows(db, QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")); }

class Maintenance : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Each test starts with the program's database open through the data module.
        ASSERT_TRUE(dm->dbTambra.Connected());
    }

    // Named literally here; the other files use kBackupFileName for the backup.
    QString Gdb() const { return folder.Path() + QStringLiteral("TAMBRA.GDB"); }
    QString Gbk() const { return folder.Path() + QStringLiteral("TAMBRA.GBK"); }

    // Two cabinets; a folder of pages and a folder of attached files, with
    // blobs of every size class (empty, small, several pages of the database).
    void Fill()
    {
        // Inserts a cabinet through the data module's table, as the program itself does.
        auto cabinet = [&](const QString &name) {
            dm->GroupFileTable.Insert();
            dm->GroupFileTableDESCRIPT->SetAsString(name);
            dm->GroupFileTable.Post();
        };
        // kind becomes the ISPASSWD value: "N" for the folder of pages and "Y" for the folder of
        // attached files.
        auto folderOf = [&](const QString &name, const char *kind) {
            dm->DocumentTable.Insert();
            dm->DocumentTableDESCRIPT->SetAsString(name);
            dm->DocumentTableISPASSWD->SetAsString(QString::fromLatin1(kind));
            dm->DocumentTable.Post();
        };
        cabinet(QStringLiteral("ตู้บัญชี"));
        cabinet(QStringLiteral("ตู้สัญญา"));
        folderOf(QStringLiteral("ใบเสร็จ 2566"), "N");
        for (int i = 0; i < 3; ++i) {
            dm->ImageFileTable.Insert();
            // Page sizes of 10, 70000 and 140000 bytes, with 1, 2 and 3 as the second RandomBytes
            // argument.
            dm->ImageFileTableIMAGES->SetAsBytes(RandomBytes(i == 0 ? 10 : 70000 * i, i + 1));
            dm->ImageFileTable.Post();
        }
        folderOf(QStringLiteral("สัญญาเช่า"), "Y");
        // The attached-file table is opened for the document just posted, so its DOCNO parameter
        // must be set before Open.
        dm->OtherFileTable.SetParam(QStringLiteral("DOCNO"), dm->DocumentTableDOCNO->Value());
        dm->OtherFileTable.Open();
        for (int i = 0; i < 2; ++i) {
            dm->OtherFileTable.Insert();
            dm->OtherFileTableFILETYPE->SetAsString(QStringLiteral("PDF"));
            // Files of 1 byte and 123457 bytes, with 100 and 101 as the second RandomBytes
            // argument.
            dm->OtherFileTableFILEDATA->SetAsBytes(RandomBytes(i == 0 ? 1 : 123457, 100 + i));
            dm->OtherFileTable.Post();
        }
        dm->OtherFileTable.Close();
    }

    // Records every message box; tests either script its answers or set their own handler.
    BoxRecorder boxes;
};

} // namespace

TEST_F(Maintenance, BackupAndRestoreKeepEveryRowAndBlobByteForByte)
{
    Fill();
    const QList<QVariantList> before = Contents(dm->dbTambra);

    // The report stands in for the folder grid while the service runs; the
    // completion message comes before the grid is back.
    bool memoShownAtEnd = false, gridHiddenAtEnd = false;
    // The box with only an Ok button is the completion message, so the memo and grid visibility is
    // captured at that moment; the question gets Yes.
    SetMessageHandler([&](const TMessageRequest &r) {
        boxes.boxes.push_back(r);
        if (r.buttons == std::vector<TModalResult>{mrOk}) {
            memoShownAtEnd = form->Memo1->isVisible();
            gridHiddenAtEnd = !form->DocumentDBGrid->isVisible();
            return mrOk;
        }
        return mrYes;
    });
    form->mnuBackupClick();
    // Exactly the question and the completion message, and nothing else.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, kBackupQuestion);
    EXPECT_EQ(boxes.boxes[0].type, mtInformation);
    EXPECT_EQ(boxes.boxes[0].buttons, (std::vector<TModalResult>{mrYes, mrNo}));
    EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("สำรองข้อมูลเสร็จแล้ว"));
    EXPECT_TRUE(memoShownAtEnd);
    EXPECT_TRUE(gridHiddenAtEnd);
    EXPECT_TRUE(form->Memo1->toPlainText().contains(QStringLiteral("gbak:")));
    EXPECT_FALSE(form->Memo1->isVisible());
    EXPECT_TRUE(form->DocumentDBGrid->isVisible());
    // The backup leaves the program's connection open.
    EXPECT_TRUE(dm->dbTambra.Connected()); // the backup is taken with the database in use
    EXPECT_TRUE(QFileInfo(Gbk()).isFile());
    // The work file was moved into place or removed; none is left over.
    EXPECT_FALSE(QFileInfo::exists(folder.Path() + QLatin1String(kBackupWorkFileName)));

    // Change everything, then bring the backup back.
    EmptyAllData(dm->spClearAllData);
    ASSERT_EQ(CountRows(dm->dbTambra, QStringLiteral("SELECT COUNT(*) FROM IMAGEFILE")), 0);
    // Reopened by hand because emptying leaves the cabinet list as it is.
    dm->GroupFileTable.Open();
    memoShownAtEnd = gridHiddenAtEnd = false;
    boxes.boxes.clear();
    form->mnuRestoreClick();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, kRestoreQuestion);
    EXPECT_EQ(boxes.boxes[0].type, mtInformation);
    // The completion message first, then where the replaced archive was kept.
    const QString done = boxes.boxes[1].text;
    EXPECT_TRUE(done.startsWith(QStringLiteral("ดึงข้อมูลที่สำรองกลับมาใช้เรียบร้อยแล้ว\r\n"))) << done.toStdString();
    // The kept path is the text after the marker up to the next \r.
    const QString kept = done.section(QStringLiteral("ข้อมูลชุดเดิมเก็บไว้ที่ "), 1).section(QLatin1Char('\r'), 0, 0);
    EXPECT_TRUE(kept.startsWith(folder.Path() + QStringLiteral("TAMBRA-before-restore-"))) << done.toStdString();
    EXPECT_TRUE(QFileInfo(kept).isFile());
    EXPECT_TRUE(memoShownAtEnd);
    EXPECT_TRUE(gridHiddenAtEnd);
    EXPECT_FALSE(form->Memo1->isVisible());
    EXPECT_TRUE(form->DocumentDBGrid->isVisible());
    EXPECT_TRUE(dm->GroupFileTable.Active() && dm->DocumentTable.Active() && dm->ImageFileTable.Active());
    // After a restore the lists are reopened from their first record.
    EXPECT_EQ(dm->GroupFileTable.RecNo(), 1); // the list starts again at its first cabinet
    EXPECT_EQ(dm->GroupFileTable.RecordCount(), 2);
    EXPECT_EQ(Contents(dm->dbTambra), before);
    // The backup's own page size, not a smaller one.
    EXPECT_EQ(PageSizeOf(dm->dbTambra), kDatabasePageSize);
    EXPECT_FALSE(QFileInfo::exists(folder.Path() + QLatin1String(kRestoreWorkFileName)));

    // A second run in the same window passes its entries once again, not twice.
    boxes.boxes.clear();
    // Every box gets its first button: Yes for the questions and Ok for the completions.
    SetMessageHandler([&](const TMessageRequest &r) {
        boxes.boxes.push_back(r);
        return r.buttons.front();
    });
    form->mnuBackupClick();
    form->mnuRestoreClick();
    // Running the report a second time in the same window must not add entries twice, so the
    // contents still match.
    EXPECT_EQ(Contents(dm->dbTambra), before);
}

TEST_F(Maintenance, RestoringABackupWithoutAManifestSaysItCannotBeVerified)
{
    Fill();
    TIBBackupService backup;
    BackupDatabase(backup, dm->dbTambra, folder.Path(), {});
    // The manifest is deleted so the restore has nothing to verify against.
    ASSERT_TRUE(QFile::remove(ManifestPathOf(Gbk()))); // as an older Borvane left it
    const QList<QVariantList> before = Contents(dm->dbTambra);
    // Answers are taken in order: Yes to the question, then Ok to the completion.
    boxes.answers = {mrYes, mrOk};
    form->mnuRestoreClick();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_TRUE(boxes.boxes[1].text.startsWith(QStringLiteral("ดึงข้อมูลที่สำรองกลับมาใช้เรียบร้อยแล้ว")));
    EXPECT_TRUE(boxes.boxes[1].text.endsWith(
        QStringLiteral("แฟ้มสำรองนี้ไม่มีแฟ้มรับรอง จึงตรวจไม่ได้ว่าข้อมูลครบตามที่สำรองไว้")))
        << boxes.boxes[1].text.toStdString();
    // The backup was taken just before, so the restored rows equal the current ones.
    EXPECT_EQ(Contents(dm->dbTambra), before);
}

TEST_F(Maintenance, NoToAnyQuestionChangesNothing)
{
    Fill();
    WriteFile(Gbk(), QByteArray("an older backup"));
    const QList<QVariantList> before = Contents(dm->dbTambra);
    const struct {
        const char *name;
        // A pointer to a member command, called on the form below.
        void (TMainForm::*command)();
        QString question;
        TMsgDlgType type;
    } cases[] = {
        {"backup", &TMainForm::mnuBackupClick, kBackupQuestion, mtInformation},
        {"restore", &TMainForm::mnuRestoreClick, kRestoreQuestion, mtInformation},
        {"empty", &TMainForm::mnuDeleteAllClick, kEmptyQuestion, mtWarning},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        // No to the only question must stop the command before it touches the connection, the
        // lists or the backup.
        boxes.answers = {mrNo};
        (form.get()->*c.command)();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.question);
        EXPECT_EQ(boxes.boxes[0].type, c.type);
        EXPECT_EQ(boxes.boxes[0].buttons, (std::vector<TModalResult>{mrYes, mrNo}));
        EXPECT_TRUE(dm->dbTambra.Connected());
        EXPECT_TRUE(dm->GroupFileTable.Active() && dm->DocumentTable.Active() && dm->ImageFileTable.Active());
        // The placeholder backup must survive every No, whichever command was cancelled.
        EXPECT_EQ(ReadFile(Gbk()), QByteArray("an older backup"));
        EXPECT_EQ(Contents(dm->dbTambra), before);
    }
}

TEST_F(Maintenance, RestoreFromABadBackupLeavesTheDatabaseAsItWas)
{
    Fill();
    // A good backup to cut short.
    TIBBackupService backup;
    BackupDatabase(backup, dm->dbTambra, folder.Path(), {});
    const QByteArray good = ReadFile(Gbk());
    ASSERT_GT(good.size(), 100000);
    const QList<QVariantList> before = Contents(dm->dbTambra);
    const ino_t inode = InodeOf(Gdb());

    const struct {
        const char *name;
        std::function<void()> make;
    } cases[] = {
        {"missing", [&] { QFile::remove(Gbk()); }},
        {"truncated", [&] { WriteFile(Gbk(), good.left(good.size() / 2)); }},
        {"cut after its header", [&] { WriteFile(Gbk(), good.left(5000)); }},
        {"not a backup", [&] { WriteFile(Gbk(), RandomBytes(20000, 7)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        boxes.boxes.clear();
        // Only one answer: a failed restore never shows a completion box that would need a second
        // one.
        boxes.answers = {mrYes};
        std::string error;
        // The failure escapes the command as an exception; its message is kept so the test can
        // check one was raised.
        try {
            form->mnuRestoreClick();
        } catch (const std::exception &e) {
            error = e.what();
        }
        EXPECT_FALSE(error.empty()) << "a failed restore must say so";
        // No completion message; the clean-up ran and the lists are back.
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_FALSE(form->Memo1->isVisible());
        EXPECT_TRUE(form->DocumentDBGrid->isVisible());
        EXPECT_TRUE(dm->GroupFileTable.Active() && dm->DocumentTable.Active() && dm->ImageFileTable.Active());
        // The archive is still the same file, so nothing was swapped in from the bad backup.
        EXPECT_EQ(InodeOf(Gdb()), inode);
        EXPECT_EQ(Contents(dm->dbTambra), before);
        EXPECT_FALSE(QFileInfo::exists(folder.Path() + QLatin1String(kRestoreWorkFileName)));
    }
}

TEST_F(Maintenance, AFailedBackupKeepsTheLastGoodBackup)
{
    WriteFile(Gbk(), QByteArray("the last good backup"));
    TIBDatabase missing;
    // A database that does not exist, so the service fails before writing anything.
    missing.Path = folder.Path() + QStringLiteral("NOSUCH.GDB");
    TIBBackupService backup;
    EXPECT_THROW(BackupDatabase(backup, missing, folder.Path(), {}), EDatabaseError);
    EXPECT_EQ(ReadFile(Gbk()), QByteArray("the last good backup"));
    EXPECT_FALSE(QFileInfo::exists(folder.Path() + QLatin1String(kBackupWorkFileName)));
    // The service must not stay active after a failure.
    EXPECT_FALSE(backup.Active());
}

TEST_F(Maintenance, TheReportMemoKeepsOnlyTheLinesSinceItWasLastEmptied)
{
    TMaintenanceCommands commands(*dm, folder.Path(), form->Memo1, form->DocumentDBGrid, form->Splitter1);
    for (int i = 1; i <= 1200; ++i)
        commands.AppendReportLine(QStringLiteral("line %1").arg(i));
    const QStringList lines = form->Memo1->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 200);
    EXPECT_EQ(lines.front(), QStringLiteral("line 1001"));
    EXPECT_EQ(lines.back(), QStringLiteral("line 1200"));
}

TEST_F(Maintenance, EmptyAllDeletesEverythingAndReopensTheLists)
{
    Fill();
    boxes.answers = {mrYes};
    form->mnuDeleteAllClick();
    // Emptying shows its question and no completion box afterward.
    ASSERT_EQ(boxes.boxes.size(), 1u); // no completion message
    EXPECT_EQ(boxes.boxes[0].text, kEmptyQuestion);
    EXPECT_EQ(boxes.boxes[0].type, mtWarning);
    EXPECT_TRUE(dm->GroupFileTable.Active() && dm->DocumentTable.Active() && dm->ImageFileTable.Active());
    EXPECT_TRUE(dm->GroupFileTable.IsEmpty());
    for (const char *table : {"GROUPFILE", "DOCUMENT", "IMAGEFILE", "OTHERFILE"})
        EXPECT_EQ(CountRows(dm->dbTambra, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0)
            << table;
}

TEST_F(Maintenance, AServiceThatCannotBeReachedLeavesMemoAndGridAlone)
{
    Fill();
    // Nothing listens on port 1 of this machine: attaching fails at once.
    dm->dbTambra.Server = QStringLiteral("127.0.0.1/1");
    boxes.answers = {mrYes};
    EXPECT_THROW(form->mnuBackupClick(), EDatabaseError);
    EXPECT_FALSE(form->Memo1->isVisible());
    EXPECT_TRUE(form->DocumentDBGrid->isVisible());
    // A failed backup leaves the connection and the lists as they were.
    EXPECT_TRUE(dm->GroupFileTable.Active()); // a backup leaves the connection alone
    EXPECT_FALSE(QFileInfo::exists(Gbk()));

    // A restore has closed the connection by then, and the lists stay closed.
    boxes.answers = {mrYes};
    EXPECT_THROW(form->mnuRestoreClick(), EDatabaseError);
    EXPECT_FALSE(form->Memo1->isVisible());
    EXPECT_TRUE(form->DocumentDBGrid->isVisible());
    // A restore closes the connection before calling the service, so after the failure the
    // connection and lists stay closed.
    EXPECT_FALSE(dm->dbTambra.Connected());
    EXPECT_FALSE(dm->GroupFileTable.Active());

    // Clearing the server returns to the embedded database, whose two cabinets from Fill are still
    // there.
    dm->dbTambra.Server.clear();
    dm->GroupFileTable.Open();
    EXPECT_EQ(dm->GroupFileTable.RecordCount(), 2);
}

// ---------------------------------------------------------------- borvane-admin

TEST_F(Maintenance, AdminBackupThenRestoreRoundTrips)
{
    Fill();
    const QList<QVariantList> before = Contents(dm->dbTambra);
    // Disconnected because the tool must have the database to itself.
    dm->dbTambra.Disconnect(); // the tool needs the database to itself

    AdminRun backup = Admin({QStringLiteral("backup"), folder.Path()});
    ASSERT_EQ(backup.status, 0) << backup.err.toStdString();
    EXPECT_TRUE(backup.out.contains(QStringLiteral("gbak:"))); // the service's report
    // Emptying in between makes sure the rows come back from the restore, not from what was
    // already there.
    ASSERT_EQ(Admin({QStringLiteral("empty"), folder.Path()}).status, 0);
    {
        TIBDatabase db;
        db.Path = Gdb();
        EXPECT_EQ(CountRows(db, QStringLiteral("SELECT COUNT(*) FROM OTHERFILE")), 0);
    }
    AdminRun restore = Admin({QStringLiteral("restore"), folder.Path()});
    ASSERT_EQ(restore.status, 0) << restore.err.toStdString();
    EXPECT_TRUE(restore.out.contains(QStringLiteral("gbak:")));

    TIBDatabase db;
    db.Path = Gdb();
    EXPECT_EQ(Contents(db), before);
    EXPECT_EQ(PageSizeOf(db), kDatabasePageSize);
}

TEST_F(Maintenance, AdminRefusesADatabaseTheProgramHoldsAndChangesNothing)
{
    Fill();
    TIBBackupService backup;
    BackupDatabase(backup, dm->dbTambra, folder.Path(), {});
    const QByteArray gbk = ReadFile(Gbk());
    const QList<QVariantList> before = Contents(dm->dbTambra);
    const ino_t inode = InodeOf(Gdb());
    ASSERT_TRUE(dm->dbTambra.Connected()); // the program holds the database

    for (const char *command : {"backup", "restore", "empty"}) {
        SCOPED_TRACE(command);
        AdminRun run = Admin({QString::fromLatin1(command), folder.Path()});
        EXPECT_NE(run.status, 0);
        // The tool passes on the engine's own lock message instead of rewording it.
        EXPECT_TRUE(run.err.contains(QStringLiteral("lock"))) << run.err.toStdString(); // the engine's own words
        // Every refused command must leave the backup, the archive file and the rows as they were,
        // with no work files.
        EXPECT_EQ(ReadFile(Gbk()), gbk);
        EXPECT_EQ(InodeOf(Gdb()), inode);
        EXPECT_EQ(Contents(dm->dbTambra), before);
        EXPECT_FALSE(QFileInfo::exists(folder.Path() + QLatin1String(kBackupWorkFileName)));
        EXPECT_FALSE(QFileInfo::exists(folder.Path() + QLatin1String(kRestoreWorkFileName)));
    }
}

TEST(AdminUsage, WrongArgumentsAndMissingFoldersFail)
{
    // No arguments is a usage error, status 2; a folder that is missing is a failure, status 1.
    EXPECT_EQ(Admin({}).status, 2);
    // Without a folder a command takes the program's archive
    // (commandline_test.cpp); two folders are a wrong call.
    EXPECT_EQ(Admin({QStringLiteral("backup"), QStringLiteral("/a"), QStringLiteral("/b")}).status, 2);
    AdminRun run = Admin({QStringLiteral("restore"), QStringLiteral("/nonexistent/folder")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("not a folder")));
}
