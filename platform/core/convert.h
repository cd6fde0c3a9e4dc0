#pragma once
// Text to number the way the user's entries are read everywhere.
#include <QString>

// A decimal integer; raises EConvertError "'<text>' is not a valid integer
// value" for anything else (empty, letters, out of the 32-bit range).
int StrToInt(const QString &text);
