// Dates as typed into the filing windows and the search dialog's smart filter.
#include <gtest/gtest.h>

#include "platform/ui/datetext.h"
#include "platform/ui/filterdialog.h"

TEST(DateText, ReadsTypedDatesWithYearsFrom1950)
{
    struct Case {
        const char *text;
        QDate expected; // invalid: refused
    } cases[] = {
        {"01/02/2024", QDate(2024, 2, 1)},
        {"1/2/24", QDate(2024, 2, 1)},
        {"1/2/49", QDate(2049, 2, 1)},
        {"1/2/50", QDate(1950, 2, 1)},
        {"31/12/99", QDate(1999, 12, 31)},
        {"5-6-07", QDate(2007, 6, 5)},
        {"5.6.7", QDate(2007, 6, 5)},
        {" 29/02/2024 ", QDate(2024, 2, 29)},
        {"29/02/2023", QDate()},
        {"1/13/20", QDate()},
        {"32/1/20", QDate()},
        {"1/2/202", QDate()},
        {"abc", QDate()},
        {"", QDate()},
    };
    // The cases show the day before the month, with /, - or . between the parts and surrounding
    // spaces ignored. Years below 50 fall in the 2000s and 50 to 99 in the 1900s, so 7 becomes
    // 2007 and 50 becomes 1950. A three-digit year is refused, as is a date the calendar lacks
    // such as 29 February 2023.
    for (const Case &c : cases) {
        std::optional<QDate> d = ParseDateText(QString::fromUtf8(c.text));
        if (c.expected.isValid()) {
            ASSERT_TRUE(d.has_value()) << c.text;
            EXPECT_EQ(*d, c.expected) << c.text;
        } else {
            EXPECT_FALSE(d.has_value()) << c.text;
        }
    }
    // Formatting pads day and month to two digits and writes a four-digit year, a form the parser
    // reads back.
    EXPECT_EQ(DateText(QDate(2024, 2, 1)), QStringLiteral("01/02/2024"));
}

TEST(SmartFilter, MatchesWordsOperatorsNullAndWildcard)
{
    using M = TFilterMatch;
    // Each case parses filter with a match mode and tests one value; isNull marks the value as
    // null.
    struct Case {
        const char *filter;
        M match;
        const char *value;
        bool isNull;
        bool expected;
    } cases[] = {
        // The start of the value by default, case ignored.
        {"ตู้", M::StartOfValue, "ตู้เอกสาร", false, true},
        {"เอกสาร", M::StartOfValue, "ตู้เอกสาร", false, false},
        {"alp", M::StartOfValue, "Alpha", false, true},
        {"alp", M::ExactMatch, "Alpha", false, false},
        {"alpha", M::ExactMatch, "ALPHA", false, true},
        {"ph", M::AnyWhere, "Alpha", false, true},
        {"x", M::AnyWhere, "Alpha", false, false},
        // Operator words.
        {"be or al", M::StartOfValue, "Alpha", false, true},
        {"be or al", M::StartOfValue, "Beta", false, true},
        {"be or al", M::StartOfValue, "Gamma", false, false},
        {"al and alph", M::StartOfValue, "Alpha", false, true},
        {"al and alx", M::StartOfValue, "Alpha", false, false},
        {"x or al and alp", M::StartOfValue, "Alpha", false, true},
        {"two words", M::StartOfValue, "two words and more", false, true},
        {"null", M::StartOfValue, "", true, true},
        {"null", M::StartOfValue, "Alpha", false, false},
        {"null or al", M::StartOfValue, "", true, true},
        {"al", M::StartOfValue, "", true, false},
        // Wildcards fit the whole value for an exact match; from the start
        // of the value the pattern may end anywhere.
        {"a%a", M::StartOfValue, "Alpha", false, true},
        {"a%h", M::ExactMatch, "Alpha", false, false},
        {"a%h", M::StartOfValue, "Alpha", false, true},
        {"%ph%", M::ExactMatch, "Alpha", false, true},
        {"a.p%", M::StartOfValue, "Alpha", false, false},
        // Quotes keep operator words as text.
        {"\"black or white\"", M::ExactMatch, "black or white", false, true},
        {"\"black or white\"", M::ExactMatch, "black", false, false},
        {"\"null\"", M::ExactMatch, "null", false, true},
        // Nothing typed: no condition.
        {"", M::StartOfValue, "anything", false, true},
    };
    // A plain word is a prefix test by default, ignoring case, and works on Thai text too. Several
    // words without an operator form one phrase. The word null matches only null values unless
    // quoted. The dot in a.p% is literal, since Alpha would match if it stood for any character.
    for (const Case &c : cases) {
        TSmartFilter f = TSmartFilter::Parse(QString::fromUtf8(c.filter), c.match);
        EXPECT_EQ(f.Matches(QString::fromUtf8(c.value), c.isNull), c.expected)
            << "filter '" << c.filter << "' on '" << c.value << "'";
    }
    // Blank input parses to an empty filter.
    EXPECT_TRUE(TSmartFilter::Parse(QStringLiteral("  "), TFilterMatch::StartOfValue).Empty());
    // With the third argument true, Al no longer matches alpha, which differs only in case, so
    // that argument makes matching case-sensitive.
    EXPECT_FALSE(TSmartFilter::Parse(QStringLiteral("Al"), TFilterMatch::StartOfValue, true)
                     .Matches(QStringLiteral("alpha"), false));
}
