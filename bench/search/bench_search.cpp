// Search speed at archive scale: PAGES pages of made-up Thai office text
// (no OCR: the text rows are stored as the reader stores them), then ten
// different two-word Thai queries, timed on the embedded engine and through a
// Firebird server of the benchmark's own; and the time to store one page's
// text and index rows with forced writes on, as an archive runs.
//
//   bench_search FOLDER [PAGES]     FOLDER/TAMBRA.GDB is made when missing
//
// The archive is filled in stages (a tenth, three tenths, six tenths, all)
// and the embedded queries are timed after each, so the growth shows.
#include "bench/ocr/thaitext.h"
#include "platform/db/database.h"
#include "store/addpages.h"
#include "store/createstore.h"
#include "store/pagetext.h"
#include "store/textsearch.h"
#include "tests/server/firebirdserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Gfix(const QString &path, const char *mode)
{
    QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QString::fromLatin1(mode),
                                               QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
}

TOcrResult Result(const TMadeUpPage &page)
{
    return {page.Lines.join(QLatin1Char('\n')), {}, QStringLiteral("bench"), QStringLiteral("tha+eng")};
}

std::vector<double> TimeQueries(TIBDatabase &db, const std::vector<QString> &queries, std::vector<size_t> *counts)
{
    SearchPageText(db, QString::fromUtf8("สำนักงาน ประชุม")); // warm-up: a query not among the ten
    std::vector<double> ms;
    for (const QString &q : queries) {
        QElapsedTimer t;
        t.start();
        size_t n = SearchPageText(db, q).size();
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (counts)
            counts->push_back(n);
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search FOLDER [PAGES]\n");
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath() + QStringLiteral("/TAMBRA.GDB");
    const int pages = argc > 2 ? std::atoi(argv[2]) : 100000;
    std::mt19937 random(25);
    std::vector<QString> queries; // a person named on a stored page: first name and surname
    TIBDatabase db;
    db.Path = path;
    // An archive this made before is measured again without filling: the
    // same seed makes the same pages, so the queries are found again.
    const bool filled = QFileInfo::exists(path);
    if (!filled) {
        CreateFilingStore(db);
        db.Disconnect();
        Gfix(path, "async"); // filling is not the figure: no flush per page
    }
    QElapsedTimer fill;
    fill.start();
    int doc = 0, stored = 0;
    for (int stage : {pages / 10, 3 * pages / 10, 6 * pages / 10, pages}) {
        for (; stored < stage; ++stored) {
            if (filled) {
                TMadeUpPage page = MakeThaiPage(random);
                if (stored % (pages / 10) == 7)
                    queries.push_back(page.People.value(0, page.ContentWords.value(0)));
                continue;
            }
            if (stored % 100 == 0)
                doc = FindOrCreateFolder(db, QStringLiteral("ตู้ %1").arg(stored / 10000 + 1),
                                         QStringLiteral("แฟ้ม %1").arg(stored / 100 + 1));
            TMadeUpPage page = MakeThaiPage(random);
            if (stored % (pages / 10) == 7)
                queries.push_back(page.People.value(0, page.ContentWords.value(0)));
            int pageNo = AddPageImage(db, doc, QByteArray("BM"));
            StorePageText(db, doc, pageNo, QStringLiteral("bench"), QString(), Result(page));
        }
        if (filled && stored < pages)
            continue;
        std::vector<size_t> counts;
        double ms = Median(TimeQueries(db, queries, &counts));
        std::printf("%d pages (filled in %.0f s): embedded median %.1f ms over %zu two-word queries; pages found:",
                    stored, fill.elapsed() / 1000.0, ms, queries.size());
        for (size_t n : counts)
            std::printf(" %zu", n);
        std::printf("\n");
        std::fflush(stdout);
    }
    db.Disconnect();
    if (!filled)
        Gfix(path, "sync");
    for (size_t i = 0; i < queries.size(); ++i)
        std::printf("  query %zu: %s\n", i + 1, qPrintable(queries[i]));

    // Storing one more page's text and index rows, forced writes on as an
    // archive runs; and a transaction that writes one row, the floor this
    // disk sets for any write.
    std::vector<double> store, empty;
    doc = FindOrCreateFolder(db, QStringLiteral("ตู้ วัด"), QStringLiteral("แฟ้ม วัด"));
    for (int i = 0; i < 20; ++i) {
        TMadeUpPage page = MakeThaiPage(random);
        int pageNo = AddPageImage(db, doc, QByteArray("BM"));
        QElapsedTimer t;
        t.start();
        StorePageText(db, doc, pageNo, QStringLiteral("bench"), QString(), Result(page));
        store.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        db.ExecuteImmediate(QStringLiteral("UPDATE PAGETEXT SET STALE = STALE WHERE PAGEID = 1"));
        empty.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("store one page's text and index rows (forced writes): median %.1f ms, max %.1f ms (20 pages); "
                "a transaction writing one row: median %.1f ms\n",
                Median(store), *std::max_element(store.begin(), store.end()), Median(empty));
    std::vector<size_t> counts;
    std::printf("embedded (forced writes): median %.1f ms\n", Median(TimeQueries(db, queries, &counts)));
    db.Disconnect();

    QString why;
    if (!PrivateFirebirdServer::Available(&why)) {
        std::printf("server: not measured (%s)\n", qPrintable(why));
        return 0;
    }
    PrivateFirebirdServer server;
    server.SetAlias(QStringLiteral("bench"), path);
    TIBDatabase remote;
    remote.Server = server.ServerName();
    remote.Path = QStringLiteral("bench");
    remote.Password = server.Password();
    double served = Median(TimeQueries(remote, queries, nullptr));
    remote.Disconnect();
    std::printf("server: median %.1f ms over %zu two-word queries\n", served, queries.size());
    return 0;
}
