#include "platform/core/convert.h"

#include "platform/core/error.h"

int StrToInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw EConvertError("'" + text.toStdString() + "' is not a valid integer value");
    return value;
}
