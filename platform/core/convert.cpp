/*
 * Converts text the user typed to an int or a double, throwing EConvertError that quotes the text
 * when it cannot.
 */
#include "platform/core/convert.h"

#include "platform/core/error.h"

#include <QLocale>

int StrToInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw EConvertError("'" + text.toStdString() + "' is not a valid integer value");
    return value;
}

double StrToFloat(const QString &text)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // The message quotes the text as given, blanks included, not the trimmed form that was parsed.
    if (!ok)
        throw EConvertError("'" + text.toStdString() + "' is not a valid floating point value");
    return value;
}
