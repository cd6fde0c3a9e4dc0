#pragma once
// Values between Qt and Firebird's message buffers: a parameter written in
// its column's own type, a fetched column read back into a QVariant.
// Private to platform/db.
#include <QVariant>

#include "platform/db/field.h"

namespace Firebird {
class IAttachment;
class ITransaction;
class IMessageMetadata;
} // namespace Firebird

namespace fb {

// The field kind of a Firebird SQL type (the null bit ignored).
TFieldType TypeOf(unsigned sqlType);

// Writes parameter i of an input message in the column's own type. A
// QByteArray for a blob column is the stored blob's 8-byte id, or, with
// blobData set, the bytes of a new blob written in tra; for a string column
// its bytes are written as they are (other values go as UTF-8). A string longer than
// its column raises EDatabaseError.
void PutParam(Firebird::ITransaction *tra, Firebird::IAttachment *att, Firebird::IMessageMetadata *meta, unsigned i,
              unsigned char *buf, const QVariant &v, bool blobData);

// One column's value from an output message: integers as qlonglong, text as
// QString (CHAR without its trailing blanks), text in character set OCTETS
// (charSet 1) as its bytes in a QByteArray, times as QDateTime, a blob as its
// 8-byte id; a null QVariant for NULL.
QVariant DecodeValue(unsigned type, unsigned length, const unsigned char *data, short nullInd, unsigned charSet = 0);
QVariant GetValue(Firebird::IMessageMetadata *meta, unsigned i, const unsigned char *buf);

} // namespace fb
