/*
 * Files page images into a cabinet's folder. FindOrCreateFolder looks up the GROUPFILE row for the
 * cabinet, then the DOCUMENT row for the folder within it, and inserts whichever is missing with
 * numbers from the GEN_GROUPID and GEN_DOCNO generators. AddPageImages then adds IMAGEFILE rows
 * under that DOCNO, with page numbers taken as one block from GEN_PAGENO. Each public function
 * connects the database before it queries.
 */
#include "store/addpages.h"

#include "store/sqlrows.h"

#include <QDateTime>

namespace {

// Only the first row is kept. An empty Values means the query found nothing, and callers test it
// with empty().
fb::Values FirstRow(TIBDatabase &db, const QString &sql, const std::vector<QVariant> &params)
{
    std::vector<fb::Values> rows = SelectRows(db, sql, params);
    return rows.empty() ? fb::Values() : rows.front();
}

} // namespace

int FindOrCreateFolder(TIBDatabase &db, const QString &cabinet, const QString &folder)
{
    db.Connect();
    // The cabinet is matched on its exact DESCRIPT. When several rows match, the first one
    // returned is used.
    fb::Values g = FirstRow(db, QStringLiteral("SELECT GROUPID FROM GROUPFILE WHERE DESCRIPT = ?"), {cabinet});
    int groupId;
    if (g.empty()) {
        groupId = int(db.GenId(QStringLiteral("GEN_GROUPID")));
        db.impl()->conn.Execute(QStringLiteral("INSERT INTO GROUPFILE (GROUPID, DESCRIPT) VALUES (?, ?)"),
                                {groupId, cabinet});
    } else {
        groupId = g[0].toInt();
    }
    // The folder is looked up only inside this cabinet, so the same folder name in two cabinets
    // gives two DOCNOs.
    fb::Values d = FirstRow(db, QStringLiteral("SELECT DOCNO FROM DOCUMENT WHERE GROUPID = ? AND DESCRIPT = ?"),
                            {groupId, folder});
    if (!d.empty())
        return d[0].toInt();
    int docNo = int(db.GenId(QStringLiteral("GEN_DOCNO")));
    // ONDATE and DOCDATE both get today at midnight.
    QDateTime today(QDate::currentDate(), QTime(0, 0));
    // The defaults of a folder made in the main window: a folder of page images.
    db.impl()->conn.Execute(QStringLiteral("INSERT INTO DOCUMENT (DOCNO, GROUPID, DESCRIPT, ONDATE, DOCDATE, PASSWD, "
                                           "ISPASSWD, COUNTPAGE) VALUES (?, ?, ?, ?, ?, '470', 'N', 0)"),
                            {docNo, groupId, folder, today, today});
    return docNo;
}

int AddPageImage(TIBDatabase &db, int docNo, const QByteArray &bmpBytes)
{
    // One element is always passed, so front() has a value to return.
    return AddPageImages(db, docNo, {bmpBytes}).front();
}

std::vector<int> AddPageImages(TIBDatabase &db, int docNo, const std::vector<QByteArray> &bmpBytes)
{
    std::vector<int> pageNos;
    // An empty list returns at once, without connecting and without stepping the generator.
    if (bmpBytes.empty())
        return pageNos;
    db.Connect();
    // One generator step for them all: the last number of the block comes back.
    int last = int(db.GenId(QStringLiteral("GEN_PAGENO"), int(bmpBytes.size())));
    std::vector<fb::Connection::Statement> inserts;
    for (size_t i = 0; i < bmpBytes.size(); ++i) {
        // Example: three pages and a generator result of 12 give PAGENOs 10, 11 and 12, in the
        // order of bmpBytes.
        pageNos.push_back(last - int(bmpBytes.size() - 1 - i));
        inserts.push_back({QStringLiteral("INSERT INTO IMAGEFILE (DOCNO, PAGENO, IMAGES) VALUES (?, ?, ?)"),
                           {docNo, pageNos.back(), bmpBytes[i]},
                           {false, false, true}});
    }
    db.impl()->conn.ExecuteEach(inserts);
    return pageNos;
}
