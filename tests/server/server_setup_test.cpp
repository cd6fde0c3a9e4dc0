// The steps of docs/server.md that set up a shared archive, run as written
// on a private Firebird server: the SQL the page gives to isql-fb, then
// borvane-admin create as the Firebird user the page makes (not SYSDBA), and
// the archive opened by a desk that logs in as that user.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

#include "platform/db/archive.h"
#include "store/dmcenter.h"
#include "tests/server/firebirdserver.h"

namespace {

const QString kBin = QStringLiteral(BORVANE_BIN_DIR);

// What the page tells an administrator to do, section by section.
struct SetupSteps {
    QStringList sql;              // each isql-fb script, in order
    QString alias, databaseFile;  // from the databases.conf line
    QString user, password;       // from the export line of the create step
    QStringList adminArguments;   // borvane-admin's words after --server HOST:DATABASE
};

// The steps of one section ("## 1." ...) of the page.
SetupSteps StepsOf(const QString &page, const QString &section)
{
    SetupSteps steps;
    const qsizetype start = page.indexOf(QStringLiteral("\n## ") + section);
    const qsizetype end = page.indexOf(QStringLiteral("\n## "), start + 1);
    const QStringList lines = page.mid(start, end < 0 ? -1 : end - start).split(QLatin1Char('\n'));
    static const QRegularExpression aliasLine(QStringLiteral("echo '(\\w+) = (\\S+)'"));
    static const QRegularExpression exportLine(QStringLiteral("^export ISC_USER=(\\S+) ISC_PASSWORD=(\\S+)$"));
    static const QRegularExpression adminLine(QStringLiteral("^borvane-admin --server \\S+ (.+)$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.endsWith(QLatin1String("<<'EOF'"))) {
            QString script;
            while (++i < lines.size() && lines[i].trimmed() != QLatin1String("EOF"))
                script += lines[i] + QLatin1Char('\n');
            steps.sql << script;
        } else if (const auto m = aliasLine.match(line); m.hasMatch()) {
            steps.alias = m.captured(1);
            steps.databaseFile = m.captured(2).section(QLatin1Char('/'), -1);
        } else if (const auto m = exportLine.match(line); m.hasMatch()) {
            steps.user = m.captured(1);
            steps.password = m.captured(2);
        } else if (const auto m = adminLine.match(line); m.hasMatch()) {
            steps.adminArguments = m.captured(1).split(QLatin1Char(' '));
        }
    }
    return steps;
}

struct ToolRun {
    int status;
    QString err;
};

// One isql-fb script as SYSDBA on the server's security database, as the
// page runs it on localhost.
ToolRun Isql(const PrivateFirebirdServer &server, const QString &script)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/isql-fb"),
            {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
             QStringLiteral("-password"), server.Password(), server.ServerName() + QStringLiteral(":security.db")});
    p.write((script + QStringLiteral("COMMIT;\nQUIT;\n")).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

ToolRun Admin(const PrivateFirebirdServer &server, const SetupSteps &steps, const QString &alias)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), steps.user);
    env.insert(QStringLiteral("ISC_PASSWORD"), steps.password);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), server.DataFolder() + QStringLiteral("config"));
    p.setProcessEnvironment(env);
    p.start(kBin + QStringLiteral("/borvane-admin"),
            QStringList{QStringLiteral("--server"), server.ServerName() + QLatin1Char(':') + alias}
                + steps.adminArguments);
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

TEST(ServerSetup, TheDocumentsStepsLetItsOwnUserCreateAndOpenTheArchive)
{
    QString why;
    if (!PrivateFirebirdServer::Available(&why))
        GTEST_SKIP() << why.toStdString();
    QFile file(QStringLiteral(BORVANE_SOURCE_DIR "/docs/server.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    const SetupSteps server = StepsOf(page, QStringLiteral("1."));
    const SetupSteps creating = StepsOf(page, QStringLiteral("2."));
    ASSERT_FALSE(server.sql.isEmpty());
    ASSERT_FALSE(server.alias.isEmpty());
    ASSERT_NE(QStringLiteral("SYSDBA"), creating.user.toUpper());
    ASSERT_EQ(QStringList{QStringLiteral("create")}, creating.adminArguments);

    PrivateFirebirdServer firebird;
    firebird.SetAlias(server.alias, firebird.DataFolder() + server.databaseFile);
    for (const QString &script : server.sql) {
        const ToolRun r = Isql(firebird, script);
        ASSERT_EQ(0, r.status) << script.toStdString() << r.err.toStdString();
    }
    // The user section 1 made may not create a database by itself: the step
    // that allows it is needed.
    const QString trial = QStringLiteral("trial");
    firebird.SetAlias(trial, firebird.DataFolder() + QStringLiteral("trial.fdb"));
    const ToolRun refused = Admin(firebird, creating, trial);
    EXPECT_NE(0, refused.status);
    EXPECT_TRUE(refused.err.contains(QLatin1String("no permission for CREATE access to DATABASE")))
        << refused.err.toStdString();

    for (const QString &script : creating.sql) {
        const ToolRun r = Isql(firebird, script);
        ASSERT_EQ(0, r.status) << script.toStdString() << r.err.toStdString();
    }
    const ToolRun created = Admin(firebird, creating, server.alias);
    ASSERT_EQ(0, created.status) << created.err.toStdString();

    // A desk logged in as that user opens the archive and files into it.
    TdmCenter desk;
    desk.Archive = ParseArchive(firebird.ServerName() + QLatin1Char(':') + server.alias);
    desk.Archive.UserName = creating.user;
    desk.Archive.Password = creating.password;
    desk.GroupFileTable.Open();
    desk.GroupFileTable.Insert();
    desk.GroupFileTableDESCRIPT->SetAsString(QStringLiteral("Cabinet"));
    desk.GroupFileTable.Post();
    desk.GroupFileTable.Refresh();
    EXPECT_EQ(1, desk.GroupFileTable.RecordCount());
}

} // namespace
