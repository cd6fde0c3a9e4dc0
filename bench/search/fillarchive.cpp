#include "bench/search/fillarchive.h"

#include "platform/db/database.h"
#include "store/addpages.h"
#include "store/createstore.h"
#include "store/pagetext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

void Gfix(const QString &path, const char *mode)
{
    QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QString::fromLatin1(mode),
                                               QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
}

} // namespace

TOcrResult ReadResult(const TMadeUpPage &page)
{
    return {page.Lines.join(QLatin1Char('\n')), {}, QStringLiteral("bench"), QStringLiteral("tha+eng")};
}

void NoteQuery(int stored, int pages, const TMadeUpPage &page, std::vector<QString> &queries)
{
    if (stored % std::max(1, pages / 10) == 7)
        queries.push_back(page.People.value(0, page.ContentWords.value(0)));
}

// Fills a new archive at path with pages of made-up text, through the
// store's own calls: AddPageImages for the page rows and StorePageTexts for
// the text, words and index rows, a thousand pages a transaction. Filling is
// not the figure, so forced writes are off while it runs. The key index of
// PAGETERM grows row by row as on a reading desk: built at once at the end
// (ALTER INDEX ... ACTIVE) its leaves would be packed full, and every page
// stored afterwards would split a leaf for each of its keys, which no
// archive in use does (at 20,000 pages: 352 database pages written a stored
// page instead of 254, 68 ms instead of 41). Made under a temporary name and
// renamed when complete, so an interrupted fill is never measured.
void FillArchive(const QString &path, int pages, std::mt19937 &random, std::vector<QString> &queries)
{
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    TIBDatabase db;
    db.Path = part;
    CreateFilingStore(db);
    db.Disconnect();
    Gfix(part, "async");
    QElapsedTimer t;
    t.start();
    constexpr int kFolderPages = 100, kBatch = 1000;
    std::vector<TReadPage> batch;
    for (int stored = 0; stored < pages;) {
        int doc = FindOrCreateFolder(db, QStringLiteral("ตู้ %1").arg(stored / 10000 + 1),
                                     QStringLiteral("แฟ้ม %1").arg(stored / kFolderPages + 1));
        int n = std::min(kFolderPages, pages - stored);
        std::vector<int> pageNos = AddPageImages(db, doc, std::vector<QByteArray>(size_t(n), QByteArray("BM")));
        for (int i = 0; i < n; ++i, ++stored) {
            TMadeUpPage page = MakeThaiPage(random);
            NoteQuery(stored, pages, page, queries);
            batch.push_back({doc, pageNos[size_t(i)], QString(), ReadResult(page)});
        }
        if (int(batch.size()) >= kBatch || stored == pages) {
            StorePageTexts(db, QStringLiteral("bench"), batch);
            batch.clear();
        }
        if (stored % 10000 == 0 || stored == pages) {
            std::printf("  filled %d pages in %.0f s\n", stored, t.elapsed() / 1000.0);
            std::fflush(stdout);
        }
    }
    db.ExecuteImmediate(QStringLiteral("SET STATISTICS INDEX IX_PAGETERM_TERM"));
    db.Disconnect();
    Gfix(part, "sync");
    std::printf("filled %d pages in %.0f s\n", pages, t.elapsed() / 1000.0);
    if (!QFile::rename(part, path))
        throw std::runtime_error("cannot rename the filled archive");
}

