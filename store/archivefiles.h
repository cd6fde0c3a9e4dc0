#pragma once
// The files of an archive on disk: who may read them, how a finished copy
// takes an old one's place, what a run that was cut off leaves behind.
//
// Every copy of an archive (backup, manifest, a database being restored) is
// as private as the database file itself: its owner's and group's bits,
// never anyone else's, whatever the umask of the process says.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <sys/types.h>

// The permission bits copies of databaseFile get: its owner and group bits
// (owner read and write at least); 0600 when it does not exist.
mode_t PrivateModeOf(const QString &databaseFile);

// Makes an empty file (or empties one) with exactly these permission bits.
// Raises EDatabaseError.
void CreatePrivateFile(const QString &path, mode_t mode);
// Writes bytes into a new private file and flushes it to disk.
void WritePrivateFile(const QString &path, const QByteArray &bytes, mode_t mode);
// Sets the permission bits of an existing file. Raises EDatabaseError.
void SetFileMode(const QString &path, mode_t mode);

// Flushes a finished file (or a folder's entries) to disk.
void SyncPath(const QString &path);

// Puts a finished work file in place of target in one step: a reader sees
// either the old file or the new one, never a half-written one. Raises
// EDatabaseError (the work file is removed then).
void ReplaceFile(const QString &work, const QString &target);

// Keeps target under a dated name beside it ("TAMBRA.GDB" becomes
// "TAMBRA-before-restore-2026-12-13-113000.GDB") while target itself stays
// where it is, so a following ReplaceFile never leaves the name empty.
// Returns the kept file's path. Raises EDatabaseError.
QString KeepBeside(const QString &target, const QDateTime &when);

// Removes a work file or folder (a link itself, not what it points at).
void RemoveWorkPath(const QString &path);

// Removes what a backup or restore killed in its middle left in
// programFolder (its work files); never touches a finished file.
void RemoveLeftovers(const QString &programFolder);
