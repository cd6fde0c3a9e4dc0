/*
 * Converts between QVariant values and the fixed-layout message buffers of the Firebird API.
 * TypeOf maps an SQL type to a field kind. PutParam writes one input parameter, creating a blob
 * first when it carries blob data. GetValue reads one output column through the metadata's offsets
 * and hands the raw bytes to DecodeValue. The null bit is masked off each type before it is
 * tested, and values move by memcpy because message offsets need not be aligned.
 */
#include "platform/db/fbvalues.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cstring>

#include "platform/db/fbcall.h"

using namespace Firebird;

namespace fb {

namespace {

constexpr int kDateOffset = 2400001; // Julian day of 17 November 1858

QDateTime DecodeTimestamp(const ISC_TIMESTAMP &ts)
{
    // Time of day is counted in tenths of a millisecond, and dividing by 10 drops the
    // sub-millisecond part: 360000000 units give 36000000 ms, which is 10:00.
    QDate d = QDate::fromJulianDay(ts.timestamp_date + kDateOffset);
    QTime t = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ts.timestamp_time / 10));
    return QDateTime(d, t);
}

ISC_TIMESTAMP EncodeTimestamp(const QDateTime &dt)
{
    ISC_TIMESTAMP ts;
    ts.timestamp_date = static_cast<ISC_DATE>(dt.date().toJulianDay() - kDateOffset);
    // The reverse: 10:00 is 36000000 ms since midnight and becomes 360000000 units.
    ts.timestamp_time = static_cast<ISC_TIME>(dt.time().msecsSinceStartOfDay()) * 10;
    return ts;
}

} // namespace

TFieldType TypeOf(unsigned sqlType)
{
    // A nullable column has the lowest bit of its type set, so that bit is cleared before
    // comparing.
    switch (sqlType & ~1u) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return ftInteger;
    case SQL_TEXT:
    case SQL_VARYING: return ftString;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: return ftDateTime;
    case SQL_BLOB: return ftBlob;
    default: return ftUnknown;
    }
}


// Writes one parameter value into the input message in the column's own type.
void PutParam(ITransaction *tra, IAttachment *att, IMessageMetadata *meta, unsigned i, unsigned char *buf,
              const QVariant &v, bool blobData)
{
    auto call = [](auto &&f) { return Call(f); };
    short *nullInd =
        reinterpret_cast<short *>(buf + call([&](ThrowStatusWrapper *s) { return meta->getNullOffset(s, i); }));
    unsigned char *data = buf + call([&](ThrowStatusWrapper *s) { return meta->getOffset(s, i); });
    unsigned type = call([&](ThrowStatusWrapper *s) { return meta->getType(s, i); }) & ~1u;
    unsigned length = call([&](ThrowStatusWrapper *s) { return meta->getLength(s, i); });
    // A missing or null value only sets the null indicator to -1; the data bytes are left as they
    // were.
    if (!v.isValid() || v.isNull()) {
        *nullInd = -1;
        return;
    }
    *nullInd = 0;
    switch (type) {
    case SQL_SHORT: {
        // The narrowing cast truncates a value outside the column's range instead of raising an
        // error.
        int16_t x = static_cast<int16_t>(v.toLongLong());
        std::memcpy(data, &x, sizeof x);
        break;
    }
    case SQL_LONG: {
        int32_t x = static_cast<int32_t>(v.toLongLong());
        std::memcpy(data, &x, sizeof x);
        break;
    }
    case SQL_INT64: {
        int64_t x = v.toLongLong();
        std::memcpy(data, &x, sizeof x);
        break;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts = EncodeTimestamp(v.toDateTime());
        std::memcpy(data, &ts, sizeof ts);
        break;
    }
    case SQL_TYPE_DATE: {
        // A date column takes only the day part; the time of the QDateTime is dropped.
        ISC_DATE d = EncodeTimestamp(v.toDateTime()).timestamp_date;
        std::memcpy(data, &d, sizeof d);
        break;
    }
    case SQL_TEXT:
    case SQL_VARYING: {
        // length is the column's byte length from the metadata, so the check counts UTF-8 bytes,
        // not characters.
        QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        if (static_cast<unsigned>(bytes.size()) > length)
            throw EDatabaseError("String too long for its column");
        if (type == SQL_VARYING) {
            uint16_t len = static_cast<uint16_t>(bytes.size());
            std::memcpy(data, &len, sizeof len);
            std::memcpy(data + sizeof len, bytes.constData(), bytes.size());
        } else {
            // CHAR is fixed width, so the buffer is filled with blanks first. For example, "abc"
            // in a 10-byte column becomes abc followed by seven blanks.
            std::memset(data, ' ', length);
            std::memcpy(data, bytes.constData(), bytes.size());
        }
        break;
    }
    case SQL_BLOB: {
        QByteArray bytes = v.toByteArray();
        ISC_QUAD id;
        if (!blobData) {
            // An existing blob's id: the engine copies the stored blob.
            if (bytes.size() != sizeof id)
                throw EDatabaseError("Invalid blob id");
            std::memcpy(&id, bytes.constData(), sizeof id);
        } else {
            // createBlob fills id, and that id goes into the parameter once the blob is written
            // and closed.
            IBlob *blob = Call([&](ThrowStatusWrapper *s) { return att->createBlob(s, tra, &id, 0, nullptr); });
            try {
                const char *p = bytes.constData();
                qsizetype left = bytes.size();
                while (left > 0) {
                    // The blob is written in segments of at most 65535 bytes, so 150000 bytes go
                    // as 65535, 65535 and 18930.
                    unsigned chunk = static_cast<unsigned>(std::min<qsizetype>(left, 65535));
                    Call([&](ThrowStatusWrapper *s) { blob->putSegment(s, chunk, p); });
                    p += chunk;
                    left -= chunk;
                }
                Call([&](ThrowStatusWrapper *s) { blob->close(s); });
            } catch (...) {
                // On any failure before a successful close, the blob interface is released and the
                // error passed on.
                blob->release();
                throw;
            }
        }
        std::memcpy(data, &id, sizeof id);
        break;
    }
    // Types not listed here, time-of-day columns among them, raise EDatabaseError.
    default: throw EDatabaseError("Unsupported parameter type");
    }
}

namespace {

// A value of T from the message buffer, which need not be aligned for T.
template <typename T> T Unaligned(const unsigned char *data)
{
    T x;
    std::memcpy(&x, data, sizeof x);
    return x;
}

} // namespace

QVariant DecodeValue(unsigned type, unsigned length, const unsigned char *data, short nullInd, unsigned charSet)
{
    if (nullInd)
        return QVariant();
    constexpr unsigned kOctets = 1;
    // Character set OCTETS is binary, so it is returned as bytes instead of being decoded as
    // UTF-8. Fixed-width OCTETS keeps its full length, padding included.
    if (charSet == kOctets && type == SQL_VARYING)
        return QByteArray(reinterpret_cast<const char *>(data + sizeof(uint16_t)), Unaligned<uint16_t>(data));
    if (charSet == kOctets && type == SQL_TEXT)
        return QByteArray(reinterpret_cast<const char *>(data), length);
    switch (type) {
    case SQL_SHORT: return QVariant(static_cast<qlonglong>(Unaligned<int16_t>(data)));
    case SQL_LONG: return QVariant(static_cast<qlonglong>(Unaligned<int32_t>(data)));
    case SQL_INT64: return QVariant(static_cast<qlonglong>(Unaligned<int64_t>(data)));
    case SQL_TIMESTAMP: return DecodeTimestamp(Unaligned<ISC_TIMESTAMP>(data));
    case SQL_TYPE_DATE: {
        ISC_TIMESTAMP ts{};
        std::memcpy(&ts.timestamp_date, data, sizeof ts.timestamp_date);
        // Only the day is set, so the result falls at midnight.
        return DecodeTimestamp(ts);
    }
    case SQL_TEXT: {
        QString s = QString::fromUtf8(reinterpret_cast<const char *>(data), length);
        // Trailing blanks come from CHAR padding and are removed, along with any blanks the stored
        // text really ended with.
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    }
    case SQL_VARYING: {
        const auto len = Unaligned<uint16_t>(data);
        return QString::fromUtf8(reinterpret_cast<const char *>(data + sizeof len), len);
    }
    // The value is the 8-byte blob id; the blob's contents are read separately.
    case SQL_BLOB: return QByteArray(reinterpret_cast<const char *>(data), sizeof(ISC_QUAD));
    default: return QVariant();
    }
}

QVariant GetValue(IMessageMetadata *meta, unsigned i, const unsigned char *buf)
{
    short nullInd;
    // The indicator is copied instead of dereferenced because its offset may not be aligned for
    // short.
    std::memcpy(&nullInd, buf + Call([&](ThrowStatusWrapper *s) { return meta->getNullOffset(s, i); }), sizeof nullInd);
    const unsigned char *data = buf + Call([&](ThrowStatusWrapper *s) { return meta->getOffset(s, i); });
    unsigned type = Call([&](ThrowStatusWrapper *s) { return meta->getType(s, i); }) & ~1u;
    unsigned length = Call([&](ThrowStatusWrapper *s) { return meta->getLength(s, i); });
    unsigned charSet = Call([&](ThrowStatusWrapper *s) { return meta->getCharSet(s, i); });
    return DecodeValue(type, length, data, nullInd, charSet);
}

} // namespace fb
