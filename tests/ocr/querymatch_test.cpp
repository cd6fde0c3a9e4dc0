// Where a query's words are found in read text and on a page's words.
#include <gtest/gtest.h>

#include "ocr/ocrengine.h"
#include "ocr/querymatch.h"

namespace {

TEST(QueryMatches, RangesInTheTextAsReadInBothModes)
{
    struct Case {
        const char *what;
        const char16_t *text, *query;
        TMatchMode mode;
        std::vector<std::pair<int, int>> ranges;
    } cases[] = {
        {"every place, each word of the query", u"กรุงเทพ และ กรุงเทพฯ abc", u"กรุงเทพ ABC", TMatchMode::Loose,
         {{0, 7}, {12, 19}, {21, 24}}},
        {"loose finds a word with a tone mark and takes the mark", u"ไปเชียงใหม่ครับ", u"เชียงใหม",
         TMatchMode::Loose, {{2, 11}}},
        {"exact does not stop before a tone mark", u"ไปเชียงใหม่ครับ", u"เชียงใหม", TMatchMode::Exact, {}},
        {"across white space OCR put inside Thai", u"กรุง เทพ", u"กรุงเทพ", TMatchMode::Loose, {{0, 8}}},
        {"a query of blanks finds nothing", u"อะไรก็ได้", u"  \t", TMatchMode::Loose, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QueryMatches(QString::fromUtf16(c.text), QString::fromUtf16(c.query), c.mode), c.ranges);
    }
}

TEST(MatchingWordBoxes, OneBoxPerMatchAndLine)
{
    auto word = [](const char16_t *text, int x, int y = 10) {
        return TOcrWord{QString::fromUtf16(text), QRect(x, y, 50, 20), 90};
    };
    // OCR cut "กรุงเทพ" in two on the first line and across the line end
    // on the second; "ใบเสร็จ" occurs twice.
    const std::vector<TOcrWord> words = {word(u"ใบเสร็จ", 0),       word(u"กรุง", 60),   word(u"เทพ", 120),
                                         word(u"Invoice", 180),     word(u"ใบเสร็จ", 240), word(u"กรุง", 300),
                                         word(u"เทพ", 0, 40),      word(u"", 60, 40)};
    struct Case {
        const char16_t *query;
        TMatchMode mode;
        std::vector<QRect> boxes;
    } cases[] = {
        {u"กรุงเทพ", TMatchMode::Loose, {QRect(60, 10, 110, 20), QRect(300, 10, 50, 20), QRect(0, 40, 50, 20)}},
        {u"invoice ใบเสร็จ", TMatchMode::Loose,
         {QRect(0, 10, 50, 20), QRect(180, 10, 50, 20), QRect(240, 10, 50, 20)}},
        {u"ใบเสรจ", TMatchMode::Loose, {QRect(0, 10, 50, 20), QRect(240, 10, 50, 20)}}, // no mai taikhu needed
        {u"ใบเสรจ", TMatchMode::Exact, {}},
        {u"เทพ กรุงเทพ", TMatchMode::Loose, // a box two matches share comes once
         {QRect(60, 10, 110, 20), QRect(120, 10, 50, 20), QRect(300, 10, 50, 20), QRect(0, 40, 50, 20)}},
        {u"ไม่มี", TMatchMode::Loose, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.query).toStdString());
        EXPECT_EQ(MatchingWordBoxes(words, QString::fromUtf16(c.query), c.mode), c.boxes);
    }
}

// OCR gives "กรุงเทพมหานคร" as one word: a query for its first part lights up
// that part only, cut by the letters that take width (the sara u under ร
// takes none: 6 of the 12), and a query inside it the letters it covers.
TEST(MatchingWordBoxes, PartOfAWordIsCutByItsLetters)
{
    const std::vector<TOcrWord> words = {{QStringLiteral("กรุงเทพมหานคร"), QRect(100, 10, 120, 30), 90},
                                         {QStringLiteral("เขตบางรัก"), QRect(230, 10, 80, 30), 90}};
    struct Case {
        const char16_t *query;
        std::vector<QRect> boxes;
    } cases[] = {
        {u"กรุงเทพ", {QRect(100, 10, 60, 30)}},
        {u"มหา", {QRect(160, 10, 30, 30)}},
        {u"กรุงเทพมหานคร", {QRect(100, 10, 120, 30)}},
        {u"มหานคร เขต", {QRect(160, 10, 60, 30), QRect(230, 10, 30, 30)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.query).toStdString());
        EXPECT_EQ(MatchingWordBoxes(words, QString::fromUtf16(c.query), TMatchMode::Loose), c.boxes);
    }
}

} // namespace
