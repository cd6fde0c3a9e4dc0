/*
 * Shared helpers for the backup and restore tests. They build seeded random bytes, read and write
 * whole files, and look up an inode or permission bits. They also dump every table and generator
 * of a store into rows, and run the admin tool to capture its result. ContentsOf opens its own
 * connection and hands it to Contents, so an archive can be compared with another using ==.
 */
#pragma once
// What the backup and restore tests share: files, the whole contents of an
// archive, runs of borvane-admin.
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/db/database.h"

// The same n and seed always give the same bytes, so a test can rebuild the content it expects.
// Each byte is drawn from bounded(256), so every value 0 to 255 can occur.
inline QByteArray RandomBytes(int n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (char &c : out)
        c = static_cast<char>(gen.bounded(256));
    return out;
}

inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file comes back empty, just like an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed ASSERT here returns only from this helper, not from the calling test. A caller that
    // must stop has to check HasFatalFailure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline ino_t InodeOf(const QString &path)
{
    struct stat st {};
    // A path that stat cannot reach gives 0.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

inline mode_t ModeOf(const QString &path)
{
    struct stat st {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits, so a regular file made 0640 reads as 0640. A failed stat gives 0.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Everything the store holds, blobs byte for byte, and where its generators stand.
inline QList<QVariantList> Contents(TIBDatabase &db)
{
    // Every table query orders by its key, so two dumps of the same data line up row for row.
    // GEN_ID with step 0 reads each generator without moving it, from the one row of RDB$DATABASE.
    const char *queries[] = {
        "SELECT GROUPID, DESCRIPT FROM GROUPFILE ORDER BY GROUPID",
        "SELECT DOCNO, GROUPID, DESCRIPT, ONDATE, DOCDATE, PASSWD, ISPASSWD, COUNTPAGE FROM DOCUMENT ORDER BY DOCNO",
        "SELECT DOCNO, PAGENO, IMAGES FROM IMAGEFILE ORDER BY PAGENO",
        "SELECT ITEMNO, DOCNO, FILENAME, FILETYPE, FILEDATA FROM OTHERFILE ORDER BY ITEMNO",
        "SELECT GEN_ID(GEN_GROUPID, 0), GEN_ID(GEN_DOCNO, 0), GEN_ID(GEN_PAGENO, 0), GEN_ID(GEN_OTHERFILE, 0) "
        "FROM RDB$DATABASE",
    };
    QList<QVariantList> out;
    for (const char *sql : queries) {
        TIBQuery q(&db);
        q.SelectSQL = QString::fromUtf8(sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            QVariantList row{QString::fromUtf8(sql).section(QLatin1Char(' '), 3, 3)};
            for (TField *f : q.Fields())
                row << f->Value();
            out << row;
        }
        q.Close();
    }
    return out;
}

// The contents of the archive at path, read with a connection of its own.
inline QList<QVariantList> ContentsOf(const QString &path)
{
    TIBDatabase db;
    db.Path = path;
    QList<QVariantList> c = Contents(db);
    db.Disconnect();
    return c;
}

// status is the exit code, or -1 when the process did not exit normally.
struct AdminRun {
    int status;
    QString out, err;
};

inline AdminRun Admin(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(BORVANE_BIN_DIR "/borvane-admin"), args);
    // The tool gets up to 120000 ms (two minutes). Running out of time is a non-fatal failure, and
    // whatever output was gathered is still returned.
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
