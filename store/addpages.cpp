#include "store/addpages.h"

#include "store/sqlrows.h"

#include <QDateTime>

namespace {

fb::Values FirstRow(TIBDatabase &db, const QString &sql, const std::vector<QVariant> &params)
{
    std::vector<fb::Values> rows = SelectRows(db, sql, params);
    return rows.empty() ? fb::Values() : rows.front();
}

} // namespace

int FindOrCreateFolder(TIBDatabase &db, const QString &cabinet, const QString &folder)
{
    db.Connect();
    fb::Values g = FirstRow(db, QStringLiteral("SELECT GROUPID FROM GROUPFILE WHERE DESCRIPT = ?"), {cabinet});
    int groupId;
    if (g.empty()) {
        groupId = int(db.GenId(QStringLiteral("GEN_GROUPID")));
        db.impl()->conn.Execute(QStringLiteral("INSERT INTO GROUPFILE (GROUPID, DESCRIPT) VALUES (?, ?)"),
                                {groupId, cabinet});
    } else {
        groupId = g[0].toInt();
    }
    fb::Values d = FirstRow(db, QStringLiteral("SELECT DOCNO FROM DOCUMENT WHERE GROUPID = ? AND DESCRIPT = ?"),
                            {groupId, folder});
    if (!d.empty())
        return d[0].toInt();
    int docNo = int(db.GenId(QStringLiteral("GEN_DOCNO")));
    QDateTime today(QDate::currentDate(), QTime(0, 0));
    // The defaults of a folder made in the main window: a folder of page images.
    db.impl()->conn.Execute(QStringLiteral("INSERT INTO DOCUMENT (DOCNO, GROUPID, DESCRIPT, ONDATE, DOCDATE, PASSWD, "
                                           "ISPASSWD, COUNTPAGE) VALUES (?, ?, ?, ?, ?, '470', 'N', 0)"),
                            {docNo, groupId, folder, today, today});
    return docNo;
}

int AddPageImage(TIBDatabase &db, int docNo, const QByteArray &bmpBytes)
{
    db.Connect();
    int pageNo = int(db.GenId(QStringLiteral("GEN_PAGENO")));
    db.impl()->conn.Execute(QStringLiteral("INSERT INTO IMAGEFILE (DOCNO, PAGENO, IMAGES) VALUES (?, ?, ?)"),
                            {docNo, pageNo, bmpBytes}, {false, false, true});
    return pageNo;
}
