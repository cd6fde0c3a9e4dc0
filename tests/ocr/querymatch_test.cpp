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

TEST(MatchingWordBoxes, MarksTheWordsAMatchCoversOnce)
{
    auto word = [](const char16_t *text, int x) { return TOcrWord{QString::fromUtf16(text), QRect(x, 10, 50, 20), 90}; };
    // OCR cut "กรุงเทพ" in two; "ใบเสร็จ" occurs twice.
    const std::vector<TOcrWord> words = {word(u"ใบเสร็จ", 0), word(u"กรุง", 60), word(u"เทพ", 120),
                                         word(u"Invoice", 180), word(u"ใบเสร็จ", 240), word(u"", 300)};
    struct Case {
        const char16_t *query;
        TMatchMode mode;
        std::vector<int> xs; // left edges of the boxes marked
    } cases[] = {
        {u"กรุงเทพ", TMatchMode::Loose, {60, 120}},
        {u"ใบเสร็จ invoice", TMatchMode::Loose, {0, 180, 240}},
        {u"ใบเสรจ", TMatchMode::Loose, {0, 240}}, // loose: the mai taikhu is not needed
        {u"ใบเสรจ", TMatchMode::Exact, {}},
        {u"เทพ", TMatchMode::Loose, {120}},
        {u"ไม่มี", TMatchMode::Loose, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.query).toStdString());
        std::vector<int> xs;
        for (const QRect &r : MatchingWordBoxes(words, QString::fromUtf16(c.query), c.mode))
            xs.push_back(r.x());
        EXPECT_EQ(xs, c.xs);
    }
}

} // namespace
