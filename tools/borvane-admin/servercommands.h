#pragma once
// borvane-admin's commands for an archive on a Firebird server.
#include <QString>
#include <QStringList>

// Runs `create`, `backup FILE`, `restore FILE NEWDATABASE` or `empty` on the
// archive HOST[/PORT]:DATABASE, logging in as ISC_USER (SYSDBA when unset)
// with ISC_PASSWORD. Returns the process status; raises on the engine's errors.
int RunServerCommand(const QString &server, const QStringList &args);
