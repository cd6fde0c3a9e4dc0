// Choosing the archive: the command line's HOST[/PORT]:DATABASE, the per-user
// settings file, the Firebird log-in variables, and the local default.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "platform/db/archive.h"
#include "platform/db/database.h"

namespace {

// Text is HOST, an optional /PORT, a colon, then the database; a missing port gives 0, and
// ServerName keeps the port part as written. Spaces around the text are trimmed, 65535 is
// accepted, and the colon of a drive letter stays in the database name.
TEST(ArchiveChoice, ParsesServerPortAndDatabase)
{
    struct Case {
        const char *text, *host;
        int port;
        const char *database, *serverName;
    } cases[] = {
        {"filer:borvane", "filer", 0, "borvane", "filer"},
        {"filer/3051:borvane", "filer", 3051, "borvane", "filer/3051"},
        {"10.0.0.5:/srv/borvane/TAMBRA.GDB", "10.0.0.5", 0, "/srv/borvane/TAMBRA.GDB", "10.0.0.5"},
        // Only the first colon ends the server part.
        {" filer/65535:C:/data/tambra.fdb ", "filer", 65535, "C:/data/tambra.fdb", "filer/65535"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TArchiveChoice a = ParseArchive(QString::fromUtf8(c.text));
        EXPECT_EQ(a.Host, QString::fromUtf8(c.host));
        EXPECT_EQ(a.Port, c.port);
        EXPECT_EQ(a.Database, QString::fromUtf8(c.database));
        EXPECT_EQ(a.ServerName(), QString::fromUtf8(c.serverName));
        // Any parsed server choice counts as remote.
        EXPECT_FALSE(a.IsLocal());
    }
}

// Each of these throws EDatabaseError: no text, no colon, no host, no database, an empty, zero,
// too large or non-numeric port, a space in the host, and a port with no host.
TEST(ArchiveChoice, RefusesMalformedServerNames)
{
    for (const char *bad : {"", "borvane", ":borvane", "filer:", "filer/:x", "filer/0:x", "filer/65536:x",
                            "filer/30x:x", "my filer:x", "/3050:x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseArchive(QString::fromUtf8(bad)), EDatabaseError);
    }
}

// The option is accepted as two arguments or joined by '=', and is removed from the list; no
// option gives an empty result. A value that is missing, empty or is another option throws.
TEST(ArchiveChoice, CommandLineOptionIsTakenOutOfTheArguments)
{
    QStringList args{QStringLiteral("page.tif"), QStringLiteral("--server"), QStringLiteral("filer:borvane")};
    EXPECT_EQ(TakeServerOption(args), QStringLiteral("filer:borvane"));
    EXPECT_EQ(args, QStringList{QStringLiteral("page.tif")});
    QStringList joined{QStringLiteral("--server=filer/3051:x"), QStringLiteral("backup")};
    EXPECT_EQ(TakeServerOption(joined), QStringLiteral("filer/3051:x"));
    EXPECT_EQ(joined, QStringList{QStringLiteral("backup")});
    QStringList none{QStringLiteral("page.tif")};
    EXPECT_TRUE(TakeServerOption(none).isEmpty());
    for (QStringList missing :
         {QStringList{QStringLiteral("--server")}, QStringList{QStringLiteral("--server"), QStringLiteral("--other")},
          QStringList{QStringLiteral("--server=")}})
        EXPECT_THROW(TakeServerOption(missing), EDatabaseError);
}

// The C form shifts later arguments down over the removed pair, lowers argc, and keeps argv[argc]
// as the null terminator, so the image file becomes argv[1]; without the option nothing moves.
TEST(ArchiveChoice, ProgramArgumentsLoseTheOptionAndKeepTheImageFileFirst)
{
    char prog[] = "borvane", opt[] = "--server", value[] = "filer:borvane", file[] = "page.tif";
    char *argv[] = {prog, opt, value, file, nullptr};
    int argc = 4;
    EXPECT_EQ(TakeServerOption(argc, argv), QStringLiteral("filer:borvane"));
    ASSERT_EQ(argc, 2);
    EXPECT_STREQ(argv[0], "borvane");
    EXPECT_STREQ(argv[1], "page.tif");
    EXPECT_EQ(argv[2], nullptr);

    char *plain[] = {prog, file, nullptr};
    int plainArgc = 2;
    EXPECT_TRUE(TakeServerOption(plainArgc, plain).isEmpty());
    EXPECT_EQ(plainArgc, 2);
    EXPECT_STREQ(plain[1], "page.tif");
}

// Saves and clears both Firebird log-in variables so values on the machine cannot reach
// ChooseArchive, and restores them afterwards.
class ArchiveSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        savedUser_ = qgetenv("ISC_USER");
        savedPassword_ = qgetenv("ISC_PASSWORD");
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
    }
    void TearDown() override
    {
        // isNull tells an unset variable from one set to empty, so each is put back exactly as it
        // was.
        savedUser_.isNull() ? qunsetenv("ISC_USER") : qputenv("ISC_USER", savedUser_);
        savedPassword_.isNull() ? qunsetenv("ISC_PASSWORD") : qputenv("ISC_PASSWORD", savedPassword_);
    }
    // A fresh INI-format object on the same file each call, so reads see what earlier objects
    // flushed.
    QSettings Settings() { return QSettings(dir_.filePath(QStringLiteral("Borvane.conf")), QSettings::IniFormat); }

    QTemporaryDir dir_;
    QByteArray savedUser_, savedPassword_;
};

// No command line and an empty file mean the local database: no display name, no password asked,
// and ApplyArchive leaves the path as set and the server empty.
TEST_F(ArchiveSettings, NothingSetMeansTheLocalDatabaseAsBefore)
{
    QSettings s = Settings();
    TArchiveChoice a = ChooseArchive(QString(), s);
    EXPECT_TRUE(a.IsLocal());
    EXPECT_TRUE(a.DisplayName().isEmpty());
    EXPECT_FALSE(NeedsPassword(a));
    TIBDatabase db;
    db.Path = QStringLiteral("/opt/borvane/TAMBRA.GDB");
    ApplyArchive(a, db);
    EXPECT_TRUE(db.Server.isEmpty());
    EXPECT_EQ(db.Path, QStringLiteral("/opt/borvane/TAMBRA.GDB"));
}

// The file keeps host, port, database and user but never the password; a command line replaces the
// server for one run while the file's user stays and ISC_PASSWORD supplies the password, so none
// has to be asked for.
TEST_F(ArchiveSettings, FileGivesTheServerAndUserAndNeverThePassword)
{
    {
        QSettings s = Settings();
        TArchiveChoice w;
        w.Host = QStringLiteral("filer");
        w.Port = 3051;
        w.Database = QStringLiteral("borvane");
        w.UserName = QStringLiteral("somchai");
        w.Password = QStringLiteral("secret");
        // Written in an inner scope so this QSettings is destroyed, and its file flushed, before
        // the file is read back as raw bytes.
        WriteArchiveSettings(s, w);
    }
    QFile file(dir_.filePath(QStringLiteral("Borvane.conf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret"));

    QSettings s = Settings();
    TArchiveChoice a = ChooseArchive(QString(), s);
    EXPECT_EQ(a.DisplayName(), QStringLiteral("filer/3051:borvane"));
    EXPECT_EQ(a.UserName, QStringLiteral("somchai"));
    // A server with a user but no password needs one to be asked for.
    EXPECT_TRUE(NeedsPassword(a));

    // The command line wins for one run; the file's user stays, the password
    // comes from the environment.
    qputenv("ISC_PASSWORD", "from-env");
    TArchiveChoice b = ChooseArchive(QStringLiteral("other:/srv/x.fdb"), s);
    EXPECT_EQ(b.DisplayName(), QStringLiteral("other:/srv/x.fdb"));
    EXPECT_EQ(b.UserName, QStringLiteral("somchai"));
    EXPECT_EQ(b.Password, QStringLiteral("from-env"));
    EXPECT_FALSE(NeedsPassword(b));

    TIBDatabase db;
    ApplyArchive(b, db);
    // The connection string is the server part and database as given on the command line.
    EXPECT_EQ(db.ConnectionString(), QStringLiteral("other:/srv/x.fdb"));
    EXPECT_EQ(db.UserName, QStringLiteral("somchai"));
    EXPECT_EQ(db.Password, QStringLiteral("from-env"));
}

// With no user in the file, ISC_USER supplies it; without ISC_PASSWORD a password is still needed.
TEST_F(ArchiveSettings, UserFromTheEnvironmentWhenTheFileNamesNone)
{
    QSettings s = Settings();
    qputenv("ISC_USER", "SYSDBA");
    TArchiveChoice a = ChooseArchive(QStringLiteral("filer:borvane"), s);
    EXPECT_EQ(a.UserName, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(NeedsPassword(a));
}

// A port that is not a number, or an empty database, throws instead of falling back to some
// default.
TEST_F(ArchiveSettings, BrokenFileIsReportedNotGuessed)
{
    for (auto [key, value] : {std::pair{"Port", "x"}, std::pair{"Database", ""}}) {
        QSettings s = Settings();
        s.setValue(QStringLiteral("Archive/Host"), QStringLiteral("filer"));
        s.setValue(QStringLiteral("Archive/Database"), QStringLiteral("borvane"));
        // In the second pass this overwrites the Database value written just above, leaving it
        // empty.
        s.setValue(QStringLiteral("Archive/") + QLatin1String(key), QLatin1String(value));
        SCOPED_TRACE(key);
        EXPECT_THROW(ChooseArchive(QString(), s), EDatabaseError);
    }
}

// ---- the folder of the archive on this desk

class ArchiveFolderChoice : public ::testing::Test {
protected:
    // Only the program and named folders are made; the data folder is left absent so the last
    // check can see choosing creates nothing.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(program_) && QDir().mkpath(named_));
    }
    QSettings Settings() { return QSettings(dir_.filePath(QStringLiteral("Borvane.conf")), QSettings::IniFormat); }
    // Creates an empty file; only its existence matters to ArchiveFolder.
    static void Touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir_;
    // These initialisers call dir_, so dir_ must stay declared before them; each path ends with a
    // separator.
    const QString program_ = dir_.filePath(QStringLiteral("program")) + QLatin1Char('/');
    const QString data_ = dir_.filePath(QStringLiteral("data/Borvane")) + QLatin1Char('/');
    const QString named_ = dir_.filePath(QStringLiteral("named")) + QLatin1Char('/');
};

// Order of choice: a folder named in the settings, then the program's folder if TAMBRA.GDB lies
// there, otherwise the user's data folder. Each case first removes the archive file and the
// settings key so earlier cases leave nothing behind.
TEST_F(ArchiveFolderChoice, SettingsThenProgramFolderThenDataFolder)
{
    enum Where { Program, Data, Named };
    const struct {
        const char *name;
        bool archiveBesideProgram;
        bool settingsNameFolder;
        Where expected;
    } cases[] = {
        {"archive beside the program, as always", true, false, Program},
        {"nothing beside the program: the user's data folder", false, false, Data},
        {"the settings' folder wins over the program's archive", true, true, Named},
        {"the settings' folder without a program archive", false, true, Named},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(program_ + QStringLiteral("TAMBRA.GDB"));
        if (c.archiveBesideProgram)
            Touch(program_ + QStringLiteral("TAMBRA.GDB"));
        QSettings s = Settings();
        s.remove(QStringLiteral("Archive/Folder"));
        if (c.settingsNameFolder)
            s.setValue(QStringLiteral("Archive/Folder"), named_.chopped(1)); // without the separator
        const QString expected[] = {program_, data_, named_};
        // A folder from the settings given without its separator comes back with one.
        EXPECT_EQ(ArchiveFolder(program_, data_, s), expected[c.expected]);
        // The program's folder may come without its separator too.
        EXPECT_EQ(ArchiveFolder(program_.chopped(1), data_, s), expected[c.expected]);
    }
    EXPECT_FALSE(QDir(data_).exists()); // choosing makes nothing
}

// A folder in the settings must be absolute; a bare name or one starting with . or .. throws.
TEST_F(ArchiveFolderChoice, RelativeFolderInTheSettingsIsRefused)
{
    for (const char *bad : {"borvane", "./borvane", "../x"}) {
        SCOPED_TRACE(bad);
        QSettings s = Settings();
        s.setValue(QStringLiteral("Archive/Folder"), QString::fromUtf8(bad));
        EXPECT_THROW(ArchiveFolder(program_, data_, s), EDatabaseError);
    }
}

// The user's data folder is XDG_DATA_HOME plus Borvane/, and without the variable it is
// ~/.local/share/Borvane/; the saved value is put back after.
TEST(UserDataFolder, FollowsXdgDataHome)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(UserDataFolder(), home.path() + QStringLiteral("/Borvane/"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UserDataFolder(), QDir::homePath() + QStringLiteral("/.local/share/Borvane/"));
    saved.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved);
}

// A local choice opens the given file path; a server choice opens its display name and ignores the
// path.
TEST(OpenArchiveName, LocalPathOrServerName)
{
    TArchiveChoice local;
    EXPECT_EQ(OpenArchiveName(local, QStringLiteral("/home/a/.local/share/Borvane/TAMBRA.GDB")),
              QStringLiteral("/home/a/.local/share/Borvane/TAMBRA.GDB"));
    TArchiveChoice server = ParseArchive(QStringLiteral("filer/3051:borvane"));
    EXPECT_EQ(OpenArchiveName(server, QStringLiteral("/ignored/TAMBRA.GDB")), QStringLiteral("filer/3051:borvane"));
}

} // namespace
