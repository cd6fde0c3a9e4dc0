#pragma once
// Backup and restore of an archive on a Firebird server, through the
// server's own services: the files named here are paths on the server
// machine, read and written by the server process (as `gbak -se` does).
//
// The last good copy is never destroyed, as with the embedded database, but
// renaming files on the server is not ours to do, so:
// - a backup goes into the file it is given; give each run a new name (a
//   date in it) and keep the previous ones until the new one is known good;
// - a restore always makes a new database file (the service refuses one
//   that exists) and raises unless gbak went through to its end. Putting it
//   in use is the administrator's single step on the server: the alias the
//   desks open is pointed at the new file in the server's databases.conf,
//   which the server reads again for every new attachment (docs/server.md).
#include <QString>

#include <functional>

#include "platform/db/archive.h"

using TServiceLine = std::function<void(const QString &)>;

// Backs the archive up into backupFile on the server, while it is in use.
// Raises EDatabaseError with the engine's message, or when the service
// stopped before its end.
void BackupArchiveOnServer(const TArchiveChoice &archive, const QString &backupFile, const TServiceLine &line);

// Restores backupFile into the new database newDatabase (path or alias on
// the server), page size 4096 and 3000 page buffers. Raises EDatabaseError
// with the engine's message (a file that exists already, a damaged or
// cut-short backup); the database in use is never touched.
void RestoreArchiveOnServer(const TArchiveChoice &archive, const QString &backupFile, const QString &newDatabase,
                            const TServiceLine &line);
