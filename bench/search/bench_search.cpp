// Search speed at archive scale: PAGES pages of made-up Thai office text
// (no OCR: the text rows are stored as the reader stores them), then ten
// different two-word Thai queries, timed on the embedded engine and through a
// Firebird server of the benchmark's own; and the time to store one page's
// text and index rows with forced writes on, as an archive runs.
//
//   bench_search FOLDER [PAGES]     FOLDER/TAMBRA.GDB is made when missing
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

struct Query {
    QString text;
};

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
    std::vector<TMadeUpPage> sample; // pages the queries are taken from
    {
        TIBDatabase db;
        db.Path = path;
        if (!QFileInfo::exists(path)) {
            CreateFilingStore(db);
            db.Disconnect();
            Gfix(path, "async"); // filling, not the figure: no flush per page
            QElapsedTimer fill;
            fill.start();
            int doc = 0;
            for (int i = 0; i < pages; ++i) {
                if (i % 100 == 0)
                    doc = FindOrCreateFolder(db, QStringLiteral("ตู้ %1").arg(i / 10000 + 1),
                                             QStringLiteral("แฟ้ม %1").arg(i / 100 + 1));
                TMadeUpPage page = MakeThaiPage(random);
                int pageNo = AddPageImage(db, doc, QByteArray("BM"));
                StorePageText(db, doc, pageNo, QStringLiteral("bench"), QString(), Result(page));
                if (i % 5000 == 0) {
                    std::printf("stored %d pages, %.0f s\n", i, fill.elapsed() / 1000.0);
                    std::fflush(stdout);
                }
            }
            db.Disconnect();
            Gfix(path, "sync");
            std::printf("filled %d pages in %.0f s\n", pages, fill.elapsed() / 1000.0);
        }
        std::mt19937 queries(26);
        for (int i = 0; i < 10; ++i)
            sample.push_back(MakeThaiPage(queries));

        // Storing one more page's text and index rows, forced writes on.
        std::vector<double> store;
        int doc = FindOrCreateFolder(db, QStringLiteral("ตู้ วัด"), QStringLiteral("แฟ้ม วัด"));
        for (int i = 0; i < 20; ++i) {
            TMadeUpPage page = MakeThaiPage(random);
            int pageNo = AddPageImage(db, doc, QByteArray("BM"));
            QElapsedTimer t;
            t.start();
            StorePageText(db, doc, pageNo, QStringLiteral("bench"), QString(), Result(page));
            store.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("store one page's text and index rows: median %.1f ms, max %.1f ms (20 pages)\n", Median(store),
                    *std::max_element(store.begin(), store.end()));
    }
    // Ten two-word queries: a name and a province, a subject and an amount...
    // each pair taken from one of the made-up pages.
    std::vector<QString> queries;
    for (const TMadeUpPage &p : sample) {
        const QStringList &w = p.ContentWords;
        queries.push_back(w[int(w.size() / 3)] + QLatin1Char(' ') + w[int(2 * w.size() / 3)]);
    }
    TIBDatabase db;
    db.Path = path;
    std::vector<size_t> counts;
    double embedded = Median(TimeQueries(db, queries, &counts));
    db.Disconnect();
    std::printf("embedded: median %.1f ms over %zu two-word queries\n", embedded, queries.size());
    for (size_t i = 0; i < queries.size(); ++i)
        std::printf("  %s: %zu pages\n", qPrintable(queries[i]), counts[i]);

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
