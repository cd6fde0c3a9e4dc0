// The words of the pages on a real Firebird server of the test's own, driven
// through borvane-admin as an office would: an archive made before the page
// text upgraded, pages added and read by two desks at once (no page read
// twice, no row doubled), then found.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/db/connectionimpl.h"
#include "platform/db/create.h"
#include "platform/db/database.h"
#include "schema/tambraschema.h"
#include "tests/support/textimage.h"
#include "tests/server/firebirdserver.h"

namespace {

// Folder of the built programs, fixed at compile time; borvane-admin is started from it.
const QString kBin = QStringLiteral(BORVANE_BIN_DIR);

// Exit code of one borvane-admin run, or -1 when it did not exit normally, together with its
// decoded output.
struct AdminRun {
    int status;
    QString out, err;
};

class PageTextOnServer : public ::testing::Test {
protected:
    // Skips when the packaged server is missing. Otherwise it starts a private server, maps the
    // alias borvane to TAMBRA.GDB in the server's data folder, and points db at that alias.
    void SetUp() override
    {
        QString why;
        if (!PrivateFirebirdServer::Available(&why))
            GTEST_SKIP() << why.toStdString();
        server = std::make_unique<PrivateFirebirdServer>();
        server->SetAlias(QStringLiteral("borvane"), server->DataFolder() + QStringLiteral("TAMBRA.GDB"));
        db.Server = server->ServerName();
        db.Path = QStringLiteral("borvane");
        db.Password = server->Password();
    }
    void TearDown() override
    {
        // The connection is closed before the server stops.
        db.Disconnect();
        server.reset();
    }

    QProcess *Start(const QStringList &args)
    {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        env.insert(QStringLiteral("ISC_PASSWORD"), server->Password());
        p->setProcessEnvironment(env);
        QString archive = server->ServerName() + QStringLiteral(":borvane");
        p->start(kBin + QStringLiteral("/borvane-admin"),
                 QStringList{args[0], QStringLiteral("--server"), archive} + args.mid(1));
        return p;
    }
    static AdminRun Finish(QProcess *p)
    {
        // Waits up to five minutes, then reads the output and deletes the process.
        p->waitForFinished(300000);
        AdminRun r{p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1,
                   QString::fromUtf8(p->readAllStandardOutput()), QString::fromUtf8(p->readAllStandardError())};
        delete p;
        return r;
    }
    AdminRun Admin(const QStringList &args) { return Finish(Start(args)); }

    // Runs a single-value query over db's own connection and returns the first column of the first
    // row.
    int Count(const QString &sql)
    {
        db.Connect();
        std::vector<fb::Column> cols;
        std::vector<fb::Values> rows;
        db.impl()->conn.Select(sql, {}, &cols, &rows);
        return rows.at(0).at(0).toInt();
    }

    std::unique_ptr<PrivateFirebirdServer> server;
    TIBDatabase db;
    QTemporaryDir files;
};

TEST_F(PageTextOnServer, OldArchiveUpgradedThenTwoDesksReadAndEveryDeskFinds)
{
    // An archive of the days before the page text.
    CreateDatabase(db);
    // Only TambraSchema is applied, so search must fail with "unavailable" until upgrade runs, and
    // a second upgrade must report "already".
    db.Connect();
    ExecuteScript(db, TambraSchema());
    db.Disconnect();
    AdminRun r = Admin({QStringLiteral("search"), QStringLiteral("ระยอง")});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("unavailable"))) << r.err.toStdString();
    r = Admin({QStringLiteral("upgrade")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("added"))) << r.out.toStdString();
    r = Admin({QStringLiteral("upgrade")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("already"))) << r.out.toStdString();

    const char *lines[] = {"ระยอง Invoice", "สงขลา Report", "ลำปาง Budget", "ระยอง Summary"};
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        QString name = files.filePath(QStringLiteral("page%1.png").arg(i));
        // Each page is one line of text rendered to an image, for the ocr command to read back.
        ASSERT_TRUE(RenderTextImage({QString::fromUtf8(lines[i])}, 1600).save(name));
        names << name;
    }
    r = Admin(QStringList{QStringLiteral("add-pages"), QStringLiteral("ตู้ที่ 1"), QStringLiteral("แฟ้มจังหวัด")} + names);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("stored 4 pages"))) << r.out.toStdString();

    // Two desks start reading together.
    QProcess *a = Start({QStringLiteral("ocr")});
    // Both desks run at once against the same archive. Their read counts must add up to four,
    // PAGETEXT must hold four rows and PAGECLAIM must be empty afterwards.
    QProcess *b = Start({QStringLiteral("ocr")});
    AdminRun ra = Finish(a), rb = Finish(b);
    ASSERT_EQ(ra.status, 0) << ra.err.toStdString();
    ASSERT_EQ(rb.status, 0) << rb.err.toStdString();
    static const QRegularExpression read(QStringLiteral("read (\\d+) pages"));
    // A desk whose output lacks the "read N pages" line counts as 0, because an unmatched capture
    // converts to 0.
    int readA = read.match(ra.out).captured(1).toInt(), readB = read.match(rb.out).captured(1).toInt();
    EXPECT_EQ(readA + readB, 4) << ra.out.toStdString() << rb.out.toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PAGETEXT")), 4);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PAGECLAIM")), 0);

    // Pages 1 and 4 hold the word, so two hits come back in page order. Each hit starts with the
    // cabinet, folder and page number separated by tabs.
    r = Admin({QStringLiteral("search"), QStringLiteral("ระยอง")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QStringList hits = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(hits.size(), 2) << r.out.toStdString();
    EXPECT_TRUE(hits[0].startsWith(QStringLiteral("ตู้ที่ 1\tแฟ้มจังหวัด\t1\t"))) << hits[0].toStdString();
    EXPECT_TRUE(hits[1].startsWith(QStringLiteral("ตู้ที่ 1\tแฟ้มจังหวัด\t4\t"))) << hits[1].toStdString();
    // Both words are on page 2 only, so exactly one line comes back.
    r = Admin({QStringLiteral("search"), QStringLiteral("report"), QStringLiteral("สงขลา")});
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 1) << r.out.toStdString();
    // With --exact, a word that is on no page still exits with success and prints nothing.
    r = Admin({QStringLiteral("search"), QStringLiteral("--exact"), QStringLiteral("นครพนม")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

} // namespace
