#pragma once
// Is a database a Borvane archive, and how many rows does it hold: asked of
// a freshly restored database before it may take the archive's place.
#include <QStringList>

#include "store/backupmanifest.h"

class TIBDatabase;

// Points db at path on the server and with the log-in of like.
void PointLike(TIBDatabase &db, const TIBDatabase &like, const QString &path);

// The tables and columns of the filing store that db lacks ("DOCUMENT.ONDATE",
// "GROUPFILE"); empty when it has them all. Connects db.
QStringList MissingSchemaOf(TIBDatabase &db);

// The rows of each table of the filing store. Connects db.
TRowCounts CountStoreRows(TIBDatabase &db);

// Raises EDatabaseError unless db has the filing store's tables and columns
// and, when a manifest is given, exactly its rows. Returns the rows counted.
TRowCounts CheckRestoredArchive(TIBDatabase &db, const TBackupManifest *manifest);
