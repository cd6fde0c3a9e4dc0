// Every image file of the corpus still reads as the committed table says:
// any change in what a file decodes to shows up here and in review of the
// table. After an intended change, or with new fixture files, rewrite the
// table with update-expected-reads (see tests/data/README.md).
#include "formats/formats.h"
#include "image/dibgraphic.h"
#include "tests/reads/corpusreads.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

const QString kCorpus = QStringLiteral(BORVANE_TEST_DATA);
const QString kTable = QStringLiteral(BORVANE_TEST_DATA "/expected_reads.tsv");

// Lines keyed by file and image.
QHash<QString, QString> ByImage(const QStringList &lines)
{
    QHash<QString, QString> map;
    for (const QString &line : lines)
        map.insert(line.section(u'\t', 0, 1), line);
    return map;
}

} // namespace

TEST(CorpusReads, EveryFileReadsAsTheTableSays)
{
    UnregisterFormats();
    RegisterAllFormats();
    const QStringList actual = CorpusReads(kCorpus);
    UnregisterFormats();
    const QStringList expected = ReadTable(kTable);
    ASSERT_FALSE(expected.isEmpty()) << "no table at " << kTable.toStdString();
    ASSERT_GT(actual.size(), 1) << "no registered image files under " << kCorpus.toStdString();

    const QHash<QString, QString> want = ByImage(expected), got = ByImage(actual);
    for (const QString &line : actual) {
        const QString key = line.section(u'\t', 0, 1);
        EXPECT_TRUE(want.contains(key)) << "not in the table: " << line.toStdString();
        if (want.contains(key)) {
            EXPECT_EQ(line.toStdString(), want.value(key).toStdString());
        }
    }
    for (const QString &line : expected)
        EXPECT_TRUE(got.contains(line.section(u'\t', 0, 1))) << "in the table, not read: " << line.toStdString();
}

TEST(CorpusReads, TheDigestSeesPixelsAndPaletteButNotRowPadding)
{
    TDibGraphic a, b;
    a.NewImage(3, 2, ifBlackWhite, nullptr, 0, 0);
    b.NewImage(3, 2, ifBlackWhite, nullptr, 0, 0);
    const QString blank = ImageDigest(a);
    // Bits past the third pixel and the padding bytes are not part of the picture.
    b.ScanLine(0)[0] = 0x1F;
    b.ScanLine(1)[3] = 0xFF;
    EXPECT_EQ(ImageDigest(b), blank);
    b.SetPixelIndex(2, 1, 1);
    EXPECT_NE(ImageDigest(b), blank);
    // Rows count from the top: the same pixel in the other row differs.
    TDibGraphic c;
    c.NewImage(3, 2, ifBlackWhite, nullptr, 0, 0);
    c.SetPixelIndex(2, 0, 1);
    EXPECT_NE(ImageDigest(c), ImageDigest(b));
    // The palette counts too.
    TMaxLogPalette palette = a.LogPalette();
    palette.palPalEntry[1] = {255, 0, 0, 0};
    TDibGraphic d;
    d.NewImage(3, 2, ifBlackWhite, &palette, 0, 0);
    EXPECT_NE(ImageDigest(d), blank);
}
