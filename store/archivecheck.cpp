/*
 * Tells whether a database holds the filing store, and counts its rows. MissingSchemaOf compares
 * the user tables and columns in the system catalog with kColumns. CountStoreRows counts each
 * table that FilingStoreTables names. CheckRestoredArchive runs both and compares the counts with
 * a backup manifest through RowMismatchOf. PointLike lets a second TIBDatabase reach another file
 * with the same server and log-in.
 */
#include "store/archivecheck.h"

#include <QSet>

#include "platform/db/database.h"

namespace {

// What the program reads and writes; a database without any of these is
// not an archive it can open.
const std::pair<const char *, QStringList> kColumns[] = {
    {"GROUPFILE", {QStringLiteral("GROUPID"), QStringLiteral("DESCRIPT")}},
    {"DOCUMENT",
     {QStringLiteral("DOCNO"), QStringLiteral("GROUPID"), QStringLiteral("DESCRIPT"), QStringLiteral("ONDATE"),
      QStringLiteral("DOCDATE"), QStringLiteral("PASSWD"), QStringLiteral("ISPASSWD"), QStringLiteral("COUNTPAGE")}},
    {"IMAGEFILE", {QStringLiteral("DOCNO"), QStringLiteral("PAGENO"), QStringLiteral("IMAGES")}},
    {"OTHERFILE",
     {QStringLiteral("ITEMNO"), QStringLiteral("DOCNO"), QStringLiteral("FILENAME"), QStringLiteral("FILETYPE"),
      QStringLiteral("FILEDATA")}},
};

} // namespace

void PointLike(TIBDatabase &db, const TIBDatabase &like, const QString &path)
{
    // Only the path, server, user name and password are copied; db's other settings stay as they
    // were.
    db.Path = path;
    db.Server = like.Server;
    db.UserName = like.UserName;
    db.Password = like.Password;
}

QStringList MissingSchemaOf(TIBDatabase &db)
{
    TIBQuery q(&db);
    // A system flag of 0 or null keeps only user tables. TRIM strips the padding the catalog
    // stores names with, so they compare equal to the names in kColumns.
    q.SelectSQL = QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) AS T, TRIM(RDB$FIELD_NAME) AS C "
                                 "FROM RDB$RELATION_FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    q.Open();
    QSet<QString> tables, columns;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString t = q.Fields()[0]->AsString(), c = q.Fields()[1]->AsString();
        tables.insert(t);
        // Columns are keyed "TABLE.COLUMN", so a column name shared by two tables stays apart.
        columns.insert(t + QLatin1Char('.') + c);
    }
    q.Close();
    QStringList missing;
    for (const auto &[table, cols] : kColumns) {
        const QString t = QString::fromLatin1(table);
        // A missing table is reported once, as "GROUPFILE", rather than once for each of its
        // columns.
        if (!tables.contains(t)) {
            missing << t;
            continue;
        }
        for (const QString &c : cols)
            if (!columns.contains(t + QLatin1Char('.') + c))
                missing << t + QLatin1Char('.') + c;
    }
    return missing;
}

TRowCounts CountStoreRows(TIBDatabase &db)
{
    TRowCounts rows;
    for (const QString &table : FilingStoreTables()) {
        TIBQuery q(&db);
        // The table name comes only from the fixed FilingStoreTables list, so only those names are
        // spliced into the SQL.
        q.SelectSQL = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
        q.Open();
        rows[table] = q.Fields()[0]->AsInteger();
        q.Close();
    }
    return rows;
}

TRowCounts CheckRestoredArchive(TIBDatabase &db, const TBackupManifest *manifest)
{
    // The schema is checked first, so a missing table gives this message rather than an engine
    // error from COUNT.
    const QStringList missing = MissingSchemaOf(db);
    if (!missing.isEmpty())
        throw EDatabaseError("The backup is not of a Borvane archive: it lacks " + missing.join(QStringLiteral(", ")).toStdString());
    TRowCounts rows = CountStoreRows(db);
    // Without a manifest only the schema is checked, but the counts are still returned.
    if (manifest) {
        const QString diff = RowMismatchOf(*manifest, rows);
        if (!diff.isEmpty())
            throw EDatabaseError("The restored archive does not hold what was backed up: " + diff.toStdString());
    }
    return rows;
}
