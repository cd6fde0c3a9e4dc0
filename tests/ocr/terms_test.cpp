// The keys a page is indexed under and the keys a query looks up.
#include <gtest/gtest.h>

#include "ocr/terms.h"

#include <QSet>

namespace {

bool ListedUnder(const QStringList &terms, const QString &key)
{
    for (const QString &t : terms)
        if (t.startsWith(key))
            return true;
    return false;
}

TEST(IndexTerms, EveryWordOfAPageIsFoundByItsQueryKey)
{
    const QString page = QStringLiteral("บันทึกการประชุมคณะกรรมการบริษัท ณ กรุงเทพมหานคร\n"
                                        "นายสมชาย ใจดี ผู้จัดการฝ่ายการเงิน จังหวัดเชียงใหม่\n"
                                        "Invoice No. 2024-17 total หนึ่งหมื่นห้าพันบาท (15,000)");
    const QStringList terms = IndexTerms(page);
    // Words a user would type, with and without tone marks, in either case.
    const char16_t *words[] = {u"บันทึก",  u"ประชุม",    u"คณะกรรมการ", u"กรุงเทพ", u"สมชาย",
                               u"ใจดี",    u"ผูจัดการ",   u"การเงิน",    u"เชียงใหม่", u"เชียงใหม",
                               u"invoice", u"INVOICE",  u"2024",       u"total",  u"หนึ่งหมื่น",
                               u"ห้าพัน",   u"15,000"};
    for (const char16_t *w : words) {
        QString key = QueryKey(QString::fromUtf16(w));
        ASSERT_FALSE(key.isEmpty());
        EXPECT_LE(key.size(), kIndexKeyLength);
        EXPECT_TRUE(ListedUnder(terms, key)) << QString::fromUtf16(w).toStdString() << " key "
                                             << key.toStdString();
    }
}

TEST(IndexTerms, SpaceBetweenThaiWordsIsAWordStartEvenWhereTheDictionaryReadsOn)
{
    // A name the dictionary does not know, right after a word it does: the
    // space OCR kept between them is where the name starts.
    const QStringList spaced = IndexTerms(QStringLiteral("นาย อรุณี นาคสวัสดิ์"));
    EXPECT_TRUE(ListedUnder(spaced, QueryKey(QStringLiteral("อรุณี"))));
    EXPECT_TRUE(ListedUnder(spaced, QueryKey(QStringLiteral("นาคสวัสดิ์"))));
}

TEST(IndexTerms, KeysAreDistinctLooseAndShort)
{
    const QStringList terms = IndexTerms(QStringLiteral("ไม้ ไม้ ไม้ Total TOTAL total"));
    EXPECT_EQ(terms.size(), QSet<QString>(terms.begin(), terms.end()).size());
    for (const QString &t : terms) {
        EXPECT_LE(t.size(), kIndexKeyLength);
        EXPECT_FALSE(t.contains(QLatin1Char(' ')));
        EXPECT_FALSE(t.contains(QChar(0x0E49))) << "tone mark kept in " << t.toStdString();
    }
    EXPECT_TRUE(terms.contains(QStringLiteral("total")));
    EXPECT_FALSE(terms.contains(QStringLiteral("TOTAL")));
}

TEST(IndexTerms, UpperVowelReadForAnotherIsStillFound)
{
    // OCR read sara i for sara ii and sara ii for sara uee: the page is
    // still listed under the key of the word as printed, and the reverse.
    const QStringList read = IndexTerms(QStringLiteral("นาย บุญมิ ปัญญาดิ เป็นเงิน สามหมีนบาท"));
    for (const char16_t *w : {u"บุญมี", u"ปัญญาดี", u"สามหมื่นบาท"})
        EXPECT_TRUE(ListedUnder(read, QueryKey(QString::fromUtf16(w)))) << QString::fromUtf16(w).toStdString();
    const QStringList printed = IndexTerms(QStringLiteral("นาย บุญมี ปัญญาดี"));
    EXPECT_TRUE(ListedUnder(printed, QueryKey(QStringLiteral("บุญมิ"))));
    // Only those four: sara a (mai han-akat) and sara u are not folded.
    EXPECT_FALSE(ListedUnder(IndexTerms(QStringLiteral("กัน")), QueryKey(QStringLiteral("กิน"))));
    EXPECT_FALSE(ListedUnder(IndexTerms(QStringLiteral("กุน")), QueryKey(QStringLiteral("กิน"))));
}

TEST(QueryKey, WordOfNothingButMarksHasNoKey)
{
    EXPECT_TRUE(QueryKey(QStringLiteral("\u0E48\u200B")).isEmpty());
    EXPECT_EQ(QueryKey(QStringLiteral("เชียงใหม่")), QStringLiteral("เชียงใ"));
}

} // namespace
