/*
 * Finds a stored folder and writes its page images into one PDF. FindStoredFolder turns the
 * cabinet name into a GROUPID, then finds the folder's DOCUMENT row, which StoredFolderOf copies
 * into a TStoredFolder. ExportFolderPdf walks the folder's IMAGEFILE rows in PAGENO order: it
 * decodes each blob, gets the page's words, and codes the image on another thread while the next
 * row is read. Pages join the TPdfDocument in order, and it is saved with the folder's name and
 * date. Each lookup runs on its own short-lived TReadQuery.
 */
#include "pdf/folderexport.h"
#include "formats/bitmapgraphic.h"
#include "image/stream.h"
#include "pdf/pdfdocument.h"
#include "pdf/pdferror.h"
#include "platform/db/database.h"
#include "store/pagetext.h"

#include <QProcessEnvironment>

#include <future>
#include <memory>

#include <pwd.h>
#include <unistd.h>

namespace {

// A query of its own beside whatever datasets the connection already has.
struct TReadQuery {
    TReadQuery(TIBDatabase &db, const QString &sql) : query(&db)
    {
        query.Name = QStringLiteral("PdfExportQuery");
        query.SelectSQL = sql;
    }
    TIBQuery query;
};

} // namespace

TStoredFolder FindStoredFolder(TIBDatabase &db, const QString &cabinet, const QString &folder)
{
    TReadQuery cabinets(db, QStringLiteral("SELECT GROUPID FROM GROUPFILE WHERE DESCRIPT = :NAME"));
    cabinets.query.SetParam(QStringLiteral("NAME"), cabinet);
    cabinets.query.Open();
    if (cabinets.query.IsEmpty())
        throw EPdfError("No cabinet is named " + cabinet.toStdString());
    // Only the first GROUPID row is used when cabinets share a name; among folders sharing a name,
    // the row current after Open, the lowest DOCNO, is returned.
    TReadQuery folders(db, QStringLiteral("SELECT DOCNO, DESCRIPT, ONDATE, ISPASSWD, PASSWD FROM DOCUMENT"
                                          " WHERE GROUPID = :GROUPID AND DESCRIPT = :NAME ORDER BY DOCNO"));
    folders.query.SetParam(QStringLiteral("GROUPID"), cabinets.query.FieldByName(QStringLiteral("GROUPID"))->Value());
    folders.query.SetParam(QStringLiteral("NAME"), folder);
    folders.query.Open();
    if (folders.query.IsEmpty())
        throw EPdfError("No folder is named " + folder.toStdString() + " in the cabinet " + cabinet.toStdString());
    return StoredFolderOf(folders.query);
}

TStoredFolder StoredFolderOf(TDataSet &row)
{
    TStoredFolder folder;
    folder.DocNo = row.FieldByName(QStringLiteral("DOCNO"))->AsInteger();
    folder.Name = row.FieldByName(QStringLiteral("DESCRIPT"))->AsString();
    folder.OnDate = row.FieldByName(QStringLiteral("ONDATE"))->Value().toDateTime();
    // Only exactly "Y" protects; any other value, lower case or empty included, leaves the folder
    // open.
    folder.Protected = row.FieldByName(QStringLiteral("ISPASSWD"))->AsString() == QLatin1String("Y");
    folder.Password = row.FieldByName(QStringLiteral("PASSWD"))->AsString();
    return folder;
}

std::vector<int64_t> StoredPageNumbers(TIBDatabase &db, int64_t docNo)
{
    TReadQuery pages(db, QStringLiteral("SELECT PAGENO FROM IMAGEFILE WHERE DOCNO = :DOCNO ORDER BY PAGENO"));
    pages.query.SetParam(QStringLiteral("DOCNO"), qlonglong(docNo));
    pages.query.Open();
    std::vector<int64_t> numbers;
    for (pages.query.First(); !pages.query.Eof(); pages.query.Next())
        numbers.push_back(pages.query.FieldByName(QStringLiteral("PAGENO"))->AsInteger());
    return numbers;
}

bool ExportFolderPdf(TIBDatabase &db, const TStoredFolder &folder, const QString &fileName, const TFolderExport &how)
{
    // One page's blob in memory at a time: a folder of colour pages would not
    // fit otherwise.
    TReadQuery pages(db, QStringLiteral("SELECT PAGENO, IMAGES FROM IMAGEFILE WHERE DOCNO = :DOCNO ORDER BY PAGENO"));
    pages.query.SetParam(QStringLiteral("DOCNO"), qlonglong(folder.DocNo));
    pages.query.Open();
    // The count serves both to reject an empty folder before any document is made and as the
    // progress total.
    const int total = pages.query.RecordCount();
    if (total == 0)
        throw EPdfError("The folder " + folder.Name.toStdString() + " has no pages");
    // Looked up once and read for whichever row is current as the query moves.
    TField *pageNo = pages.query.FieldByName(QStringLiteral("PAGENO"));
    TField *images = pages.query.FieldByName(QStringLiteral("IMAGES"));
    TPdfDocument doc(how.Image);
    // Each page is coded on a thread of its own while the next one is read
    // from the store; pages join the document in their order.
    struct Pending {
        std::future<TPdfImage> image;
        std::vector<TPdfWord> words;
    } pending;
    // get() waits for the previous page's coding and rethrows anything it threw; before the first
    // page the future is not valid, so nothing is added.
    auto addPending = [&] {
        if (pending.image.valid())
            doc.AddPage(pending.image.get(), pending.words);
    };
    int done = 0;
    for (pages.query.First(); !pages.query.Eof(); pages.query.Next(), ++done) {
        if (how.Progress && !how.Progress(done, total))
            return false;
        TMemoryStream stream(pages.query.BlobBytes(images->Index()));
        auto page = std::make_shared<TBitmapGraphic>();
        try {
            page->LoadFromStream(stream);
        } catch (const std::exception &e) {
            // The number given is the page's position in the folder, counted from 1, not its
            // PAGENO.
            throw EPdfError("Page " + std::to_string(done + 1) + " of " + folder.Name.toStdString()
                            + " cannot be read: " + e.what());
        }
        const int64_t number = pageNo->AsInteger();
        // Blob and word reads stay on this thread; only EncodePageImage runs elsewhere.
        std::vector<TPdfWord> words = how.Words ? how.Words(number) : StoredPageWords(db, folder.DocNo, number);
        // The previous page is added before this one's coding starts, so at most one page is being
        // coded while the next is read.
        addPending();
        // The lambda holds the page by shared_ptr and its own copy of the options, so both outlive
        // this loop pass; launch::async forces a separate thread.
        pending.image = std::async(std::launch::async,
                                   [page, options = how.Image] { return EncodePageImage(*page, options); });
        pending.words = std::move(words);
    }
    // The last page is still pending when the loop ends.
    addPending();
    // A cancel here still writes nothing, as Save has not run yet.
    if (how.Progress && !how.Progress(total, total))
        return false;
    TPdfInfo info;
    info.Title = folder.Name;
    info.Author = how.Author;
    info.Created = folder.OnDate;
    info.Modified = QDateTime::currentDateTime();
    doc.Save(fileName, info);
    return true;
}

std::vector<TPdfWord> StoredPageWords(TIBDatabase &db, int64_t docNo, int64_t pageNo)
{
    std::vector<TPdfWord> words;
    const std::optional<TPageText> text = ReadPageText(db, int(docNo), int(pageNo));
    // Stale words belong to an image since replaced, so they are dropped rather than misplaced.
    if (!text || text->Stale)
        return words;
    words.reserve(text->Words.size());
    for (const TOcrWord &w : text->Words)
        words.push_back({w.Text, w.Box});
    return words;
}

QString DefaultPdfAuthor()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // USER first, then LOGNAME, then the password entry of the real user id; empty when all three
    // give nothing.
    QString name = env.value(QStringLiteral("USER"), env.value(QStringLiteral("LOGNAME")));
    if (name.isEmpty())
        if (const passwd *user = getpwuid(getuid()))
            name = QString::fromLocal8Bit(user->pw_name);
    return name;
}
