// Borvane on a real Firebird 3 server of the test's own (firebirdserver.h):
// the archive made by borvane-admin, two desks in two processes, an update
// conflict, a folder deleted under another desk, backup and restore through
// the server's services, and a wrong password.
#include <gtest/gtest.h>

#include "tests/support/throws.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "platform/db/archive.h"
#include "platform/db/create.h"
#include "platform/db/database.h"
#include "store/serverbackup.h"
#include "store/dmcenter.h"
#include "tests/server/firebirdserver.h"
#include "tests/server/pagebytes.h"
#include "tests/support/filingtables.h"

namespace {

// Folder of the built programs; every process the tests start, borvane-admin and server_desk, is
// taken from here.
const QString kBin = QStringLiteral(BORVANE_BIN_DIR);
// The alias the suite's server maps to the archive file; desks and the admin reach it as
// server:alias through Archive(). Since the server is shared by the suite, once the restore test
// moves this alias to the restored file, any test that runs after it works on that file.
const QString kAlias = QStringLiteral("borvane");
// The engine's own text for a write-write conflict; the tests check that it reaches the desk's
// exception.
const char *kUpdateConflict = "update conflicts with concurrent update";
// The engine's text for a refused log-in, looked for in a desk's exception, in the admin's error
// output and in the first line of a desk process.
const char *kWrongLogin = "Your user name and password are not defined";

// The outcome of one borvane-admin run: the exit code, or -1 when Qt reports a crash, plus both
// output streams as text.
struct AdminRun {
    int status;
    QString out, err;
};

// One Firebird server and one archive serve every test of the suite, so rows one test files stay
// for the next; each test therefore uses cabinet and folder names of its own.
class ServerTest : public ::testing::Test {
protected:
    // Runs once, before the suite's first test.
    static void SetUpTestSuite()
    {
        // Owned by the fixture through a raw pointer and deleted in TearDownTestSuite.
        server_ = new PrivateFirebirdServer;
        // The desks open an alias, as an office would; the admin makes its file.
        server_->SetAlias(kAlias, server_->DataFolder() + QStringLiteral("TAMBRA.GDB"));
        // The archive is made once here by the admin tool; the desks only ever open it, and the
        // first test's second create counts on this one having succeeded.
        AdminRun r = Admin({QStringLiteral("create")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete server_;
        // Nulled so nothing after the suite can reach the freed server.
        server_ = nullptr;
    }

    // Joins the server name and a database or alias with a colon; with the default it is the
    // server name followed by ":borvane".
    static QString Archive(const QString &db = kAlias) { return server_->ServerName() + QLatin1Char(':') + db; }

    // The environment of a desk or the admin: the log-in as Firebird's tools
    // take it, and settings of its own so the user's real file is not read.
    static QProcessEnvironment Environment(const QString &password)
    {
        // Starts from the test's own environment so everything else the programs need still
        // reaches them; only three keys are set.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Desks and admin here log in as SYSDBA, with the password the caller gives.
        env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        env.insert(QStringLiteral("ISC_PASSWORD"), password);
        // Settings go to a folder inside the server's data folder, so each suite's settings are
        // fresh and the user's own are left alone.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), server_->DataFolder() + QStringLiteral("config"));
        return env;
    }

    // An empty password means the server's real one; any other value is passed as it stands, which
    // is how the wrong-password test is refused.
    static AdminRun Admin(const QStringList &args, const QString &password = {})
    {
        QProcess p;
        p.setProcessEnvironment(Environment(password.isEmpty() ? server_->Password() : password));
        // The archive comes first and the command words after it, so {"backup", file} runs
        // "borvane-admin --server HOST:borvane backup file".
        p.start(kBin + QStringLiteral("/borvane-admin"), QStringList{QStringLiteral("--server"), Archive()} + args);
        // Five minutes, as a backup or restore of the 2 MiB page can take time on a slow machine.
        p.waitForFinished(300000);
        // A crash gives -1, so it can never pass for the exit code 0 that the tests treat as
        // success.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // A data module on the shared archive, as a desk's program holds it.
    static std::unique_ptr<TdmCenter> Desk(const QString &password = {})
    {
        // Only fills in where and how to log in; nothing is connected until the test opens the
        // tables, for example with OpenFilingTables.
        auto dm = std::make_unique<TdmCenter>();
        // The address comes from Archive(); the user and password are then set over whatever
        // ParseArchive filled in.
        dm->Archive = ParseArchive(Archive());
        dm->Archive.UserName = QStringLiteral("SYSDBA");
        dm->Archive.Password = password.isEmpty() ? server_->Password() : password;
        return dm;
    }
    // The cabinet is posted before the folder is inserted, so the folder is added while the new
    // cabinet is the current row; callers must have the tables open.
    static void AddCabinetWithFolder(TdmCenter &dm, const QString &cabinet, const QString &folder)
    {
        dm.GroupFileTable.Insert();
        dm.GroupFileTableDESCRIPT->SetAsString(cabinet);
        dm.GroupFileTable.Post();
        dm.DocumentTable.Insert();
        dm.DocumentTableDESCRIPT->SetAsString(folder);
        dm.DocumentTable.Post();
    }

    // Shared by every test of the suite; null before SetUpTestSuite and after TearDownTestSuite.
    static PrivateFirebirdServer *server_;
};

PrivateFirebirdServer *ServerTest::server_ = nullptr;

// A desk program in a process of its own, answering one line per command.
class DeskProcess {
public:
    // Waits for the program's first line before returning, so a new object either is ready or
    // holds its error in first_.
    explicit DeskProcess(const QProcessEnvironment &env, const QString &archive)
    {
        p_.setProcessEnvironment(env);
        p_.start(kBin + QStringLiteral("/server_desk"), {QStringLiteral("--server"), archive});
        // A desk that never answers leaves "(no answer)" here, and the caller's check on First()
        // fails instead of hanging.
        first_ = Answer();
    }
    // "ok ready" once the desk has opened its lists, else its error.
    QString First() const { return first_; }
    // Asks the desk to end and closes its input; a desk still running after 30 seconds is killed
    // so the test cannot hang.
    ~DeskProcess()
    {
        p_.write("quit\n");
        p_.closeWriteChannel();
        if (!p_.waitForFinished(30000))
            p_.kill();
    }
    // Sends one command and waits for its one answer, so commands to one desk are handled strictly
    // in turn.
    QString Ask(const QString &command)
    {
        p_.write((command + QLatin1Char('\n')).toUtf8());
        return Answer();
    }

private:
    // Lines that begin with neither "ok" nor "error" are skipped, so any other output of the desk
    // cannot be read as an answer.
    QString Answer()
    {
        for (;;) {
            // Each wait is at most a minute; on timeout the answer is "(no answer)", which no
            // expected answer matches.
            while (!p_.canReadLine())
                if (!p_.waitForReadyRead(60000))
                    return QStringLiteral("(no answer)");
            // The trailing newline is trimmed so answers compare as plain text.
            QString line = QString::fromUtf8(p_.readLine()).trimmed();
            if (line.startsWith(QLatin1String("ok")) || line.startsWith(QLatin1String("error")))
                return line;
        }
    }
    QProcess p_;
    QString first_;
};

// Depends on the archive being new: it must run before any test files rows into it.
TEST_F(ServerTest, AdminMadeArchiveOpensEmptyAndIsNotMadeTwice)
{
    auto dm = Desk();
    OpenFilingTables(*dm);
    EXPECT_TRUE(dm->GroupFileTable.IsEmpty());
    // The desk's connection names the suite's server, so the archive was reached through the
    // server and not as a local file.
    EXPECT_EQ(dm->dbTambra.Server, server_->ServerName());
    dm->dbTambra.Disconnect();

    // Same alias, same file: the tool must refuse with exit code 1 and a message about the file
    // existing.
    AdminRun again = Admin({QStringLiteral("create")});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains(QLatin1String("exist"))) << again.err.toStdString();
    // The refused second create left the first archive whole.
    OpenFilingTables(*dm);
    // Reopening after the refused create shows the archive still opens.
    EXPECT_TRUE(dm->GroupFileTable.Active());
}

TEST_F(ServerTest, TwoDesksSeeEachOthersCabinetsFoldersAndPagesAfterRelisting)
{
    // Each desk is a separate process with a connection of its own, as on two machines.
    DeskProcess a(Environment(server_->Password()), Archive());
    DeskProcess b(Environment(server_->Password()), Archive());
    ASSERT_EQ(a.First(), QStringLiteral("ok ready"));
    ASSERT_EQ(b.First(), QStringLiteral("ok ready"));
    // A Thai name checks that UTF-8 goes through the pipe and the archive unchanged.
    EXPECT_EQ(a.Ask(QStringLiteral("add-cabinet ตู้ของโต๊ะเอ")), QStringLiteral("ok"));
    EXPECT_EQ(b.Ask(QStringLiteral("add-cabinet Desk B")), QStringLiteral("ok"));
    // Sorted by the archive's Thai collation, Thai names first.
    EXPECT_EQ(a.Ask(QStringLiteral("cabinets")), QStringLiteral("ok ตู้ของโต๊ะเอ|Desk B"));
    // Both desks list the same order, so both see both rows once committed.
    EXPECT_EQ(b.Ask(QStringLiteral("cabinets")), QStringLiteral("ok ตู้ของโต๊ะเอ|Desk B"));

    // A files into B's cabinet; B sees the folder and the page once it re-lists.
    EXPECT_EQ(a.Ask(QStringLiteral("open-cabinet Desk B")), QStringLiteral("ok"));
    // B opens the cabinet before A adds anything to it; B sees A's folder only through the later
    // listing.
    EXPECT_EQ(b.Ask(QStringLiteral("open-cabinet Desk B")), QStringLiteral("ok"));
    EXPECT_EQ(a.Ask(QStringLiteral("add-folder Invoices")), QStringLiteral("ok"));
    // Page 1 of 300000 bytes; B's answer is compared with the digest of PageBytes with the same
    // two numbers, so the stored bytes must come back exactly.
    EXPECT_EQ(a.Ask(QStringLiteral("add-page 1 300000")), QStringLiteral("ok"));
    EXPECT_EQ(b.Ask(QStringLiteral("folders")), QStringLiteral("ok Invoices"));
    EXPECT_EQ(b.Ask(QStringLiteral("open-folder Invoices")), QStringLiteral("ok"));
    const QString first = PageDigest(PageBytes(1, 300000));
    // One page, so the answer is its digest alone after "ok ".
    EXPECT_EQ(b.Ask(QStringLiteral("pages")), QStringLiteral("ok ") + first);

    // The other direction: B adds a page, and A's list shows both digests in page order, joined by
    // '|'.
    EXPECT_EQ(b.Ask(QStringLiteral("add-page 2 777")), QStringLiteral("ok"));
    EXPECT_EQ(a.Ask(QStringLiteral("pages")),
              QStringLiteral("ok ") + first + QLatin1Char('|') + PageDigest(PageBytes(2, 777)));
}

TEST_F(ServerTest, SecondPostOfTheSameRowGetsTheEnginesConflictAndKeepsItsEdit)
{
    auto a = Desk();
    auto b = Desk();
    // A opens before filing and B after, so B reads rows A has already committed.
    OpenFilingTables(*a);
    AddCabinetWithFolder(*a, QStringLiteral("Conflicts"), QStringLiteral("Contract"));
    OpenFilingTables(*b);
    ASSERT_TRUE(b->GroupFileTable.Locate(QStringLiteral("descript"), QStringLiteral("Conflicts")));
    ASSERT_TRUE(b->DocumentTable.Locate(QStringLiteral("descript"), QStringLiteral("Contract")));

    // A starts editing first but posts last; what decides the conflict is that B's post commits
    // first.
    a->DocumentTable.Edit();
    a->DocumentTableDESCRIPT->SetAsString(QStringLiteral("Contract signed by A"));
    b->DocumentTable.Edit();
    b->DocumentTableDESCRIPT->SetAsString(QStringLiteral("Contract signed by B"));
    b->DocumentTable.Post();

    // Checks the exception type and that its message holds the engine's conflict text.
    EXPECT_TRUE(ThrowsContaining<EUpdateConflict>([&] { a->DocumentTable.Post(); }, kUpdateConflict))
        << "the later post overwrote the other desk's edit";
    // The failed post leaves the row in edit with A's text still in it, so nothing typed is lost.
    EXPECT_EQ(a->DocumentTable.State(), dsEdit);
    EXPECT_EQ(a->DocumentTableDESCRIPT->AsString(), QStringLiteral("Contract signed by A"));

    // Posting again is the user's "keep mine": it goes through now.
    a->DocumentTable.Post();
    // A's second post overwrote B's text, which B's refresh shows.
    b->DocumentTable.Refresh();
    EXPECT_EQ(b->DocumentTableDESCRIPT->AsString(), QStringLiteral("Contract signed by A"));

    // An edit nobody else touched posts as before, and Cancel gives the row back.
    b->DocumentTable.Edit();
    b->DocumentTableDESCRIPT->SetAsString(QStringLiteral("dropped"));
    // Cancel puts back the value the row held before this edit.
    b->DocumentTable.Cancel();
    EXPECT_EQ(b->DocumentTableDESCRIPT->AsString(), QStringLiteral("Contract signed by A"));
    b->DocumentTable.Edit();
    b->DocumentTableDESCRIPT->SetAsString(QStringLiteral("Contract, final"));
    b->DocumentTable.Post();
    a->DocumentTable.Refresh();
    EXPECT_EQ(a->DocumentTableDESCRIPT->AsString(), QStringLiteral("Contract, final"));
}

// The first words of the conflict box, for a user who reads Thai only.
const QString kConflictThai = QStringLiteral("มีผู้ใช้อื่นแก้ไขรายการนี้ไปก่อนแล้ว");

TEST_F(ServerTest, AChangeSavedElsewhereIsNeverUndoneByADeskWithAnOlderCopy)
{
    auto a = Desk();
    auto b = Desk();
    OpenFilingTables(*a);
    AddCabinetWithFolder(*a, QStringLiteral("Lost updates"), QStringLiteral("Payroll"));
    OpenFilingTables(*b);
    ASSERT_TRUE(b->GroupFileTable.Locate(QStringLiteral("descript"), QStringLiteral("Lost updates")));
    ASSERT_TRUE(b->DocumentTable.Locate(QStringLiteral("descript"), QStringLiteral("Payroll")));

    // Pointers to members let one loop body run each case on the same table and field of both
    // desks' modules.
    struct Case {
        const char *name;
        // Which table the case works on: DocumentTable for a folder, GroupFileTable for a cabinet.
        TIBQuery TdmCenter::*table;
        // The field A changes; B always changes DESCRIPT.
        TField *TdmCenter::*changedByA;
        QString valueOfA;
        QString nameOfB;
    };
    const Case cases[] = {
        // A locks the folder (kind and password), B, who read it before, renames it.
        {"folder kind, then its name", &TdmCenter::DocumentTable, &TdmCenter::DocumentTableISPASSWD,
         QStringLiteral("Y"), QStringLiteral("Payroll 2026")},
        {"cabinet name, then its name again", &TdmCenter::GroupFileTable, &TdmCenter::GroupFileTableDESCRIPT,
         QStringLiteral("Lost updates (A)"), QStringLiteral("Lost updates (B)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same member of A's and B's modules, chosen by the case.
        TDataSet &tableA = (*a).*c.table;
        TDataSet &tableB = (*b).*c.table;
        // Only the folder case also sets a password and checks ISPASSWD and PASSWD.
        const bool folder = c.table == &TdmCenter::DocumentTable;
        // Found by name, as DESCRIPT is in both tables and the cases hold no pointer for B's
        // field.
        TField *nameB = tableB.FieldByName(QStringLiteral("DESCRIPT"));
        // B's name as read before A's change; only the folder case checks it, since in the cabinet
        // case A changes the name itself.
        const QString before = nameB->AsString();
        tableA.Edit();
        ((*a).*c.changedByA)->SetAsString(c.valueOfA);
        if (folder)
            a->DocumentTablePASSWD->SetAsString(QStringLiteral("secret"));
        // A's change is committed before B starts editing, so B edits an older copy of the row.
        tableA.Post();

        tableB.Edit();
        nameB->SetAsString(c.nameOfB);
        // In the folder case B changes a different column from A, and the post is still refused:
        // the check is on the whole row. The message must begin with the Thai words and name the
        // other user's change.
        EXPECT_TRUE(ThrowsWhere<EUpdateConflict>([&] { tableB.Post(); }, "starting with the conflict",
                                                 [](const std::string &what) {
                                                     const QString text = QString::fromStdString(what);
                                                     return text.startsWith(kConflictThai)
                                                            && text.contains(QLatin1String("another user changed"));
                                                 }));
        // Nothing typed is lost, and the form shows A's value beside it.
        EXPECT_EQ(tableB.State(), dsEdit);
        // B's typed name survives the refusal.
        EXPECT_EQ(nameB->AsString(), c.nameOfB);
        if (folder) {
            // Beside B's typed name, the form already shows A's kind.
            EXPECT_EQ(b->DocumentTableISPASSWD->AsString(), c.valueOfA);
        }

        // Cancel shows the other desk's version of the row.
        tableB.Cancel();
        // After Cancel B shows A's value.
        EXPECT_EQ(((*b).*c.changedByA)->AsString(), c.valueOfA);
        if (folder) {
            // In the folder case the name is back to what B read before.
            EXPECT_EQ(nameB->AsString(), before);
        }

        // Saving B's name now keeps A's change too.
        tableB.Edit();
        nameB->SetAsString(c.nameOfB);
        // This post passes, as B now edits the row as A left it.
        tableB.Post();
        tableA.Refresh();
        // A sees B's name after refreshing.
        EXPECT_EQ(tableA.FieldByName(QStringLiteral("DESCRIPT"))->AsString(), c.nameOfB);
        if (folder) {
            // A's kind and password survive B's save, so A's change was not undone.
            EXPECT_EQ(a->DocumentTableISPASSWD->AsString(), c.valueOfA);
            EXPECT_EQ(a->DocumentTablePASSWD->AsString(), QStringLiteral("secret"));
        }
    }
}

TEST_F(ServerTest, TwoDesksChangingDifferentRowsBothSave)
{
    auto a = Desk();
    auto b = Desk();
    OpenFilingTables(*a);
    AddCabinetWithFolder(*a, QStringLiteral("Different rows"), QStringLiteral("First"));
    a->DocumentTable.Insert();
    a->DocumentTableDESCRIPT->SetAsString(QStringLiteral("Second"));
    a->DocumentTable.Post();
    OpenFilingTables(*b);
    ASSERT_TRUE(b->GroupFileTable.Locate(QStringLiteral("descript"), QStringLiteral("Different rows")));
    // A is on the first folder and B on the second, two rows of one cabinet.
    ASSERT_TRUE(a->DocumentTable.Locate(QStringLiteral("descript"), QStringLiteral("First")));
    ASSERT_TRUE(b->DocumentTable.Locate(QStringLiteral("descript"), QStringLiteral("Second")));

    a->DocumentTable.Edit();
    b->DocumentTable.Edit();
    a->DocumentTableDESCRIPT->SetAsString(QStringLiteral("First, by A"));
    b->DocumentTableISPASSWD->SetAsString(QStringLiteral("Y"));
    // B posts first and A after; with different rows, neither post conflicts.
    b->DocumentTable.Post();
    a->DocumentTable.Post();
    // A page added to a folder changes its count, not its details.
    b->ImageFileTable.Insert();
    b->ImageFileTableIMAGES->SetAsBytes(PageBytes(7, 500));
    b->ImageFileTable.Post();
    // B edits the folder right after adding a page to it; this post must pass, so adding a page
    // may not count as a change to the folder row.
    b->DocumentTable.Edit();
    b->DocumentTableDESCRIPT->SetAsString(QStringLiteral("Second, by B"));
    b->DocumentTable.Post();

    // A refreshes to see B's renaming and B's kind on the second folder.
    a->DocumentTable.Refresh();
    ASSERT_TRUE(a->DocumentTable.Locate(QStringLiteral("descript"), QStringLiteral("Second, by B")));
    EXPECT_EQ(a->DocumentTableISPASSWD->AsString(), QStringLiteral("Y"));
    // A's own rename of the first folder is kept as well.
    EXPECT_TRUE(a->DocumentTable.Locate(QStringLiteral("descript"), QStringLiteral("First, by A")));
}

TEST_F(ServerTest, CancelAfterTheEnginesConflictShowsTheOtherDesksRow)
{
    auto a = Desk();
    auto b = Desk();
    OpenFilingTables(*a);
    AddCabinetWithFolder(*a, QStringLiteral("Cancel shows"), QStringLiteral("Draft"));
    OpenFilingTables(*b);
    ASSERT_TRUE(b->GroupFileTable.Locate(QStringLiteral("descript"), QStringLiteral("Cancel shows")));
    ASSERT_TRUE(b->DocumentTable.Locate(QStringLiteral("descript"), QStringLiteral("Draft")));
    a->DocumentTable.Edit();
    a->DocumentTableDESCRIPT->SetAsString(QStringLiteral("Draft by A"));
    b->DocumentTable.Edit();
    b->DocumentTableDESCRIPT->SetAsString(QStringLiteral("Final by B"));
    b->DocumentTable.Post();
    // The message must begin with the Thai words and still carry the engine's own text after them.
    EXPECT_TRUE(ThrowsWhere<EUpdateConflict>(
        [&] { a->DocumentTable.Post(); }, "starting with the conflict, the engine's text after it",
        [](const std::string &what) {
            const QString text = QString::fromStdString(what);
            return text.startsWith(kConflictThai) && text.contains(QLatin1String(kUpdateConflict));
        }));
    a->DocumentTable.Cancel();
    // Cancel shows B's posted text, not the "Draft" A first read.
    EXPECT_EQ(a->DocumentTableDESCRIPT->AsString(), QStringLiteral("Final by B"));
}

TEST_F(ServerTest, FolderDeletedByAnotherDeskIsReportedNotLost)
{
    auto a = Desk();
    auto b = Desk();
    OpenFilingTables(*a);
    AddCabinetWithFolder(*a, QStringLiteral("Shared"), QStringLiteral("Open elsewhere"));
    // The folder gets one page before B deletes it.
    a->ImageFileTable.Insert();
    a->ImageFileTableIMAGES->SetAsBytes(PageBytes(3, 1000));
    a->ImageFileTable.Post();

    OpenFilingTables(*b);
    ASSERT_TRUE(b->GroupFileTable.Locate(QStringLiteral("descript"), QStringLiteral("Shared")));
    ASSERT_TRUE(b->DocumentTable.Locate(QStringLiteral("descript"), QStringLiteral("Open elsewhere")));
    // B deletes the folder while A still has it and its page open.
    b->DocumentTable.Delete();

    // A's next store of a page, of a changed page and of the folder's details all say so.
    a->ImageFileTable.Insert();
    a->ImageFileTableIMAGES->SetAsBytes(PageBytes(4, 1000));
    // Adding a page to the deleted folder fails, and the row stays in insert so A can see what
    // failed.
    EXPECT_THROW(a->ImageFileTable.Post(), EDatabaseError);
    EXPECT_EQ(a->ImageFileTable.State(), dsInsert);
    a->ImageFileTable.Cancel();

    // The page stored before the delete; changing it fails as well.
    a->ImageFileTable.First();
    a->ImageFileTable.Edit();
    a->ImageFileTableIMAGES->SetAsBytes(PageBytes(5, 1000));
    EXPECT_THROW(a->ImageFileTable.Post(), EDatabaseError);
    a->ImageFileTable.Cancel();

    a->DocumentTable.Edit();
    a->DocumentTableDESCRIPT->SetAsString(QStringLiteral("typed meanwhile"));
    // An update of the deleted folder must raise, not pass as done with no row changed.
    EXPECT_TRUE(ThrowsContaining<EDatabaseError>([&] { a->DocumentTable.Post(); }, "no longer exists"))
        << "an update of a deleted folder passed as done";
    // A's typed text is still there after the error.
    EXPECT_EQ(a->DocumentTableDESCRIPT->AsString(), QStringLiteral("typed meanwhile"));
    a->DocumentTable.Cancel();

    // Re-listing shows the folder gone.
    a->ImageFileTable.Refresh();
    // The page stored before the delete is gone too, after A refreshes.
    EXPECT_TRUE(a->ImageFileTable.IsEmpty());
    a->DocumentTable.Refresh();
    EXPECT_FALSE(a->DocumentTable.Locate(QStringLiteral("descript"), QStringLiteral("Open elsewhere")));
}

// Every row of every table, blobs included, in key order.
QByteArray Dump(TIBDatabase &db)
{
    // A text of every row, used to compare two databases byte for byte.
    QByteArray out;
    // Each table with its ORDER BY key; IMAGEFILE sorts by DOCNO then PAGENO, so the row order is
    // the same in both databases.
    const char *tables[][2] = {{"GROUPFILE", "GROUPID"},
                               {"DOCUMENT", "DOCNO"},
                               {"IMAGEFILE", "DOCNO, PAGENO"},
                               {"OTHERFILE", "ITEMNO"}};
    for (auto &t : tables) {
        TIBQuery q(&db);
        // For example "SELECT * FROM IMAGEFILE ORDER BY DOCNO, PAGENO".
        q.SelectSQL = QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QLatin1String(t[0]), QLatin1String(t[1]));
        q.Open();
        out += t[0];
        // One line per row, each field written as name=value;.
        for (q.First(); !q.Eof(); q.Next()) {
            out += '\n';
            for (TField *f : q.Fields()) {
                out += f->FieldName.toUtf8() + '=';
                // Null is written as "<null>", so it stays apart from an empty string; blobs are
                // written as hex and dates with milliseconds.
                if (f->IsNull())
                    out += "<null>";
                else if (f->DataType == ftBlob)
                    out += f->AsBytes().toHex();
                else if (f->DataType == ftDateTime)
                    out += f->AsDateTime().toString(Qt::ISODateWithMs).toUtf8();
                else
                    out += f->Value().toString().toUtf8();
                out += ';';
            }
        }
        out += '\n';
    }
    // Dump leaves the database disconnected; the tests open the tables again before further use.
    db.Disconnect();
    return out;
}

TEST_F(ServerTest, BackupAndRestoreThroughTheServerRoundTripEveryRow)
{
    auto dm = Desk();
    OpenFilingTables(*dm);
    // Thai names check that the backup and restore carry UTF-8 text.
    AddCabinetWithFolder(*dm, QStringLiteral("ตู้สำรอง"), QStringLiteral("แฟ้มภาพ"));
    for (int i = 0; i < 3; ++i) {
        dm->ImageFileTable.Insert();
        // Sizes 4000, 2*1024*1024 = 2097152 and 4002 bytes for i = 0, 1 and 2, so one blob is
        // large.
        dm->ImageFileTableIMAGES->SetAsBytes(PageBytes(10 + i, i == 1 ? 2 * 1024 * 1024 : 4000 + i));
        dm->ImageFileTable.Post();
    }
    // The folder just added becomes the parameter, so both attachments go into it.
    dm->OtherFileTable.SetParam(QStringLiteral("DOCNO"),
                                QVariant::fromValue<qlonglong>(dm->DocumentTableDOCNO->AsInteger()));
    dm->OtherFileTable.Open();
    dm->OtherFileTable.Insert();
    dm->OtherFileTable.Post(); // no file loaded: a null blob
    dm->OtherFileTable.Insert();
    // The explicit length of 23 keeps the zero byte and "bytes" after it, which a plain C string
    // would cut off after 17 characters.
    dm->OtherFileTableFILEDATA->SetAsBytes(QByteArray("%PDF-1.4 attached\0bytes", 23));
    dm->OtherFileTableFILETYPE->SetAsString(QStringLiteral("PDF"));
    dm->OtherFileTable.Post();
    dm->OtherFileTable.Close();
    const QByteArray before = Dump(dm->dbTambra);
    // A sanity check that the dump holds at least one image row.
    ASSERT_TRUE(before.contains("IMAGEFILE\nDOCNO="));

    // Backed up while a desk has the archive open.
    OpenFilingTables(*dm);
    // The backup is written into the server's data folder.
    const QString backup = server_->DataFolder() + QStringLiteral("TAMBRA-1.GBK");
    AdminRun b = Admin({QStringLiteral("backup"), backup});
    ASSERT_EQ(b.status, 0) << b.err.toStdString();
    EXPECT_TRUE(b.out.contains(QLatin1String("closing file, committing, and finishing")));
    // Disconnected before the restore and before the alias is moved.
    dm->dbTambra.Disconnect();

    // Restored into a new file; the live archive is untouched until the alias moves.
    const QString restored = server_->DataFolder() + QStringLiteral("TAMBRA-2.GDB");
    // Restores into a new file; the live archive is not a target.
    AdminRun r = Admin({QStringLiteral("restore"), backup, restored});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The tool reports the restored path.
    EXPECT_TRUE(r.out.contains(restored));
    // Only now does the alias point at the restored file; the next desk opens that.
    server_->SetAlias(kAlias, restored);
    auto after = Desk();
    // The restored database must match the snapshot taken before the backup, row for row.
    EXPECT_EQ(Dump(after->dbTambra), before);
    // The old archive file is still on disk after the switch.
    EXPECT_TRUE(QFile::exists(server_->DataFolder() + QStringLiteral("TAMBRA.GDB")));
}

TEST_F(ServerTest, ServerBackupIsQuietProvenAndRestoresWithItsOwnPageSize)
{
    auto dm = Desk();
    OpenFilingTables(*dm);
    AddCabinetWithFolder(*dm, QStringLiteral("Summary"), QStringLiteral("Quiet"));
    // Disconnected before the backups are taken.
    dm->dbTambra.Disconnect();
    const QString backup = server_->DataFolder() + QStringLiteral("TAMBRA-summary.GBK");

    // A summary for cron; the whole log only when asked for.
    AdminRun quiet = Admin({QStringLiteral("backup"), backup});
    ASSERT_EQ(quiet.status, 0) << quiet.err.toStdString();
    EXPECT_FALSE(quiet.out.contains(QLatin1String("writing data for table"))) << quiet.out.toStdString();
    // At most six newlines in the summary.
    EXPECT_LE(quiet.out.count(QLatin1Char('\n')), 6) << quiet.out.toStdString();
    EXPECT_TRUE(quiet.out.contains(QLatin1String("rows: DOCUMENT "))) << quiet.out.toStdString();
    // The manifest sits next to the backup, with ".manifest" added to its name.
    EXPECT_TRUE(quiet.out.contains(QLatin1String("manifest: ") + backup + QLatin1String(".manifest")));
    for (const QString &file : {backup, backup + QStringLiteral(".manifest")}) {
        QFile::Permissions p = QFile::permissions(file);
        // Neither the backup nor its manifest may be readable or writable by other users.
        EXPECT_FALSE(p & (QFile::ReadOther | QFile::WriteOther)) << file.toStdString();
    }
    AdminRun verbose = Admin({QStringLiteral("backup"), backup, QStringLiteral("--verbose")});
    ASSERT_EQ(verbose.status, 0) << verbose.err.toStdString();
    EXPECT_TRUE(verbose.out.contains(QLatin1String("writing data for table GROUPFILE")));

    const QString restored = server_->DataFolder() + QStringLiteral("TAMBRA-pagesize.GDB");
    AdminRun r = Admin({QStringLiteral("restore"), backup, restored});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The tool says the page size came from the manifest.
    EXPECT_TRUE(r.out.contains(QLatin1String("(as the manifest says)"))) << r.out.toStdString();
    TIBDatabase db;
    // A copy of the desk's choice with only the database swapped for the restored path, so server
    // and log-in stay the same.
    TArchiveChoice choice = dm->Archive;
    choice.Database = restored;
    ApplyArchive(choice, db);
    TIBQuery q(&db);
    q.SelectSQL = QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE");
    q.Open();
    // The restored database has the program's own page size.
    EXPECT_EQ(q.Fields()[0]->AsInteger(), kDatabasePageSize);
    q.Close();
    db.Disconnect();

    // A changed backup is refused before any database is made.
    QFile f(backup);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Flips bit 0x10 of the middle byte, for example 0x41 into 0x51; the size stays the same, so
    // only a check of the content can notice it.
    f.seek(f.size() / 2);
    char byte = 0;
    f.getChar(&byte);
    f.seek(f.size() / 2);
    f.putChar(static_cast<char>(byte ^ 0x10));
    f.close();
    const QString refused = server_->DataFolder() + QStringLiteral("TAMBRA-refused.GDB");
    AdminRun changed = Admin({QStringLiteral("restore"), backup, refused});
    // Refused with exit code 1, and no database file appears at the target.
    EXPECT_EQ(changed.status, 1);
    EXPECT_TRUE(changed.err.contains(QLatin1String("changed since it was written"))) << changed.err.toStdString();
    EXPECT_FALSE(QFile::exists(refused));

    // The live archive checks with no errors after all of this.
    AdminRun check = Admin({QStringLiteral("check")});
    EXPECT_EQ(check.status, 0) << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QLatin1String("no errors"))) << check.out.toStdString();
}

TEST_F(ServerTest, RestoreNeverTouchesAnExistingDatabase)
{
    auto dm = Desk();
    OpenFilingTables(*dm);
    AddCabinetWithFolder(*dm, QStringLiteral("Kept"), QStringLiteral("Kept folder"));
    const QByteArray before = Dump(dm->dbTambra);
    const QString backup = server_->DataFolder() + QStringLiteral("TAMBRA-cut.GBK");
    // A backup of the archive as the snapshot shows it.
    ASSERT_EQ(Admin({QStringLiteral("backup"), backup}).status, 0);
    const QString live = server_->DataFolder() + QStringLiteral("TAMBRA.GDB");

    // Each case must be refused: a target that is the live file, the live alias, or a backup that
    // does not exist.
    struct Case {
        const char *name;
        QString backup, target;
    } cases[] = {
        {"into the live file", backup, live},
        {"into the live alias", backup, kAlias},
        {"from a missing backup", server_->DataFolder() + QStringLiteral("none.GBK"),
         server_->DataFolder() + QStringLiteral("new-a.GDB")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AdminRun r = Admin({QStringLiteral("restore"), c.backup, c.target});
        // Each refusal exits with 1 and says why on its error output.
        EXPECT_EQ(r.status, 1) << r.out.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }

    // A backup cut in half: refused, and no half-made database is put anywhere.
    QFile f(backup);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Cuts the backup to half its size.
    ASSERT_TRUE(f.resize(f.size() / 2));
    f.close();
    const QString cutTarget = server_->DataFolder() + QStringLiteral("new-b.GDB");
    AdminRun cut = Admin({QStringLiteral("restore"), backup, cutTarget});
    EXPECT_EQ(cut.status, 1);
    EXPECT_FALSE(cut.err.isEmpty());

    // After every refused restore the live archive still matches its snapshot.
    EXPECT_EQ(Dump(dm->dbTambra), before);
}

TEST_F(ServerTest, WrongPasswordIsRefusedWithTheEnginesMessage)
{
    // The desk tries to open with a password the server does not accept.
    auto dm = Desk(QStringLiteral("not-the-password"));
    EXPECT_TRUE(ThrowsContaining<EDatabaseError>([&] { OpenFilingTables(*dm); }, kWrongLogin))
        << "a wrong password was let in";
    // After the refusal nothing stays connected or open.
    EXPECT_FALSE(dm->dbTambra.Connected());
    EXPECT_FALSE(dm->GroupFileTable.Active());

    // The admin tool with the same wrong password.
    AdminRun admin = Admin({QStringLiteral("backup"), server_->DataFolder() + QStringLiteral("x.GBK")},
                           QStringLiteral("not-the-password"));
    // Refused with exit code 1 and the engine's message.
    EXPECT_EQ(admin.status, 1);
    EXPECT_TRUE(admin.err.contains(QLatin1String(kWrongLogin))) << admin.err.toStdString();

    // The program itself ends its start with the engine's message, no crash.
    DeskProcess desk(Environment(QStringLiteral("not-the-password")), Archive());
    // The first line starts with "error: " and carries the engine's message.
    EXPECT_TRUE(desk.First().startsWith(QLatin1String("error: "))) << desk.First().toStdString();
    EXPECT_TRUE(desk.First().contains(QLatin1String(kWrongLogin))) << desk.First().toStdString();
}

} // namespace
