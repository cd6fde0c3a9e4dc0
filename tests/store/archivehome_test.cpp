// The first start of a desk: which archive the program opens and what it
// makes, on real embedded archives. The program's folder holding TAMBRA.GDB
// keeps it (the build tree, a portable copy); an installed program's
// read-only folder leads to the user's data folder, made with a new archive;
// a folder the settings name is taken as it is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "platform/db/archive.h"
#include "platform/db/database.h"
#include "store/archivehome.h"
#include "store/createstore.h"
#include "store/dmcenter.h"

namespace {

class ArchiveHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        ASSERT_TRUE(QDir().mkpath(program_));
    }
    void TearDown() override
    {
        QFile::setPermissions(program_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // What the program does on start: choose the folder, ready it.
    QString Start(bool localArchive = true)
    {
        QSettings s(root_.filePath(QStringLiteral("Borvane.conf")), QSettings::IniFormat);
        const QString folder = ArchiveFolder(program_, data_, s);
        made_ = PrepareArchiveFolder(folder, data_, localArchive);
        return folder;
    }
    void NameFolderInSettings(const QString &folder)
    {
        QSettings s(root_.filePath(QStringLiteral("Borvane.conf")), QSettings::IniFormat);
        s.setValue(QStringLiteral("Archive/Folder"), folder);
    }
    static void MakeArchive(const QString &folder)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        TIBDatabase db;
        db.Path = folder + QStringLiteral("TAMBRA.GDB");
        CreateFilingStore(db);
        db.Disconnect();
    }
    // Files in a folder, by name.
    static QStringList Files(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Opens the archive of folder as the main window does and adds a cabinet;
    // returns the cabinets there were before.
    static int CabinetsThenAddOne(const QString &folder)
    {
        TdmCenter dm;
        dm.DatabasePath = folder + QStringLiteral("TAMBRA.GDB");
        dm.GroupFileTable.Open();
        const int before = dm.GroupFileTable.RecordCount();
        dm.GroupFileTable.Insert();
        dm.GroupFileTableDESCRIPT->SetAsString(QStringLiteral("ตู้เอกสาร"));
        dm.GroupFileTable.Post();
        return before;
    }

    QTemporaryDir root_;
    const QString program_ = root_.filePath(QStringLiteral("usr/bin")) + QLatin1Char('/');
    const QString data_ = root_.filePath(QStringLiteral("home/.local/share/Borvane")) + QLatin1Char('/');
    bool made_ = false;
};

TEST_F(ArchiveHome, ProgramFolderWithItsArchiveKeepsUsingIt)
{
    MakeArchive(program_);
    EXPECT_EQ(Start(), program_);
    EXPECT_FALSE(made_);
    EXPECT_EQ(CabinetsThenAddOne(program_), 0);
    EXPECT_EQ(Start(), program_);
    EXPECT_EQ(CabinetsThenAddOne(program_), 1);
    EXPECT_FALSE(QDir(data_).exists()); // nothing made in the user's data folder
}

TEST_F(ArchiveHome, ReadOnlyProgramFolderGetsTheArchiveInTheDataFolderOnFirstStart)
{
    ASSERT_TRUE(QFile::setPermissions(program_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    EXPECT_EQ(Start(), data_);
    EXPECT_TRUE(made_);
    EXPECT_EQ(Files(data_), QStringList{QStringLiteral("TAMBRA.GDB")});
    EXPECT_EQ(CabinetsThenAddOne(data_), 0);

    // The second start opens the same archive, untouched.
    EXPECT_EQ(Start(), data_);
    EXPECT_FALSE(made_);
    EXPECT_EQ(CabinetsThenAddOne(data_), 1);
    EXPECT_TRUE(Files(program_).isEmpty()); // never anything beside the program, even for root
}

TEST_F(ArchiveHome, FolderNamedInTheSettingsIsOpenedAndNeverMadeAnew)
{
    const QString named = root_.filePath(QStringLiteral("srv/office")) + QLatin1Char('/');
    MakeArchive(program_);
    MakeArchive(named);
    NameFolderInSettings(named);
    EXPECT_EQ(Start(), named);
    EXPECT_FALSE(made_);
    EXPECT_EQ(CabinetsThenAddOne(named), 0);
    EXPECT_EQ(CabinetsThenAddOne(program_), 0); // the program's archive was not the one used

    // A named folder without its archive (a disk not mounted) gets no new,
    // empty one: opening it then reports the missing file.
    const QString missing = root_.filePath(QStringLiteral("mnt/share")) + QLatin1Char('/');
    NameFolderInSettings(missing);
    EXPECT_EQ(Start(), missing);
    EXPECT_FALSE(made_);
    EXPECT_FALSE(QDir(missing).exists());
    EXPECT_FALSE(QDir(data_).exists());
}

TEST_F(ArchiveHome, ServerArchiveGetsTheDataFolderForItsTemporaryFilesOnly)
{
    EXPECT_EQ(Start(false), data_);
    EXPECT_FALSE(made_);
    EXPECT_TRUE(QDir(data_).exists());
    EXPECT_TRUE(Files(data_).isEmpty());
}

TEST_F(ArchiveHome, DataFolderThatCannotBeMadeIsReported)
{
    // A file where the data folder's parent should be: mkpath fails even for root.
    QFile blocker(root_.filePath(QStringLiteral("home")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(Start(), EDatabaseError);
}

} // namespace
