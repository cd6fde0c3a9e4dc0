// The one normalisation of page text and queries.
#include <gtest/gtest.h>

#include "ocr/normalise.h"

namespace {

// One row of the table: a label printed when an expectation fails, the text as read, and the Text
// expected from Loose and from Exact mode.
struct Case {
    const char *what;
    const char16_t *in;
    const char16_t *loose;
    const char16_t *exact;
};

// Where the two expected columns are equal the row shows a rule both modes keep; where they
// differ, Loose has also dropped tone marks and diacritics or written sara i, ue and uee as sara
// ii.
const Case kCases[] = {
    {"Latin letters are case-folded", u"Invoice ABC", u"invoice abc", u"invoice abc"},
    {"white space inside Thai is dropped", u"กรุง เทพ\tมหา\nนคร", u"กรุงเทพมหานคร", u"กรุงเทพมหานคร"},
    {"white space next to Latin stays one space", u"  ราคา   100  บาท  ", u"ราคา 100 บาท", u"ราคา 100 บาท"},
    {"zero-width characters are dropped", u"กรุง\u200Bเทพ\u200C\uFEFFa\u00ADb\u2060c", u"กรุงเทพabc",
     u"กรุงเทพabc"},
    {"nikhahit + sara aa is sara am", u"น\u0E4D\u0E32", u"นำ", u"นำ"},
    {"a tone mark between them goes before sara am", u"น\u0E4D\u0E49\u0E32", u"นำ", u"น\u0E49ำ"},
    {"a tone mark before nikhahit + sara aa stays before sara am", u"น\u0E49\u0E4D\u0E32", u"นำ", u"น\u0E49ำ"},
    {"a tone mark typed after sara am moves before it", u"นำ\u0E49", u"นำ", u"น\u0E49ำ"},
    {"loose drops tone marks and Thai diacritics", u"เชียงใหม่ เก็บ การันต์ ๆ",
     u"เชียงใหมเกบการันต\u0E46", u"เชียงใหม่เก็บการันต์\u0E46"},
    // OCR takes one upper vowel of the i and ue series for another, or
    // reads it shorter or longer.
    {"loose writes sara i, ue and uee as sara ii", u"ดิ ดี ดึ ดื ปัญญาดิ หมื่น หมี่น",
     u"ดีดีดีดีปัญญาดีหมีนหมีน", u"ดิดีดึดืปัญญาดิหมื่นหมี่น"},
    {"the other vowels stay as they are", u"กัน กาน กุน กูน เก", u"กันกานกุนกูนเก", u"กันกานกุนกูนเก"},
    {"decomposed Latin is composed (NFC) before folding", u"Cafe\u0301", u"caf\u00E9", u"caf\u00E9"},
    {"nothing but spaces and zero-width is empty", u" \u200B \t", u"", u""},
};

// Only Text is compared here; how Source leads back into Original is checked in the next test,
// over the same cases.
TEST(NormaliseForSearch, TableOfCases)
{
    for (const Case &c : kCases) {
        QString in = QString::fromUtf16(c.in);
        EXPECT_EQ(NormaliseForSearch(in, TMatchMode::Loose).Text, QString::fromUtf16(c.loose)) << c.what;
        EXPECT_EQ(NormaliseForSearch(in, TMatchMode::Exact).Text, QString::fromUtf16(c.exact)) << c.what;
    }
}

TEST(NormaliseForSearch, SourceLeadsBackToTheTextAsRead)
{
    for (const Case &c : kCases) {
        for (TMatchMode mode : {TMatchMode::Loose, TMatchMode::Exact}) {
            TNormalText n = NormaliseForSearch(QString::fromUtf16(c.in), mode);
            // Source holds one index into Original for each character of Text, even where two code
            // points became one (sara am) or characters were dropped.
            ASSERT_EQ(n.Source.size(), size_t(n.Text.size())) << c.what;
            for (qsizetype i = 0; i < n.Text.size(); ++i) {
                ASSERT_GE(n.Source[i], 0);
                ASSERT_LT(n.Source[i], n.Original.size()) << c.what;
            }
        }
    }
    // A hit found in the normalised text is shown from the text as read.
    TNormalText n = NormaliseForSearch(QStringLiteral("Total  ABC ราคา"), TMatchMode::Loose);
    // Worked through: "Total  ABC ราคา" becomes "total abc ราคา" with the two spaces made one, so
    // "abc" is at 6 and Source[6] is 7, the "A" after both spaces.
    qsizetype at = n.Text.indexOf(QStringLiteral("abc"));
    ASSERT_GE(at, 0);
    // Only the start of the hit is mapped; reading three characters from there works because case
    // folding kept the length.
    EXPECT_EQ(n.Original.mid(n.Source[at], 3), QStringLiteral("ABC"));
}

} // namespace
