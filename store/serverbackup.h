#pragma once
// Backup and restore of an archive on a Firebird server, through the
// server's own services: the files named here are paths on the server
// machine, read and written by the server process (as `gbak -se` does).
// The steps are those of the embedded archive (maintenance.h).
//
// The last good copy is never destroyed, as with the embedded database, but
// renaming files on the server is not ours to do, so:
// - a backup goes into the file it is given; give each run a new name (a
//   date in it) and keep the previous ones until the new one is known good.
//   Where this machine can read the file too (the tool runs on the server),
//   a manifest is written beside it and the file made private to its owner;
// - a restore checks the backup against its manifest when there is one,
//   always makes a new database file (the service refuses one that exists),
//   raises unless gbak went through to its end, and drops the new database
//   again unless it is a Borvane archive with the manifest's rows. Putting it
//   in use is the administrator's single step on the server: the alias the
//   desks open is pointed at the new file in the server's databases.conf,
//   which the server reads again for every new attachment (docs/server.md).
#include <QString>

#include "platform/db/archive.h"
#include "store/maintenance.h"

// Backs the archive up into backupFile on the server, while it is in use.
// Raises EDatabaseError with the engine's message, or when the service
// stopped before its end.
TBackupResult BackupArchiveOnServer(const TArchiveChoice &archive, const QString &backupFile,
                                    const TServiceReport &report);

// Restores backupFile into the new database newDatabase (path or alias on
// the server) with the backup's own page size and 3000 page buffers. Raises
// EDatabaseError with the engine's message (a file that exists already, a
// damaged, changed or cut-short backup, a backup of another database); the
// database in use is never touched.
TRestoreResult RestoreArchiveOnServer(const TArchiveChoice &archive, const QString &backupFile,
                                      const QString &newDatabase, const TServiceReport &report);
