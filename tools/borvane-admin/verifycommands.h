#pragma once
// borvane-admin's commands that prove a backup or an archive sound:
//
//   borvane-admin verify BACKUP [--verbose]
//       checks BACKUP against its manifest and restores it into a temporary
//       database (schema present, rows as counted); status 0 only when both hold
//   borvane-admin check FOLDER
//   borvane-admin --server HOST[/PORT]:DATABASE check
//       the engine's full validation of the archive: its errors, and the space
//       orphan pages hold; status 1 when it found errors
#include <QString>
#include <QStringList>

struct TArchiveChoice;

// args: what follows the command's name.
int RunVerify(const QStringList &args);
int RunCheckLocal(const QStringList &args);
int RunCheckOnServer(const TArchiveChoice &archive, const QStringList &args);
