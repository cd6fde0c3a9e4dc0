// update-expected-reads [CORPUS [TABLE]]: rewrites the table of what every
// image file of the corpus reads as (default: the tests/data folder of the
// source tree and its expected_reads.tsv), for review after fixture files
// are added or a reader changes on purpose.
#include "formats/formats.h"
#include "tests/reads/corpusreads.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString corpus = args.value(1, QStringLiteral(BORVANE_TEST_DATA));
    const QString table = args.value(2, corpus + QStringLiteral("/expected_reads.tsv"));
    RegisterAllFormats();
    const QStringList lines = CorpusReads(corpus);
    if (!WriteTable(table, lines)) {
        std::fprintf(stderr, "update-expected-reads: cannot write %s\n", table.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s: %lld images\n", table.toLocal8Bit().constData(), static_cast<long long>(lines.size() - 1));
    return 0;
}
