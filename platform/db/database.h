#pragma once
// Borvane's database layer on Firebird 3's own interface (libfbclient), all of
// it: the connection, fields, datasets, data sources, queries and stored
// procedures. Every post, delete and procedure call is committed as it
// happens, so callers never handle transactions.
//
//   TIBDatabase db;
//   db.Path = "/srv/borvane/TAMBRA.GDB";
//   TIBQuery q(&db);
//   q.SelectSQL = "SELECT * FROM GROUPFILE ORDER BY DESCRIPT";
//   q.Open();
//   for (q.First(); !q.Eof(); q.Next()) qDebug() << q.FieldByName("DESCRIPT")->AsString();
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/storedproc.h"
