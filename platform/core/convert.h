#pragma once
// Text to number the way the user's entries are read everywhere.
#include <QString>

// A decimal integer; raises EConvertError "'<text>' is not a valid integer
// value" for anything else (empty, letters, out of the 32-bit range).
int StrToInt(const QString &text);

// A floating-point number written with the system's decimal separator (and
// no thousands separators); raises EConvertError "'<text>' is not a valid
// floating point value" for anything else. Blanks around it are allowed.
double StrToFloat(const QString &text);
