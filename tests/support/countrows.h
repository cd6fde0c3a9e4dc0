#pragma once
// The first column of the first row a query gives, as a whole number:
// SELECT COUNT(*) ... in the tests that look into the database itself.
#include <QString>

#include "platform/db/database.h"

inline int CountRows(TIBDatabase &db, const QString &sql)
{
    TIBQuery q(&db);
    q.SelectSQL = sql;
    q.Open();
    int n = static_cast<int>(q.Fields().front()->AsInteger());
    q.Close();
    return n;
}
