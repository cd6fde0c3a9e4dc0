#pragma once
// borvane-admin's commands for an archive on a Firebird server.
#include <QString>
#include <QStringList>

#include "platform/db/archive.h"

class TIBDatabase;

// Runs `create`, `backup FILE`, `restore FILE NEWDATABASE` or `empty` on the
// archive HOST[/PORT]:DATABASE, logging in as ISC_USER (SYSDBA when unset)
// with ISC_PASSWORD. Returns the process status; raises on the engine's errors.
int RunServerCommand(const QString &server, const QStringList &args);

// The server archive HOST[/PORT]:DATABASE with the log-in of ISC_USER (SYSDBA
// when unset) and ISC_PASSWORD, as every borvane-admin command on a server
// logs in. False, with the reason on standard error, when no password is set.
bool ServerLogIn(const QString &server, TArchiveChoice &archive);

// ServerLogIn, then db pointed at that archive.
bool PointAtServer(const QString &server, TIBDatabase &db);
