// The three programs explain themselves from a terminal: --help and
// --version answer with status 0 and need no display, every wrong call gets
// the usage on standard error and status 2. borvane-admin without a folder
// works on the archive the program opens.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <vector>

namespace {

// The streams are decoded with the local 8-bit codec.
struct TRun {
    int status; // -1 when it did not end within a minute
    QString out, err;
};

// Waits up to a minute. A program still running then is killed and waited for, and the run reports
// -1 with empty output. A crash also reports -1, since the exit code only counts after a normal
// exit.
TRun RunProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, {}};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

QString Bin(const char *name)
{
    // BORVANE_BIN_DIR is pasted into the literal at compile time, so it must be a string literal.
    // The programs are started by this absolute path, not looked up on PATH.
    return QStringLiteral(BORVANE_BIN_DIR "/") + QLatin1String(name);
}

// No display and a platform that would need one: --help and --version must
// not start the window system.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With no display, the xcb platform cannot connect, so a program that starts its window system
    // before handling --help or --version fails. The offscreen platform would hide that.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

struct TProgram {
    const char *name;
    std::vector<const char *> listed; // commands and options the help must name
    // Each of these argument lists must be refused with status 2; an empty list is a call with no
    // arguments at all.
    std::vector<QStringList> wrongCalls;
};

const std::vector<TProgram> &Programs()
{
    // Built on the first call and shared by all the tests below.
    static const std::vector<TProgram> programs = {
        {"borvane",
         {"--server HOST[/PORT]:DATABASE", "IMAGEFILE", "--help", "--version", "Borvane.conf"},
         {{"--bogus"}, {"a.bmp", "b.bmp"}, {"--server"}, {"--server="}, {"-x"}}},
        {"borvane-img",
         {"info FILE", "convert IN OUT.bmp", "scan [", "blank [--threshold MM2] FILE", "pdf OUT.pdf IN",
          "--image N", "--rotate", "--resize", "--reduce", "--deskew", "--upright", "--straighten",
          "--leave-out-blank", "--blank-threshold MM2", "--jpeg-quality Q", "--lossless", "--help", "--version"},
         {{},
          {"bogus"},
          {"info"},
          {"info", "a", "b"},
          {"convert", "in.bmp"},
          {"convert", "in.bmp", "out.png"},
          {"convert", "in.bmp", "out.bmp", "--image", "0"},
          {"convert", "in.bmp", "out.bmp", "--no-such-operation"},
          {"scan"},
          {"scan", "--type", "sepia", "p"},
          {"scan", "--blank-threshold", "much", "p"},
          {"blank"},
          {"blank", "--threshold", "-1", "a.bmp"},
          {"pdf", "out.pdf"},
          {"pdf", "out.pdf", "a.bmp", "--jpeg-quality", "0"}}},
        {"borvane-admin",
         {"create [FOLDER]", "backup [FOLDER]", "restore [FOLDER]", "empty [FOLDER]", "check [FOLDER]",
          "verify BACKUP", "--server HOST[/PORT]:DATABASE", "--server S backup FILE",
          "--server S restore FILE NEWDATABASE", "--server S check", "--verbose", "ISC_PASSWORD",
          "add-pages ARCHIVE CABINET FOLDER FILE", "ocr ARCHIVE [--all]", "search ARCHIVE [--exact] QUERY",
          "upgrade ARCHIVE", "export-pdf FOLDER", "--password PASSWORD", "--jpeg-quality Q", "--lossless", "--help",
          "--version"},
         {{},
          {"bogus"},
          {"create", "a", "b"},
          {"backup", "a", "b"},
          {"check", "a", "b"},
          {"verify"},
          {"verify", "a", "b"},
          {"--server"},
          {"--server", "filer:borvane"},
          {"search"},
          {"export-pdf"},
          {"export-pdf", "a", "b", "c", "d.pdf", "--jpeg-quality", "101"}}},
    };
    return programs;
}

TEST(CommandLine, HelpListsEveryCommandAndOptionWithoutADisplay)
{
    for (const TProgram &p : Programs()) {
        SCOPED_TRACE(p.name);
        const TRun run = RunProgram(Bin(p.name), {QStringLiteral("--help")}, WithoutDisplay());
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // The usage must open the output, followed by a space, so a usage naming another program,
        // or with nothing after the name, does not pass.
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: ") + QLatin1String(p.name) + QLatin1Char(' ')))
            << run.out.toStdString();
        for (const char *item : p.listed)
            EXPECT_TRUE(run.out.contains(QString::fromUtf8(item))) << item;
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        // --help wins wherever it stands.
        const TRun late = RunProgram(Bin(p.name), {QStringLiteral("bogus"), QStringLiteral("--help")}, WithoutDisplay());
        EXPECT_EQ(late.status, 0);
        EXPECT_EQ(late.out, run.out);
    }
}

TEST(CommandLine, VersionIsTheProjectsWithoutADisplay)
{
    for (const TProgram &p : Programs()) {
        SCOPED_TRACE(p.name);
        const TRun run = RunProgram(Bin(p.name), {QStringLiteral("--version")}, WithoutDisplay());
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // The whole output must be the name, a space, the version and one newline, with nothing
        // more.
        EXPECT_EQ(run.out, QLatin1String(p.name) + QStringLiteral(" " BORVANE_PROJECT_VERSION "\n"));
    }
}

TEST(CommandLine, WrongCallPrintsTheUsageAndEndsWithStatus2)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Wrong calls run on the offscreen platform, so a program that opens its window system before
    // rejecting the arguments still runs. The usage must then reach standard error while standard
    // output stays empty.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const TProgram &p : Programs()) {
        for (const QStringList &args : p.wrongCalls) {
            SCOPED_TRACE(std::string(p.name) + " " + args.join(QLatin1Char(' ')).toStdString());
            const TRun run = RunProgram(Bin(p.name), args, env);
            EXPECT_EQ(run.status, 2);
            EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: ") + QLatin1String(p.name) + QLatin1Char(' ')))
                << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        }
    }
}

// borvane-admin installed away from any archive: without a folder it works
// on $XDG_DATA_HOME/Borvane, as the program does.
TEST(CommandLine, AdminWithoutAFolderTakesTheUsersDataFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The program is copied into a fresh folder with no archive beside it. HOME and both XDG
    // folders point into the temporary folder, so the default archive folder can only come from
    // XDG_DATA_HOME.
    const QString program = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(program));
    const QString admin = program + QStringLiteral("/borvane-admin");
    ASSERT_TRUE(QFile::copy(Bin("borvane-admin"), admin));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    const QString folder = dir.filePath(QStringLiteral("data/Borvane"));

    const TRun create = RunProgram(admin, {QStringLiteral("create")}, env);
    ASSERT_EQ(create.status, 0) << create.err.toStdString();
    // The data folder does not exist beforehand; create must make it and report the full path of
    // the new archive file.
    EXPECT_EQ(create.out, QStringLiteral("created %1/TAMBRA.GDB\n").arg(folder));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/TAMBRA.GDB")));

    const TRun again = RunProgram(admin, {QStringLiteral("create")}, env);
    EXPECT_EQ(again.status, 1); // an archive is never made over another

    const TRun backup = RunProgram(admin, {QStringLiteral("backup")}, env);
    EXPECT_EQ(backup.status, 0) << backup.err.toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/TAMBRA.GBK")));
    // Afterwards the bin folder must hold only the copied program, so neither the archive nor its
    // backup was written beside the executable.
    EXPECT_EQ(QDir(program).entryList(QDir::Files), QStringList{QStringLiteral("borvane-admin")});
}

} // namespace
