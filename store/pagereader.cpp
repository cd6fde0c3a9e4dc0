#include "store/pagereader.h"

#include "image/dibgraphic.h"
#include "store/pagetext.h"
#include "store/sqlrows.h"

#include <QCoreApplication>
#include <QSysInfo>

QString DeskName()
{
    QString user = qEnvironmentVariable("USER", QStringLiteral("user"));
    return (QSysInfo::machineHostName() + QLatin1Char('/') + user + QLatin1Char('/')
            + QString::number(QCoreApplication::applicationPid()))
        .left(60);
}

TPageReader::TPageReader(TIBDatabase &db, TOcrEngine &engine, TPageDecoder decode, QString desk)
    : db_(db), engine_(engine), decode_(std::move(decode)), desk_(std::move(desk))
{
}

TPageReader::TOutcome TPageReader::ReadNext(const std::atomic<bool> *stop)
{
    db_.Connect();
    fb::Connection &conn = db_.impl()->conn;
    error_.clear();
    wordsRead_ = 0;
    fb::Values claim = conn.Execute(QStringLiteral("EXECUTE PROCEDURE PAGETEXT_CLAIM(?, ?)"), {desk_, LeaseSeconds});
    if (claim.size() < 2 || claim[0].isNull())
        return TOutcome::NoneLeft;
    docNo_ = claim[0].toInt();
    pageNo_ = claim[1].toInt();
    auto release = [&] {
        conn.Execute(QStringLiteral("EXECUTE PROCEDURE PAGETEXT_RELEASE(?, ?, ?)"), {docNo_, pageNo_, desk_});
    };
    try {
        auto rows = SelectRows(db_,
                         QStringLiteral("SELECT I.IMAGES, T.IMAGESUM, T.STALE FROM IMAGEFILE I LEFT JOIN PAGETEXT T "
                                        "ON T.DOCNO = I.DOCNO AND T.PAGENO = I.PAGENO "
                                        "WHERE I.DOCNO = ? AND I.PAGENO = ?"),
                         {docNo_, pageNo_});
        if (rows.empty())
            return TOutcome::Gone; // deleted since: its claim went with it
        QByteArray bytes = conn.ReadBlob(rows[0][0].toByteArray());
        QString sum = PageImageSum(bytes);
        if (rows[0][2].toInt() == 1 && rows[0][1].toString() == sum) {
            conn.Execute(QStringLiteral("EXECUTE PROCEDURE PAGETEXT_CONFIRM(?, ?, ?)"), {docNo_, pageNo_, desk_});
            return TOutcome::Unchanged;
        }
        std::unique_ptr<TDibGraphic> image = decode_(bytes);
        TOcrResult result = engine_.Read(*image, stop);
        wordsRead_ = int(result.Words.size());
        bool stored;
        try {
            stored = StorePageText(db_, docNo_, pageNo_, desk_, sum, result);
        } catch (const EDatabaseError &) {
            // A desk moving the waiting index keys of this very page makes the
            // store give way once the move is done ("cannot update erased
            // record"): what was just read is stored then, not read again
            // after the lease.
            stored = StorePageText(db_, docNo_, pageNo_, desk_, sum, result);
        }
        return stored ? TOutcome::Read : TOutcome::Gone;
    } catch (const EOcrCancelled &) {
        release();
        return TOutcome::Stopped;
    } catch (const std::exception &e) {
        // The claim is kept: the page is skipped until its lease runs out,
        // instead of failing again at once.
        error_ = QString::fromUtf8(e.what());
        return TOutcome::Failed;
    }
}

int TPageReader::PagesLeft(TIBDatabase &db)
{
    // Every page text belongs to one page image (its key and unique pair), so
    // the pages without current text are all pages less those with it: two
    // counts instead of a look-up of every page's text.
    auto rows = SelectRows(db,
                     QStringLiteral("SELECT (SELECT COUNT(*) FROM IMAGEFILE) - "
                                    "(SELECT COUNT(*) FROM PAGETEXT WHERE STALE = 0) FROM RDB$DATABASE"),
                     {});
    return rows.empty() ? 0 : rows[0][0].toInt();
}

void TPageReader::MarkAllForReading(TIBDatabase &db)
{
    db.Connect();
    db.impl()->conn.Execute(QStringLiteral("UPDATE PAGETEXT SET STALE = 2"), {});
}
