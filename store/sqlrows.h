#pragma once
// Statements with parameters on a store's own connection, for the page text
// code of this folder (the data module's datasets hold no parameters of
// their own for these): every row of a select, or one statement run and
// committed. Connects first when needed.
#include "platform/db/connectionimpl.h"

#include <QString>
#include <QVariant>

#include <vector>

inline fb::Connection &StoreConnection(TIBDatabase &db)
{
    db.Connect();
    return db.impl()->conn;
}

inline std::vector<fb::Values> SelectRows(TIBDatabase &db, const QString &sql,
                                          const std::vector<QVariant> &params = {})
{
    std::vector<fb::Column> cols;
    std::vector<fb::Values> rows;
    StoreConnection(db).Select(sql, params, &cols, &rows);
    return rows;
}

// Whether the store has the table (name in capitals, as the engine keeps it).
inline bool HasTable(TIBDatabase &db, const char *name)
{
    return !SelectRows(db, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                       {QString::fromLatin1(name)})
                .empty();
}
