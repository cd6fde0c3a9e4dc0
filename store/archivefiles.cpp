/*
 * Handles archive copies on disk. Files are created with exact private permission bits and flushed
 * with fsync. A finished work file replaces its target through rename. Before a restore, the old
 * archive is kept under a dated name beside it, and work files from an interrupted run are cleaned
 * up. WritePrivateFile creates the file through CreatePrivateFile, then writes and syncs it.
 * ReplaceFile syncs the work file, renames it over the target, then syncs the folder. Failures
 * raise EDatabaseError carrying the strerror text or Qt's error string.
 */
#include "store/archivefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/connection.h"
#include "store/maintenance.h"

namespace {

// Encodes the path in the file system's encoding for the POSIX calls below.
QByteArray Native(const QString &path) { return QFile::encodeName(path); }

// Reads errno, so it must be called straight after the failing call, before anything else can
// change errno.
[[noreturn]] void Fail(const std::string &what, const QString &path)
{
    throw EDatabaseError(what + " " + path.toStdString() + ": " + std::strerror(errno));
}

} // namespace

mode_t PrivateModeOf(const QString &databaseFile)
{
    struct stat st {};
    if (::stat(Native(databaseFile).constData(), &st) != 0)
        return 0600;
    // Example: a database at 0644 gives (0644 & 0660) | 0600 = 0640, and one at 0400 gives 0600.
    return (st.st_mode & 0660) | 0600;
}

void CreatePrivateFile(const QString &path, mode_t mode)
{
    // Made with no bits for others from the start, then given exactly the
    // wanted ones: the umask could only take bits away.
    int fd = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode & 0600);
    if (fd < 0)
        Fail("Cannot create", path);
    // fchmod on the open descriptor sets the exact mode, including group bits the umask stripped.
    // O_TRUNC leaves an existing file's old mode in place, so this call resets that mode too.
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        Fail("Cannot set the permissions of", path);
    }
    ::close(fd);
}

void WritePrivateFile(const QString &path, const QByteArray &bytes, mode_t mode)
{
    CreatePrivateFile(path, mode);
    QFile f(path);
    // QFile reopens the file made above, keeping its mode. On any failure the partial file is
    // removed before the error is raised.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        const std::string why = f.errorString().toStdString();
        f.close();
        QFile::remove(path);
        throw EDatabaseError("Cannot write " + path.toStdString() + ": " + why);
    }
    f.close();
    SyncPath(path);
}

void SetFileMode(const QString &path, mode_t mode)
{
    if (::chmod(Native(path).constData(), mode) != 0)
        Fail("Cannot set the permissions of", path);
}

void SyncPath(const QString &path)
{
    int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    // A path that cannot be opened is passed over without raising.
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void ReplaceFile(const QString &work, const QString &target)
{
    // The data is flushed before the rename, so the target name never points at unflushed bytes.
    SyncPath(work);
    if (::rename(Native(work).constData(), Native(target).constData()) != 0) {
        std::string why = std::strerror(errno);
        QFile::remove(work);
        throw EDatabaseError("Cannot replace " + target.toStdString() + ": " + why);
    }
    // Syncing the parent folder makes the rename itself durable.
    SyncPath(QFileInfo(target).absolutePath());
}

QString KeepBeside(const QString &target, const QDateTime &when)
{
    const QFileInfo info(target);
    const QString stem = info.completeBaseName(), suffix = info.suffix();
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    // Example: the first try is "TAMBRA-before-restore-<stamp>.GDB"; if that name is taken, "-1"
    // is added before the suffix, then "-2", and so on.
    for (int n = 0;; ++n) {
        QString name = stem + QStringLiteral("-before-restore-") + stamp;
        if (n > 0)
            name += QLatin1Char('-') + QString::number(n);
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        const QString kept = info.absoluteDir().filePath(name);
        // A second name for the same file: the archive is never without one.
        if (::link(Native(target).constData(), Native(kept).constData()) == 0) {
            SyncPath(info.absolutePath());
            return kept;
        }
        // EEXIST means the name is taken, so the next number is tried.
        if (errno == EEXIST)
            continue;
        // A file system without hard links: a copy, then.
        if (QFile::exists(kept))
            continue;
        if (!QFile::copy(target, kept))
            Fail("Cannot keep a copy of", target);
        // The copy gets the same private mode the target's copies get.
        SetFileMode(kept, PrivateModeOf(target));
        SyncPath(kept);
        return kept;
    }
}

void RemoveWorkPath(const QString &path)
{
    const QFileInfo info(path);
    // A link is removed itself, never what it points at.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

void RemoveLeftovers(const QString &programFolder)
{
    const QDir dir(programFolder);
    for (const char *name : {kBackupWorkFileName, kRestoreWorkFileName})
        RemoveWorkPath(dir.filePath(QLatin1String(name)));
    // This is the work file WriteManifest writes beside the backup's manifest before it renames it
    // into place.
    QFile::remove(dir.filePath(QLatin1String(kBackupFileName)) + QStringLiteral(".manifest.new"));
}
