// Search speed at archive scale: PAGES pages of made-up Thai office text
// (no OCR: the text rows are stored through the store's own calls, as the
// reader stores them), then ten different two-word Thai queries, timed on the
// embedded engine and through a Firebird server; and the time to store one
// page's text and index rows with forced writes on, as an archive runs.
//
//   bench_search FOLDER [PAGES [SERVER PASSWORD]]
//
// FOLDER/TAMBRA.GDB is made when missing and measured as it is otherwise (the
// same seed makes the same pages, so the same queries). SERVER is the
// "127.0.0.1/PORT" of a running Firebird server (bench/server.sh) that may
// open the file by its path with SYSDBA and PASSWORD.
#include "bench/ocr/thaitext.h"
#include "bench/search/fillarchive.h"
#include "platform/db/database.h"
#include "store/addpages.h"
#include "store/pagereader.h"
#include "store/pagetext.h"
#include "store/sqlrows.h"
#include "store/textsearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The best pages a list shows first (the search window's page of results).
constexpr int kShown = 200;

// Each query timed once after one warm-up query not among them: every hit
// with its snippet (limit 0, what `borvane-admin search` prints), or the best
// limit pages and how many there are; with pagesLeft also the count of pages
// still to read, which the search window shows beside its results. counts
// gets how many pages each found.
std::vector<double> TimeQueries(TIBDatabase &db, const std::vector<QString> &queries, std::vector<size_t> *counts,
                                int limit = 0, bool pagesLeft = false)
{
    SearchPageText(db, QString::fromUtf8("สำนักงาน ประชุม"), TMatchMode::Loose, limit);
    std::vector<double> ms;
    for (const QString &q : queries) {
        QElapsedTimer t;
        t.start();
        int total = 0;
        SearchPageText(db, q, TMatchMode::Loose, limit, &total);
        if (pagesLeft)
            TPageReader::PagesLeft(db);
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (counts)
            counts->push_back(size_t(total));
    }
    return ms;
}

void Print(const char *what, const std::vector<double> &ms, const std::vector<size_t> *counts = nullptr)
{
    std::printf("%s: median %.1f ms over %zu queries (", what, Median(ms), ms.size());
    for (double m : ms)
        std::printf(" %.0f", m);
    std::printf(" ms)");
    if (counts) {
        std::printf("; pages found:");
        for (size_t n : *counts)
            std::printf(" %zu", n);
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search FOLDER [PAGES [SERVER PASSWORD]]\n");
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath() + QStringLiteral("/TAMBRA.GDB");
    const int pages = argc > 2 ? std::atoi(argv[2]) : 100000;
    std::mt19937 random(25);
    std::vector<QString> queries; // a person named on a stored page: first name and surname
    if (QFileInfo::exists(path)) {
        // An archive this made before is measured again without filling: the
        // same seed makes the same pages, so the queries are found again.
        for (int stored = 0; stored < pages; ++stored) {
            TMadeUpPage page = MakeThaiPage(random);
            NoteQuery(stored, pages, page, queries);
        }
        std::printf("archive of %d pages made before: %s\n", pages, qPrintable(path));
    } else {
        FillArchive(path, pages, random, queries);
    }
    for (size_t i = 0; i < queries.size(); ++i)
        std::printf("  query %zu: %s\n", i + 1, qPrintable(queries[i]));
    TIBDatabase db;
    db.Path = path;
    if (!HasPageTextTables(db)) {
        // An archive made before the page text tables it lacks: upgraded as
        // a user's archive is, which keeps the loose form of every page.
        QElapsedTimer t;
        t.start();
        UpgradePageTextTables(db);
        std::printf("upgraded in %.1f s\n", t.elapsed() / 1000.0);
    }
    std::vector<size_t> counts;
    Print("embedded, every hit", TimeQueries(db, queries, &counts), &counts);
    Print("embedded, best 200 and the count", TimeQueries(db, queries, nullptr, kShown));
    // What the search window waits for once typing pauses: its worker's
    // search for the best pages, and the count of pages still to read.
    Print("search window's answer (best 200, count, pages left to read)", TimeQueries(db, queries, nullptr, kShown, true));

    // Storing more pages' text and index rows one at a time, forced writes on
    // as an archive runs: twice as many pages as gather before their keys are
    // moved into the key index, so two stores in this run also move 500
    // pages' keys; the mean over all of them is what a page costs. Also a
    // transaction that writes one row, the floor this disk sets for any
    // write, and the database pages the engine writes for a store (with
    // forced writes each is one synchronous write). Then as many pages again
    // as may wait at most, and the queries again with them waiting. The
    // measured pages are taken out at the end, so a kept archive stays as it
    // was made.
    std::vector<double> store, moving, empty, written, movingWritten;
    auto pagesWritten = [&db] {
        return SelectRows(db, QStringLiteral("SELECT S.MON$PAGE_WRITES FROM MON$IO_STATS S JOIN MON$ATTACHMENTS A "
                                             "ON A.MON$STAT_ID = S.MON$STAT_ID "
                                             "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
            .front()[0]
            .toDouble();
    };
    auto waiting = [&db] { return SelectRows(db, QStringLiteral("SELECT COUNT(*) FROM PAGETERMNEW")).front()[0].toInt(); };
    std::printf("pages waiting before the stores: %d\n", waiting());
    int doc = FindOrCreateFolder(db, QStringLiteral("ตู้ วัด"), QStringLiteral("แฟ้ม วัด"));
    double all = 0;
    const int measured = 2 * kMergeNewKeysAt;
    for (int i = 0; i < measured + kMergeNewKeysAt - 1; ++i) {
        TMadeUpPage page = MakeThaiPage(random);
        int pageNo = AddPageImage(db, doc, QByteArray("BM"));
        if (i >= measured) {
            StorePageText(db, doc, pageNo, QStringLiteral("bench"), QString(), ReadResult(page));
            continue;
        }
        const int before = waiting();
        double pagesBefore = pagesWritten();
        QElapsedTimer t;
        t.start();
        StorePageText(db, doc, pageNo, QStringLiteral("bench"), QString(), ReadResult(page));
        const double ms = t.nsecsElapsed() / 1e6;
        all += ms;
        if (waiting() <= before) {
            moving.push_back(ms);
            movingWritten.push_back(pagesWritten() - pagesBefore);
            continue;
        }
        store.push_back(ms);
        written.push_back(pagesWritten() - pagesBefore);
        t.restart();
        db.ExecuteImmediate(QStringLiteral("UPDATE PAGETEXT SET STALE = STALE WHERE PAGEID = 1"));
        empty.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("store one page's text and index rows (forced writes), %d pages one at a time: mean %.1f ms a page "
                "with the moves of the waiting keys; a store alone: median %.1f ms, max %.1f ms, median %.0f "
                "database pages written; the %zu stores that also moved the keys of %d pages:",
                measured, all / measured, Median(store), *std::max_element(store.begin(), store.end()),
                Median(written), moving.size(), kMergeNewKeysAt);
    for (size_t i = 0; i < moving.size(); ++i)
        std::printf(" %.0f ms (%.0f database pages written)", moving[i], movingWritten[i]);
    std::printf("; a transaction writing one row: median %.1f ms\n", Median(empty));
    std::printf("pages waiting now: %d\n", waiting());
    Print("embedded, every hit, pages waiting", TimeQueries(db, queries, nullptr));
    Print("embedded, best 200 and the count, pages waiting", TimeQueries(db, queries, nullptr, kShown));
    db.Disconnect();

    auto takeOut = [doc](TIBDatabase &d) {
        d.ExecuteImmediate(QStringLiteral("DELETE FROM IMAGEFILE WHERE DOCNO = %1").arg(doc));
        d.ExecuteImmediate(QStringLiteral("DELETE FROM DOCUMENT WHERE DOCNO = %1").arg(doc));
        d.Disconnect();
    };
    if (argc < 5) {
        std::printf("server: not measured (no server given)\n");
        takeOut(db);
        return 0;
    }
    // The server (bench/server.sh) opens the same file by its path.
    TIBDatabase remote;
    remote.Server = QString::fromLocal8Bit(argv[3]);
    remote.Path = path;
    remote.Password = QString::fromLocal8Bit(argv[4]);
    Print("server, every hit, pages waiting", TimeQueries(remote, queries, nullptr));
    Print("server, best 200 and the count, pages waiting", TimeQueries(remote, queries, nullptr, kShown));
    takeOut(remote);
    return 0;
}
