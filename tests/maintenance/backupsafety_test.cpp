// Backups that prove themselves and restores that cannot lose an archive:
// the faults an administrator meets (a changed backup, a backup of another
// database, a damaged archive, a run killed half-way, a full disk), run
// through the maintenance code and borvane-admin on a real embedded archive.
#include <gtest/gtest.h>

#include "tests/support/throws.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/create.h"
#include "platform/db/database.h"
#include "store/archivefiles.h"
#include "store/archivevalidation.h"
#include "store/backupmanifest.h"
#include "store/maintenance.h"
#include "tests/maintenance/maintenancesupport.h"
#include "tests/support/tempdb.h"

namespace {

// A cabinet, a folder, pages of several sizes and an attached file.
void Fill(TIBDatabase &db, const QString &cabinet, int bigPage = 300000)
{
    // GEN_ID with step 1 advances the cabinet generator, and the document row below reads it back
    // with step 0, so the document lands in the cabinet just inserted; the order of these two
    // statements matters.
    db.ExecuteImmediate(QStringLiteral("INSERT INTO GROUPFILE VALUES (GEN_ID(GEN_GROUPID, 1), '%1')").arg(cabinet));
    db.ExecuteImmediate(QStringLiteral(
        "INSERT INTO DOCUMENT VALUES (GEN_ID(GEN_DOCNO, 1), GEN_ID(GEN_GROUPID, 0), 'แฟ้ม', CURRENT_TIMESTAMP, "
        "CURRENT_TIMESTAMP, '470', 'N', 0)"));
    // The select matches no row while no DOCNO is -1, so the query opens empty and only serves as
    // the field layout that Insert and Post fill.
    TIBQuery pages(&db);
    pages.SelectSQL = QStringLiteral("SELECT * FROM IMAGEFILE WHERE DOCNO = -1");
    // GEN_ID(GEN_DOCNO, 0) reads the current document number without advancing it, tying every
    // page to the document inserted above, while GEN_PAGENO advances once per page.
    pages.InsertSQL = QStringLiteral("INSERT INTO IMAGEFILE VALUES (GEN_ID(GEN_DOCNO, 0), GEN_ID(GEN_PAGENO, 1), :IMAGES)");
    pages.Open();
    // Three pages of 10 bytes, 70000 bytes and bigPage bytes (300000 unless a test asks for more);
    // the size is also passed as RandomBytes' second argument, so each size gets its own value
    // there.
    for (int size : {10, 70000, bigPage}) {
        pages.Insert();
        pages.FieldByName(QStringLiteral("IMAGES"))->SetAsBytes(RandomBytes(size, static_cast<quint32>(size)));
        pages.Post();
    }
    pages.Close();
    TIBQuery files(&db);
    files.SelectSQL = QStringLiteral("SELECT * FROM OTHERFILE WHERE DOCNO = -1");
    files.InsertSQL = QStringLiteral(
        "INSERT INTO OTHERFILE VALUES (GEN_ID(GEN_OTHERFILE, 1), GEN_ID(GEN_DOCNO, 0), 'สัญญา', 'PDF', :FILEDATA)");
    files.Open();
    files.Insert();
    // One attached file of 123457 bytes with 5 as the second RandomBytes argument, linked to the
    // same document through GEN_ID(GEN_DOCNO, 0).
    files.FieldByName(QStringLiteral("FILEDATA"))->SetAsBytes(RandomBytes(123457, 5));
    files.Post();
    files.Close();
}

// Each test starts from a fresh program folder whose archive already holds one filled cabinet,
// with the process umask set to 022 for the test and put back afterwards.
class BackupSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The usual umask of a desk: what it would let through, the code must not.
        oldMask_ = ::umask(022);
        // Fill works through db, so the path is set before it runs.
        db.Path = folder.DatabasePath();
        Fill(db, QStringLiteral("สำรองไว้"));
    }
    void TearDown() override
    {
        db.Disconnect();
        ::umask(oldMask_);
    }

    QString Gdb() const { return folder.DatabasePath(); }
    // The file names are appended directly to folder.Path(), so that path carries its own trailing
    // separator.
    QString Gbk() const { return folder.Path() + QLatin1String(kBackupFileName); }
    // The manifest path is derived from the backup path, so a test that swaps the backup finds its
    // manifest the same way the code under test does.
    QString Manifest() const { return ManifestPathOf(Gbk()); }

    // A backup of what the archive holds now; then the archive changes, so a
    // restore can be told from no restore.
    void BackUpThenChange()
    {
        // Taken while db is connected, with empty options.
        TIBBackupService service;
        BackupDatabase(service, db, folder.Path(), {});
        // backedUp is what a correct restore must bring back; live, taken after a second Fill, is
        // what a refused or failed restore must leave, so the two always differ.
        backedUp = Contents(db);
        Fill(db, QStringLiteral("เพิ่มหลังสำรอง"));
        live = Contents(db);
        // Disconnected so that a restore is free to move or replace the archive file.
        db.Disconnect();
    }

    TRestoreResult Restore()
    {
        TIBRestoreService service;
        // Every restore in this fixture reads the backup from the program folder with empty
        // options.
        return RestoreDatabase(service, db, folder.Path(), {});
    }

    // The archive is the file it was, holding what it held.
    void ExpectArchiveUntouched(ino_t inode)
    {
        // Same inode means the archive was neither renamed aside nor replaced by a new file.
        EXPECT_EQ(InodeOf(Gdb()), inode);
        EXPECT_EQ(ContentsOf(Gdb()), live);
        // No restore work file and no kept "before-restore" copy may remain, since a refused
        // restore must not have moved the archive at all.
        EXPECT_FALSE(QFileInfo::exists(folder.Path() + QLatin1String(kRestoreWorkFileName)));
        EXPECT_TRUE(QDir(folder.Path()).entryList({QStringLiteral("*before-restore*")}).isEmpty());
    }

    TempProgramFolder folder;
    TIBDatabase db;
    // Set by BackUpThenChange; tests that skip it fill live themselves before calling
    // ExpectArchiveUntouched.
    QList<QVariantList> backedUp, live;

private:
    // The umask in force before SetUp, put back in TearDown.
    mode_t oldMask_ = 022;
};

} // namespace

TEST_F(BackupSafety, ABackupAndItsManifestArePrivateAndTheManifestDescribesTheFile)
{
    TIBBackupService service;
    const TBackupResult r = BackupDatabase(service, db, folder.Path(), {});
    EXPECT_EQ(r.Backup, Gbk());
    EXPECT_EQ(r.Manifest, Manifest());
    for (const QString &path : {Gbk(), Manifest()}) {
        SCOPED_TRACE(path.toStdString());
        // The low three bits are the permissions of others; any of them set fails here.
        EXPECT_EQ(ModeOf(path) & 0007, 0u) << "readable by anyone";
        // Both files must carry the archive's mode without its execute bits and without anything
        // for others: an archive of 0644, for example, requires 0640, whatever the umask of 022
        // would have allowed.
        EXPECT_EQ(ModeOf(path), ModeOf(Gdb()) & 0660);
    }
    const std::optional<TBackupManifest> m = ReadManifest(Manifest());
    ASSERT_TRUE(m.has_value());
    // An empty mismatch list means the backup file agrees with what the manifest records about it.
    EXPECT_TRUE(MismatchOf(*m, Gbk()).isEmpty());
    EXPECT_EQ(m->Size, QFileInfo(Gbk()).size());
    // These counts follow from one Fill: one cabinet, one document, three pages and one attached
    // file.
    const TRowCounts want{{QStringLiteral("GROUPFILE"), 1}, {QStringLiteral("DOCUMENT"), 1},
                          {QStringLiteral("IMAGEFILE"), 3}, {QStringLiteral("OTHERFILE"), 1}};
    EXPECT_EQ(m->Rows, want);
    EXPECT_FALSE(m->Version.isEmpty());
    // The manifest time is compared in UTC and may be at most ten minutes off the clock.
    EXPECT_LE(qAbs(m->Time.secsTo(QDateTime::currentDateTimeUtc())), 600);
}

TEST_F(BackupSafety, ARestoreRefusesWhatItCannotTrustAndLeavesTheArchiveAlone)
{
    BackUpThenChange();
    const QByteArray good = ReadFile(Gbk());
    const QByteArray goodManifest = ReadFile(Manifest());
    // Larger than the 300000-byte page, so the byte positions chosen below by fraction fall inside
    // a backup that holds real data.
    ASSERT_GT(good.size(), 300000);

    // A backup of another Firebird database, with a manifest of its own.
    TempProgramFolder other(false);
    {
        // A database created from scratch with an unrelated table, so its backup is well formed
        // and has a manifest that matches it, yet is not of this program's schema.
        TIBDatabase foreign;
        foreign.Path = other.DatabasePath();
        CreateDatabase(foreign);
        foreign.ExecuteImmediate(QStringLiteral("CREATE TABLE PAYROLL (ID INTEGER, NAME VARCHAR(20))"));
        foreign.ExecuteImmediate(QStringLiteral("INSERT INTO PAYROLL VALUES (1, 'x')"));
        TIBBackupService service;
        BackupDatabase(service, foreign, other.Path(), {});
        // Disconnected before the backup and manifest bytes are read below.
        foreign.Disconnect();
    }
    const QByteArray foreignGbk = ReadFile(other.Path() + QLatin1String(kBackupFileName));
    const QByteArray foreignManifest = ReadFile(ManifestPathOf(other.Path() + QLatin1String(kBackupFileName)));

    // XOR with 0xff inverts all eight bits of the byte at the given fraction of the file,
    // truncated to an index: for a 400000-byte backup, 0.30 flips byte 120000.
    auto flipped = [&](double where) {
        QByteArray b = good;
        b[static_cast<int>(b.size() * where)] = static_cast<char>(b[static_cast<int>(b.size() * where)] ^ 0xff);
        return b;
    };
    // The manifest of the good backup with one count changed: the file
    // matches, what it restores does not.
    QByteArray wrongCount = goodManifest;
    // The manifest is edited as text, so this relies on the count being written as
    // "rows.IMAGEFILE=3"; the backup itself stays intact and only the restored row count can
    // disagree.
    wrongCount.replace("rows.IMAGEFILE=3", "rows.IMAGEFILE=4");

    // why is a fragment that the thrown message has to contain; matching on fragments keeps each
    // case tied to one specific reason for refusal.
    const struct {
        const char *name;
        QByteArray gbk, manifest;
        const char *why;
    } cases[] = {
        {"8 bits flipped at 1%", flipped(0.01), goodManifest, "changed since it was written"},
        {"8 bits flipped at 30%", flipped(0.30), goodManifest, "changed since it was written"},
        {"8 bits flipped at 60%", flipped(0.60), goodManifest, "changed since it was written"},
        {"8 bits flipped in the last byte", flipped(0.99999), goodManifest, "changed since it was written"},
        {"cut short", good.left(good.size() - 100), goodManifest, "bytes long"},
        {"another database's backup", foreignGbk, foreignManifest, "not of a Borvane archive"},
        {"another database's backup, no manifest", foreignGbk, {}, "not of a Borvane archive"},
        {"rows other than counted", good, wrongCount, "IMAGEFILE has 3 rows, the manifest says 4"},
        {"a manifest that is not one", good, QByteArray("garbage\n"), "not a backup manifest"},
    };
    // Taken once; every case must leave this very file in place.
    const ino_t inode = InodeOf(Gdb());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Gbk(), c.gbk);
        // A null manifest (the {} entry) removes the file, which is not the same as writing an
        // empty one; the "garbage" case writes bytes that exist but do not parse.
        if (c.manifest.isNull())
            QFile::remove(Manifest());
        else
            WriteFile(Manifest(), c.manifest);
        // Restore must throw EDatabaseError with the expected reason; if it returns instead, the
        // message reports that it restored.
        EXPECT_TRUE(ThrowsContaining<EDatabaseError>([&] { Restore(); }, c.why)) << "restored";
        // Checked after every case, so a case that moved the archive is caught before the next
        // case runs.
        ExpectArchiveUntouched(inode);
    }
}

TEST_F(BackupSafety, ARestoreOverADamagedArchiveWorksAndKeepsTheDamagedFile)
{
    BackUpThenChange();
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"random bytes", RandomBytes(64 * 1024, 9)},
        {"zero length", QByteArray()},
        {"a text file", QByteArray("notes of the office, not a database\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The archive is overwritten in place with the damaged bytes; the fixture already
        // disconnected db in BackUpThenChange.
        WriteFile(Gdb(), c.bytes);
        const TRestoreResult r = Restore();
        // Verified is true here because the manifest is present and matches; the damaged archive
        // only affects what gets kept aside.
        EXPECT_TRUE(r.Verified);
        EXPECT_EQ(ContentsOf(Gdb()), backedUp);
        ASSERT_FALSE(r.KeptArchive.isEmpty());
        // The kept file holds the damaged bytes exactly, including the zero-length case.
        EXPECT_EQ(ReadFile(r.KeptArchive), c.bytes);
        // A restored archive must still give others no access.
        EXPECT_EQ(ModeOf(Gdb()) & 0007, 0u);
        // Removed so kept files do not pile up across cases.
        QFile::remove(r.KeptArchive);
    }
}

TEST_F(BackupSafety, AReplacedArchiveIsKeptAndOneRenameUndoesTheRestore)
{
    BackUpThenChange();
    const ino_t liveInode = InodeOf(Gdb());
    const TRestoreResult r = Restore();
    EXPECT_TRUE(r.Verified);
    EXPECT_TRUE(r.Warnings.isEmpty());
    EXPECT_EQ(ContentsOf(Gdb()), backedUp);
    ASSERT_TRUE(r.KeptArchive.startsWith(folder.Path() + QStringLiteral("TAMBRA-before-restore-")));
    // Equal inodes show the old archive was renamed aside, which is why the next lines can undo
    // the restore with a single rename.
    EXPECT_EQ(InodeOf(r.KeptArchive), liveInode); // the very file, not a copy
    EXPECT_EQ(ContentsOf(r.KeptArchive), live);

    // Undoing means deleting the restored archive and renaming the kept one back to the archive
    // path.
    ASSERT_TRUE(QFile::remove(Gdb()));
    ASSERT_TRUE(QFile::rename(r.KeptArchive, Gdb()));
    EXPECT_EQ(ContentsOf(Gdb()), live);
}

TEST_F(BackupSafety, AnOlderBackupWithoutAManifestIsRestoredWithAWarning)
{
    BackUpThenChange();
    QFile::remove(Manifest());
    const TRestoreResult r = Restore();
    // Without a manifest the restore still goes ahead but reports itself as unverified, with
    // exactly one warning explaining why.
    EXPECT_FALSE(r.Verified);
    ASSERT_EQ(r.Warnings.size(), 1);
    EXPECT_TRUE(r.Warnings[0].contains(QLatin1String("cannot be verified")));
    EXPECT_EQ(ContentsOf(Gdb()), backedUp);
}

TEST_F(BackupSafety, LeftoversOfAKilledRunAreRemovedAndNeverTakenForABackup)
{
    // Disconnected so the work files and the archive can be inspected and replaced without the
    // connection in the way.
    db.Disconnect();
    const QString gbkWork = folder.Path() + QLatin1String(kBackupWorkFileName);
    const QString gdbWork = folder.Path() + QLatin1String(kRestoreWorkFileName);
    WriteFile(gbkWork, RandomBytes(5000, 1));
    // The restore work path is a folder holding its own TAMBRA.GDB, as a killed restore would
    // leave it.
    ASSERT_TRUE(QDir().mkpath(gdbWork));
    WriteFile(gdbWork + QStringLiteral("/TAMBRA.GDB"), RandomBytes(5000, 2));
    // live is read from the file directly, since this test never calls BackUpThenChange.
    live = ContentsOf(Gdb());
    const ino_t inode = InodeOf(Gdb());

    // With no TAMBRA.GBK, a work file is not a backup.
    EXPECT_THROW(Restore(), EDatabaseError);
    ExpectArchiveUntouched(inode);

    TIBBackupService service;
    // A successful backup clears away both leftovers, the backup work file and the restore work
    // folder alike.
    BackupDatabase(service, db, folder.Path(), {});
    db.Disconnect();
    EXPECT_FALSE(QFileInfo::exists(gbkWork));
    EXPECT_FALSE(QFileInfo::exists(gdbWork));
}

// ------------------------------------------------------------ killed and full

namespace {

// Starts borvane-admin and kills it (SIGKILL) once watched has grown past
// bytes. Returns false when the run ended before that.
bool KillWhenGrown(const QStringList &args, const QString &watched, qint64 bytes)
{
    // Runs borvane-admin from BORVANE_BIN_DIR, which the build supplies.
    QProcess p;
    p.start(QStringLiteral(BORVANE_BIN_DIR "/borvane-admin"), args);
    EXPECT_TRUE(p.waitForStarted());
    while (p.state() == QProcess::Running) {
        // Polls the size of the watched file; QFileInfo gives 0 while it does not exist yet.
        if (QFileInfo(watched).size() > bytes) {
            p.kill();
            p.waitForFinished();
            return true;
        }
        // 200 microseconds between polls.
        QThread::usleep(200);
        // A zero-timeout wait lets QProcess notice an exit, so the loop ends and returns false
        // when the run finishes before it reaches the threshold.
        p.waitForFinished(0);
    }
    return false;
}

} // namespace

// Sizes are chosen so each run is killed part-way: 1 MiB into the backup work file and 4 MiB into
// the restored archive.
TEST_F(BackupSafety, ARunKilledHalfWayLosesNothingAndTheNextRunCleansUp)
{
    // Big enough that gbak is still writing when it is killed.
    Fill(db, QStringLiteral("ใหญ่"), 24 * 1024 * 1024);
    BackUpThenChange();
    // The earlier backup and manifest, which the killed backup must not touch.
    const QByteArray gbk = ReadFile(Gbk()), manifest = ReadFile(Manifest());
    const ino_t inode = InodeOf(Gdb());

    // gbak is killed while writing to the work file, so the real backup name must never have been
    // written.
    ASSERT_TRUE(KillWhenGrown({QStringLiteral("backup"), folder.Path()},
                              folder.Path() + QLatin1String(kBackupWorkFileName), 1024 * 1024))
        << "the backup ended before it could be killed";
    EXPECT_EQ(ReadFile(Gbk()), gbk);
    EXPECT_EQ(ReadFile(Manifest()), manifest);
    ExpectArchiveUntouched(inode);

    // The restore is killed while building its work archive, before it could have swapped
    // anything.
    ASSERT_TRUE(KillWhenGrown({QStringLiteral("restore"), folder.Path()},
                              folder.Path() + QLatin1String(kRestoreWorkFileName) + QStringLiteral("/TAMBRA.GDB"),
                              4 * 1024 * 1024))
        << "the restore ended before it could be killed";
    EXPECT_EQ(InodeOf(Gdb()), inode);
    EXPECT_EQ(ContentsOf(Gdb()), live);

    // The next run removes what the killed one left and goes through.
    AdminRun restore = Admin({QStringLiteral("restore"), folder.Path()});
    ASSERT_EQ(restore.status, 0) << restore.err.toStdString();
    EXPECT_EQ(ContentsOf(Gdb()), backedUp);
    EXPECT_FALSE(QFileInfo::exists(folder.Path() + QLatin1String(kRestoreWorkFileName)));
    EXPECT_FALSE(QFileInfo::exists(folder.Path() + QLatin1String(kBackupWorkFileName)));
}

TEST_F(BackupSafety, AFullDiskLosesNothing)
{
    // Mounting needs privileges the test may not have; without them it skips instead of failing.
    QTemporaryDir mountPoint;
    const QByteArray where = QFile::encodeName(mountPoint.path());
    // A 12 MiB tmpfs, reachable only by its owner, sized so a few 64 KiB blocks fill it.
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=12m,mode=0700") != 0)
        GTEST_SKIP() << "this machine does not let the test mount a small tmpfs";
    // Declared after mountPoint, so it is destroyed first: the tmpfs is detached before
    // QTemporaryDir removes its folder, on every exit, including early ones from a failed ASSERT.
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{where};
    const QString small = mountPoint.path() + QLatin1Char('/');
    db.Disconnect();
    // The archive is copied while disconnected, so the copy is a consistent file.
    ASSERT_TRUE(QFile::copy(Gdb(), small + QLatin1String(kDatabaseFileName)));
    TIBDatabase onTmpfs;
    onTmpfs.Path = small + QLatin1String(kDatabaseFileName);
    TIBBackupService service;
    // A good backup on the small disk, then new rows, so a later restore would be visible as a
    // change.
    BackupDatabase(service, onTmpfs, small, {});
    Fill(onTmpfs, QStringLiteral("ใหม่"));
    live = Contents(onTmpfs);
    onTmpfs.Disconnect();
    const QByteArray gbk = ReadFile(small + QLatin1String(kBackupFileName));
    // The archive's inode, recorded before the disk is filled.
    const ino_t inode = InodeOf(onTmpfs.Path);

    // Fill the disk up to a few kilobytes.
    {
        QFile filler(small + QStringLiteral("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'x');
        // Blocks are written until one comes up short, leaving less than 64 KiB free; the file is
        // closed at the end of the block.
        while (filler.write(block) == block.size()) {}
    }
    // With no room left, the backup must fail, and the previous backup must stay byte for byte.
    EXPECT_THROW(BackupDatabase(service, onTmpfs, small, {}), EDatabaseError);
    EXPECT_EQ(ReadFile(small + QLatin1String(kBackupFileName)), gbk);
    TIBRestoreService restore;
    // The restore must fail too, with the archive still the same inode holding the same rows.
    EXPECT_THROW(RestoreDatabase(restore, onTmpfs, small, {}), EDatabaseError);
    EXPECT_EQ(InodeOf(onTmpfs.Path), inode);
    EXPECT_EQ(ContentsOf(onTmpfs.Path), live);
    // Even on a full disk, neither run may leave its work file behind.
    EXPECT_FALSE(QFileInfo::exists(small + QLatin1String(kBackupWorkFileName)));
    EXPECT_FALSE(QFileInfo::exists(small + QLatin1String(kRestoreWorkFileName)));
}

// ---------------------------------------------------------------- borvane-admin

TEST_F(BackupSafety, AdminVerifySaysWhatItFound)
{
    db.Disconnect();
    // borvane-admin needs the database for itself, hence the disconnect above.
    ASSERT_EQ(Admin({QStringLiteral("backup"), folder.Path()}).status, 0);
    const QByteArray good = ReadFile(Gbk());

    AdminRun ok = Admin({QStringLiteral("verify"), Gbk()});
    EXPECT_EQ(ok.status, 0) << ok.out.toStdString() << ok.err.toStdString();
    // verify reports the per-table row counts from the manifest, in this order, for one Fill.
    EXPECT_TRUE(ok.out.contains(QLatin1String("rows GROUPFILE 1, DOCUMENT 1, IMAGEFILE 3, OTHERFILE 1")))
        << ok.out.toStdString();
    // A successful verify ends its output with exactly this line.
    EXPECT_TRUE(ok.out.endsWith(QLatin1String("\nverified\n"))) << ok.out.toStdString();

    QByteArray flipped = good;
    // XOR with 0x5a changes four bits of the middle byte, leaving the size unchanged, so only the
    // content check can catch it.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x5a);
    const struct {
        const char *name;
        // Each case alters the files before verify runs; the "no manifest" case first puts the
        // good backup back, after the "changed" case has replaced it.
        std::function<void()> make;
        const char *says;
    } cases[] = {
        {"changed", [&] { WriteFile(Gbk(), flipped); }, "has changed since it was written"},
        {"no manifest",
         [&] {
             WriteFile(Gbk(), good);
             QFile::remove(Manifest());
         },
         "manifest: none"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        AdminRun run = Admin({QStringLiteral("verify"), Gbk()});
        // Status 1 means the backup was not verified, as distinct from a usage error.
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.contains(QLatin1String(c.says))) << run.out.toStdString();
        EXPECT_TRUE(run.out.endsWith(QLatin1String("NOT verified\n"))) << run.out.toStdString();
    }
}

TEST_F(BackupSafety, AdminCheckReportsErrorsAndOrphanPages)
{
    db.Disconnect();
    AdminRun clean = Admin({QStringLiteral("check"), folder.Path()});
    EXPECT_EQ(clean.status, 0) << clean.err.toStdString();
    EXPECT_TRUE(clean.out.contains(QLatin1String("no errors"))) << clean.out.toStdString();
    // A clean archive still reports its orphan count, as zero.
    EXPECT_TRUE(clean.out.contains(QLatin1String("orphan pages: 0"))) << clean.out.toStdString();

    // Damage: a few pages of the file zeroed, in the system tables and in
    // the store's own.
    const QByteArray good = ReadFile(Gdb());
    const int page = kDatabasePageSize;
    // The archive must be over 120 pages long, so the last damage (pages 100 to 103) still falls
    // inside the file.
    ASSERT_GT(good.size(), 120 * page);
    for (int first : {3, 20, 100}) {
        SCOPED_TRACE(first);
        QByteArray bytes = good;
        // Four pages are zeroed from page first: for a page size p and first 20, that covers bytes
        // 20p through 24p-1; the length stays the same.
        bytes.replace(first * page, 4 * page, QByteArray(4 * page, '\0'));
        WriteFile(Gdb(), bytes);
        AdminRun damaged = Admin({QStringLiteral("check"), folder.Path()});
        EXPECT_EQ(damaged.status, 1) << damaged.out.toStdString();
        EXPECT_TRUE(damaged.out.contains(QLatin1String("error: "))) << damaged.out.toStdString();
        // The summary goes to the error stream while the details go to output.
        EXPECT_TRUE(damaged.err.contains(QLatin1String("has errors"))) << damaged.err.toStdString();
    }
}

TEST_F(BackupSafety, OrphanPagesOfAKilledStoreAreCountedAndABackupAndRestoreReclaimsThem)
{
    db.Disconnect();
    // A large page being stored when its process is killed: isql-fb builds a
    // blob of many megabytes in one statement and is killed half-way.
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // isql-fb is given the same FIREBIRD_LOCK as this process.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), QString::fromLocal8Bit(qgetenv("FIREBIRD_LOCK")));
    isql.setProcessEnvironment(env);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), Gdb()});
    ASSERT_TRUE(isql.waitForStarted());
    // The block concatenates 5000 strings of 30000 bytes, 150000000 bytes in all, into one blob
    // before the insert, so the file keeps growing for a long time.
    isql.write("SET TERM ^;\n"
               "EXECUTE BLOCK AS DECLARE I INT = 0; DECLARE S BLOB SUB_TYPE 0; BEGIN S = ''; "
               "WHILE (I < 5000) DO BEGIN S = S || LPAD('', 30000, 'x'); I = I + 1; END "
               "INSERT INTO IMAGEFILE VALUES (1, 999, :S); END^\n");
    const qint64 start = QFileInfo(Gdb()).size();
    // Waits in 5 ms steps until the file has grown by 40 MiB or isql has exited.
    while (isql.state() == QProcess::Running && QFileInfo(Gdb()).size() < start + 40 * 1024 * 1024)
        isql.waitForFinished(5);
    // If isql finished, nothing was interrupted and the orphan count would prove nothing.
    ASSERT_EQ(isql.state(), QProcess::Running) << "the store ended before it could be killed";
    isql.kill();
    isql.waitForFinished();

    AdminRun orphans = Admin({QStringLiteral("check"), folder.Path()});
    // Orphan pages are wasted space rather than damage, so check reports success.
    EXPECT_EQ(orphans.status, 0) << orphans.err.toStdString(); // space, not damage
    static const QRegularExpression count(QStringLiteral("orphan pages: (\\d+)"));
    // With no match the capture is empty and converts to 0, which the next line rejects.
    const qint64 n = count.match(orphans.out).captured(1).toLongLong();
    EXPECT_GT(n, 0) << orphans.out.toStdString();
    EXPECT_TRUE(orphans.out.contains(QLatin1String("A backup and a restore give that space back")));
    // The check changes nothing: the next one finds the same orphan pages.
    AdminRun again = Admin({QStringLiteral("check"), folder.Path()});
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    // Two runs of check must report the same count, proving the check itself changes nothing.
    EXPECT_EQ(count.match(again.out).captured(1).toLongLong(), n) << again.out.toStdString();

    const AdminRun backup = Admin({QStringLiteral("backup"), folder.Path()});
    ASSERT_EQ(backup.status, 0) << backup.out.toStdString() << backup.err.toStdString();
    // The restore rebuilds the archive from the backup, so pages that no row used are not carried
    // over.
    const AdminRun restore = Admin({QStringLiteral("restore"), folder.Path()});
    ASSERT_EQ(restore.status, 0) << restore.out.toStdString() << restore.err.toStdString();
    AdminRun after = Admin({QStringLiteral("check"), folder.Path()});
    EXPECT_EQ(after.status, 0) << after.err.toStdString();
    EXPECT_TRUE(after.out.contains(QLatin1String("orphan pages: 0 "))) << after.out.toStdString();
}

// Checks parsing of the engine's validation summary: error lines turn into "kind: count" entries,
// page warnings turn into the orphan count, and Clean depends only on there being no errors.
TEST(ValidationReport, CountsErrorsAndOrphanPagesFromTheEnginesSummary)
{
    const struct {
        const char *name;
        QStringList lines;
        QStringList errors;
        qint64 orphans;
    } cases[] = {
        {"clean", {}, {}, 0},
        {"orphans only",
         {QStringLiteral("Summary of validation errors"), QStringLiteral("-\tNumber of database page warnings\t: 3921")},
         {},
         3921},
        {"errors and warnings",
         {QStringLiteral("Summary of validation errors"), QStringLiteral("\tNumber of record level errors\t: 2"),
          QStringLiteral("\tNumber of database page errors\t: 1"), QStringLiteral("\tNumber of database page warnings\t: 5")},
         {QStringLiteral("record level errors: 2"), QStringLiteral("database page errors: 1")},
         5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TValidationResult r = ValidationFromReport(c.lines);
        EXPECT_EQ(r.Errors, c.errors);
        EXPECT_EQ(r.PageWarnings, c.orphans);
        EXPECT_EQ(r.Clean(), c.errors.isEmpty());
    }
}

// Counts come from each "data for table" line paired with the "records written" or "records
// restored" line after it; index lines in between are skipped.
TEST(BackupReport, RowsOfEachTableComeFromGbaksOwnCounts)
{
    const QStringList backup{
        QStringLiteral("gbak:writing data for table GROUPFILE"), QStringLiteral("gbak:   2 records written"),
        QStringLiteral("gbak:writing index PK_GROUPFILE"),       QStringLiteral("gbak:writing data for table IMAGEFILE"),
        QStringLiteral("gbak:   12345 records written"),
    };
    EXPECT_EQ(RowsInReport(backup), (TRowCounts{{QStringLiteral("GROUPFILE"), 2}, {QStringLiteral("IMAGEFILE"), 12345}}));
    const QStringList restore{QStringLiteral("gbak:restoring data for table DOCUMENT"),
                              QStringLiteral("gbak:   7 records restored")};
    EXPECT_EQ(RowsInReport(restore), (TRowCounts{{QStringLiteral("DOCUMENT"), 7}}));
}
