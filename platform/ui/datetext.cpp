/*
 * Formats dates as day/month/year text and parses such text back, mapping two-digit years into a
 * hundred-year window.
 */
#include "platform/ui/datetext.h"

#include <QRegularExpression>

QString DateText(const QDate &date) { return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

int ExpandTwoDigitYear(int year, int windowStart)
{
    if (year >= 100)
        return year;
    int century = windowStart / 100 * 100;
    int y = century + year;
    // With windowStart 1950, year 75 gives 1975, and year 5 gives 1905, which is moved up to 2005.
    return y < windowStart ? y + 100 : y;
}

std::optional<QDate> ParseDateText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{1,2}|\\d{4})\\s*$"));
    QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int day = m.captured(1).toInt();
    int month = m.captured(2).toInt();
    int year = m.captured(3).toInt();
    // Only one- or two-digit years are expanded; the pattern rejects three-digit years outright.
    if (m.captured(3).size() <= 2)
        year = ExpandTwoDigitYear(year);
    QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}
