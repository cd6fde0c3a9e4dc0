/*
 * Drives the Firebird engine through its object interface. It prepares the environment, attaches,
 * and caches prepared statements by their SQL text. Selects are run into rows of Values, and
 * statements are executed under read-committed or snapshot transactions. Blob ids are read back as
 * lengths or bytes. Every engine call goes through Call, so a failure surfaces as EDatabaseError.
 * Every engine object is released on both the success and the exception path. A local Transaction
 * rolls back in its destructor unless Commit ran, so any throw between start and commit undoes the
 * work.
 */
#include "platform/db/fbconnection.h"

#include "platform/db/fbcall.h"
#include "platform/db/fbvalues.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDir>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <utility>

using namespace Firebird;

namespace fb {

IMaster *Master()
{
    // A function-local static, so the master interface is fetched once, on first use, and the same
    // pointer is returned ever after.
    static IMaster *master = fb_get_master_interface();
    return master;
}

QString StatusText(const void *status)
{
    char buf[2048];
    Master()->getUtilInterface()->formatStatus(buf, sizeof buf,
                                               const_cast<IStatus *>(static_cast<const IStatus *>(status)));
    // formatStatus writes at most the buffer's 2048 bytes of text. trimmed drops the whitespace
    // and line ends around it.
    return QString::fromUtf8(buf).trimmed();
}

void ShutdownEngine()
{
    IProvider *prov = Master()->getDispatcher();
    ThrowStatusWrapper status(Master()->getStatus());
    try {
        // A shutdown failure is swallowed. The status is still disposed and the provider released
        // afterwards.
        prov->shutdown(&status, 0, fb_shutrsn_exit_called);
    } catch (const FbException &) {
        // Nothing is left to report to at exit.
    }
    status.dispose();
    prov->release();
}

void PrepareEnvironment()
{
    // The engine's default lock folder belongs to whichever user made it first
    // and then refuses everyone else: give every user a folder of their own.
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        // One folder per user id under the temp path, for example ending in borvane-firebird-1000
        // for uid 1000. An existing FIREBIRD_LOCK is left as it is.
        QString dir = QDir::tempPath() + QStringLiteral("/borvane-firebird-%1").arg(getuid());
        QDir().mkpath(dir);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir));
    }
    // The embedded engine runs threads of its own; stop them before the
    // process ends rather than let them run on while it tears down.
    static std::once_flag once;
    // Attach calls this on every attach. call_once keeps ShutdownEngine registered with atexit
    // only once.
    std::call_once(once, [] { std::atexit(ShutdownEngine); });
}

// Copies sql, replacing each :NAME with ? and appending NAME, upper-cased, to names in order of
// appearance. Quoted text and comments are copied untouched. Example: "A = :id or B = ':x' or C =
// :Id" becomes "A = ? or B = ':x' or C = ?", and names gets ID, ID. A name used twice takes two
// positions.
QString ConvertNamedParams(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    for (int i = 0; i < n;) {
        QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            // An unterminated quote runs to the end. mid clamps the length, and i becomes n + 1,
            // which ends the loop.
            while (j < n && sql[j] != c)
                ++j;
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unterminated block comment swallows the rest of the text.
            j = j < 0 ? n : j + 2;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The line comment stops before the newline. The newline itself is then copied by the
            // plain-character branch.
            int j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$')))
                ++j;
            names->append(sql.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Holds a prepared statement with its input and output metadata. The destructor releases the
// metadata and frees the statement; when free fails, release still drops the reference.
struct Connection::Prepared {
    IStatement *stmt = nullptr;
    IMessageMetadata *in = nullptr;
    IMessageMetadata *out = nullptr;
    ~Prepared()
    {
        if (in)
            in->release();
        if (out)
            out->release();
        if (stmt) {
            ThrowStatusWrapper st(Master()->getStatus());
            try {
                stmt->free(&st);
            } catch (const FbException &) {
                stmt->release();
            }
            st.dispose();
        }
    }
};

Connection::Connection() = default;

Connection::~Connection()
{
    // Errors are swallowed so destruction cannot throw.
    try {
        Detach();
    } catch (...) {}
}

void Connection::Attach(const QString &connectionString, const QString &user, const QString &password, bool embedded)
{
    // Re-attaching detaches first, which also drops every cached statement.
    Detach();
    PrepareEnvironment();
    IUtil *util = Master()->getUtilInterface();
    // The DPB builder is disposed on every path: by the outer catch on failure, and at the end on
    // success.
    IXpbBuilder *dpb =
        Call([&](ThrowStatusWrapper *s) { return util->getXpbBuilder(s, IXpbBuilder::DPB, nullptr, 0); });
    try {
        Call([&](ThrowStatusWrapper *s) {
            dpb->insertString(s, isc_dpb_user_name, user.toUtf8().constData());
            dpb->insertString(s, isc_dpb_password, password.toUtf8().constData());
            // The connection character set is UTF8. Select relies on this when it divides a
            // string's byte length by 4.
            dpb->insertString(s, isc_dpb_lc_ctype, "UTF8");
            if (embedded)
                dpb->insertString(s, isc_dpb_config, "Providers=Engine12");
        });
        IProvider *prov = Master()->getDispatcher();
        QByteArray path = connectionString.toUtf8();
        try {
            att_ = Call([&](ThrowStatusWrapper *s) {
                return prov->attachDatabase(s, path.constData(), dpb->getBufferLength(s), dpb->getBuffer(s));
            });
        } catch (...) {
            prov->release();
            throw;
        }
        prov->release();
    } catch (...) {
        dpb->dispose();
        throw;
    }
    dpb->dispose();
}

void Connection::Detach()
{
    // Cached statements belong to the attachment, so they are freed before it goes, even when no
    // attachment exists.
    statements_.clear();
    if (!att_)
        return;
    IAttachment *att = att_;
    // att_ is cleared before detaching, so the connection counts as detached even if detach fails.
    // In that case only the reference is released.
    att_ = nullptr;
    ThrowStatusWrapper st(Master()->getStatus());
    try {
        att->detach(&st);
    } catch (const FbException &) {
        att->release();
    }
    st.dispose();
}

void Connection::ForgetStatements() { statements_.clear(); }

void Connection::Drop()
{
    if (!att_)
        throw EDatabaseError("Database not connected");
    // Statements are freed before the database is dropped, because they belong to the attachment.
    statements_.clear();
    Call([&](ThrowStatusWrapper *s) { att_->dropDatabase(s); });
    att_ = nullptr; // dropDatabase releases the attachment
}

ITransaction *Connection::Start(bool readOnly)
{
    if (!att_)
        throw EDatabaseError("Database not connected");
    // Read committed, record versions, wait on conflicts: each dataset sees the
    // last committed data, and no reader holds back garbage collection.
    const unsigned char tpbRead[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
    // The read TPB does not wait on lock conflicts; the write TPB waits.
    const unsigned char tpbWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                      isc_tpb_wait};
    return Call([&](ThrowStatusWrapper *s) {
        return readOnly ? att_->startTransaction(s, sizeof tpbRead, tpbRead)
                        : att_->startTransaction(s, sizeof tpbWrite, tpbWrite);
    });
}

// Statements are cached by exact SQL text. Only the first call prepares, on the given transaction;
// later calls return the cached one whatever tra is. The Prepared object lives on the heap behind
// a unique_ptr, so the returned reference stays valid while the cache grows, until Detach, Drop or
// ForgetStatements clears it.
Connection::Prepared &Connection::Prepare(const QString &sql, ITransaction *tra)
{
    auto it = statements_.find(sql);
    if (it != statements_.end())
        return *it->second;
    auto p = std::make_unique<Prepared>();
    QByteArray text = sql.toUtf8();
    p->stmt = Call([&](ThrowStatusWrapper *s) {
        return att_->prepare(s, tra, 0, text.constData(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    });
    p->in = Call([&](ThrowStatusWrapper *s) { return p->stmt->getInputMetadata(s); });
    p->out = Call([&](ThrowStatusWrapper *s) { return p->stmt->getOutputMetadata(s); });
    Prepared &ref = *p;
    statements_[sql] = std::move(p);
    return ref;
}

namespace {

struct Transaction {
    ITransaction *tra;
    explicit Transaction(ITransaction *t) : tra(t) {}
    ~Transaction()
    {
        if (!tra)
            return;
        ThrowStatusWrapper st(Master()->getStatus());
        try {
            tra->rollback(&st);
        } catch (const FbException &) {
            tra->release();
        }
        st.dispose();
    }
    void Commit()
    {
        Call([&](ThrowStatusWrapper *s) { tra->commit(s); });
        tra = nullptr;
    }
};

} // namespace

void Connection::Select(const QString &sql, const std::vector<QVariant> &params, std::vector<Column> *columns,
                        std::vector<Values> *rows, EditTransaction *within)
{
    // A read-only transaction of its own is started only when no edit transaction is given.
    // Transaction(nullptr) does nothing on destruction.
    Transaction own(within ? nullptr : Start(true));
    struct {
        ITransaction *tra;
    } tx{within ? within->tra_ : own.tra};
    // An edit transaction whose tra_ was already handed to Execute has no transaction left to read
    // in.
    if (!tx.tra)
        throw EDatabaseError("The edit's transaction has ended");
    Prepared &p = Prepare(sql, tx.tra);
    unsigned inLen = Call([&](ThrowStatusWrapper *s) { return p.in->getMessageLength(s); });
    std::vector<unsigned char> inBuf(inLen + 8);
    unsigned inCount = Call([&](ThrowStatusWrapper *s) { return p.in->getCount(s); });
    // Input positions past the end of params are bound from an empty QVariant. Params beyond the
    // statement's count are ignored.
    for (unsigned i = 0; i < inCount; ++i)
        PutParam(tx.tra, att_, p.in, i, inBuf.data(), i < params.size() ? params[i] : QVariant(), false);

    unsigned outCount = Call([&](ThrowStatusWrapper *s) { return p.out->getCount(s); });
    columns->clear();
    for (unsigned i = 0; i < outCount; ++i) {
        Column c;
        c.name = QString::fromUtf8(Call([&](ThrowStatusWrapper *s) { return p.out->getAlias(s, i); }));
        unsigned type = Call([&](ThrowStatusWrapper *s) { return p.out->getType(s, i); });
        c.type = TypeOf(type);
        unsigned len = Call([&](ThrowStatusWrapper *s) { return p.out->getLength(s, i); });
        // Example: a VARCHAR(50) column in UTF8 reports 200 bytes, which gives size 50.
        c.size = c.type == ftString ? static_cast<int>(len / 4) : 0; // UTF-8: 4 bytes a character
        columns->push_back(c);
    }
    unsigned outLen = Call([&](ThrowStatusWrapper *s) { return p.out->getMessageLength(s); });
    std::vector<unsigned char> outBuf(outLen + 8);
    // Offsets are looked up once: fetching many rows is the hot path.
    std::vector<unsigned> offs(outCount), nullOffs(outCount), types(outCount), lens(outCount), charSets(outCount);
    for (unsigned i = 0; i < outCount; ++i) {
        offs[i] = Call([&](ThrowStatusWrapper *s) { return p.out->getOffset(s, i); });
        nullOffs[i] = Call([&](ThrowStatusWrapper *s) { return p.out->getNullOffset(s, i); });
        // The lowest bit of a Firebird SQL type marks the column as nullable. Clearing it leaves
        // the base type, so 449 becomes 448.
        types[i] = Call([&](ThrowStatusWrapper *s) { return p.out->getType(s, i); }) & ~1u;
        lens[i] = Call([&](ThrowStatusWrapper *s) { return p.out->getLength(s, i); });
        charSets[i] = Call([&](ThrowStatusWrapper *s) { return p.out->getCharSet(s, i); });
    }
    IResultSet *rs =
        Call([&](ThrowStatusWrapper *s) { return p.stmt->openCursor(s, tx.tra, p.in, inBuf.data(), p.out, 0); });
    rows->clear();
    try {
        // Rows are fetched until fetchNext reports anything but RESULT_OK, which is NO_DATA at the
        // end.
        while (Call([&](ThrowStatusWrapper *s) { return rs->fetchNext(s, outBuf.data()); }) == IStatus::RESULT_OK) {
            Values v(outCount);
            for (unsigned i = 0; i < outCount; ++i) {
                short nullInd;
                // memcpy reads the null indicator without assuming it is aligned in the buffer.
                std::memcpy(&nullInd, outBuf.data() + nullOffs[i], sizeof nullInd);
                v[i] = DecodeValue(types[i], lens[i], outBuf.data() + offs[i], nullInd, charSets[i]);
            }
            rows->push_back(std::move(v));
        }
        Call([&](ThrowStatusWrapper *s) { rs->close(s); });
    } catch (...) {
        rs->release();
        throw;
    }
    // Only an owned read transaction is committed. An edit transaction stays open for the post
    // that follows.
    if (!within)
        own.Commit();
}

// Rolls back the edit's transaction through a temporary Transaction, unless Execute has already
// taken tra_ and left it null.
EditTransaction::~EditTransaction() { Transaction rollback(tra_); }

std::unique_ptr<EditTransaction> Connection::BeginEdit()
{
    if (!att_)
        throw EDatabaseError("Database not connected");
    // Snapshot: the update sees the row as it stood when editing began. Wait:
    // an update of the same row that is under way elsewhere is waited for,
    // and refused as a conflict if it commits.
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
    // A snapshot write transaction, started here and owned by the returned EditTransaction until
    // Execute takes it.
    ITransaction *tra = Call([&](ThrowStatusWrapper *s) { return att_->startTransaction(s, sizeof tpb, tpb); });
    return std::unique_ptr<EditTransaction>(new EditTransaction(tra));
}

Values Connection::Run(const QString &sql, const std::vector<QVariant> &params, const std::vector<bool> &isBlobData,
                       ITransaction *tra, uint64_t *affected)
{
    // Runs on the caller's transaction and neither commits nor rolls back it. That is left to
    // Execute or ExecuteEach.
    Prepared &p = Prepare(sql, tra);
    unsigned inLen = Call([&](ThrowStatusWrapper *s) { return p.in->getMessageLength(s); });
    std::vector<unsigned char> inBuf(inLen + 8);
    unsigned inCount = Call([&](ThrowStatusWrapper *s) { return p.in->getCount(s); });
    for (unsigned i = 0; i < inCount; ++i)
        PutParam(tra, att_, p.in, i, inBuf.data(), i < params.size() ? params[i] : QVariant(),
                 i < isBlobData.size() && isBlobData[i]);
    unsigned outCount = Call([&](ThrowStatusWrapper *s) { return p.out->getCount(s); });
    unsigned outLen = Call([&](ThrowStatusWrapper *s) { return p.out->getMessageLength(s); });
    std::vector<unsigned char> outBuf(outLen + 8);
    Values result;
    unsigned type = Call([&](ThrowStatusWrapper *s) { return p.stmt->getType(s); });
    // For a select, only the first row is returned, and an empty result means no row. Other
    // statements return their output message, if they have one, as a single row.
    if (type == isc_info_sql_stmt_select) {
        IResultSet *rs =
            Call([&](ThrowStatusWrapper *s) { return p.stmt->openCursor(s, tra, p.in, inBuf.data(), p.out, 0); });
        try {
            if (Call([&](ThrowStatusWrapper *s) { return rs->fetchNext(s, outBuf.data()); }) == IStatus::RESULT_OK)
                for (unsigned i = 0; i < outCount; ++i)
                    result.push_back(GetValue(p.out, i, outBuf.data()));
            Call([&](ThrowStatusWrapper *s) { rs->close(s); });
        } catch (...) {
            rs->release();
            throw;
        }
    } else {
        Call([&](ThrowStatusWrapper *s) {
            p.stmt->execute(s, tra, p.in, inBuf.data(), outCount ? p.out : nullptr, outCount ? outBuf.data() : nullptr);
        });
        for (unsigned i = 0; i < outCount; ++i)
            result.push_back(GetValue(p.out, i, outBuf.data()));
    }
    // When asked, the number of records the statement touched is written to affected.
    if (affected)
        *affected = Call([&](ThrowStatusWrapper *s) { return p.stmt->getAffectedRecords(s); });
    return result;
}

Values Connection::Execute(const QString &sql, const std::vector<QVariant> &params, const std::vector<bool> &isBlobData,
                           std::unique_ptr<EditTransaction> edit, uint64_t *affected)
{
    // exchange takes the edit's transaction away, so the EditTransaction destructor skips its
    // rollback. If Run throws, tx rolls it back here instead.
    Transaction tx(edit ? std::exchange(edit->tra_, nullptr) : Start(false));
    Values result = Run(sql, params, isBlobData, tx.tra, affected);
    tx.Commit();
    return result;
}

std::vector<Values> Connection::ExecuteEach(const std::vector<Statement> &statements)
{
    // All statements share one write transaction. If any one throws, the rollback undoes every
    // earlier one.
    Transaction tx(Start(false));
    std::vector<Values> results;
    results.reserve(statements.size());
    for (const Statement &st : statements)
        results.push_back(Run(st.sql, st.params, st.isBlobData, tx.tra, nullptr));
    tx.Commit();
    return results;
}

namespace {

// The engine's answer to isc_info_blob_total_length; -1 when it gave none.
int64_t TotalLength(IBlob *blob)
{
    const unsigned char items[] = {isc_info_blob_total_length};
    unsigned char info[32] = {};
    Call([&](ThrowStatusWrapper *s) { blob->getInfo(s, sizeof items, items, sizeof info, info); });
    // The info reply is laid out as the item byte, then a 2-byte little-endian length, then the
    // value.
    if (info[0] != isc_info_blob_total_length)
        return -1;
    int len = isc_vax_integer(reinterpret_cast<const char *>(info + 1), 2);
    // Lengths outside 1 to 8 cannot be read as an int64 and count as no answer.
    if (len < 1 || len > 8)
        return -1;
    return isc_portable_integer(info + 3, static_cast<short>(len));
}

} // namespace

int64_t Connection::BlobLength(const QByteArray &blobId)
{
    ISC_QUAD id;
    // A blob id is exactly one 8-byte ISC_QUAD. Any other size, empty included, gives a length of
    // 0.
    if (blobId.size() != sizeof id)
        return 0;
    std::memcpy(&id, blobId.constData(), sizeof id);
    Transaction tx(Start(true));
    IBlob *blob = Call([&](ThrowStatusWrapper *s) { return att_->openBlob(s, tx.tra, &id, 0, nullptr); });
    int64_t total;
    try {
        total = TotalLength(blob);
        Call([&](ThrowStatusWrapper *s) { blob->close(s); });
    } catch (...) {
        blob->release();
        throw;
    }
    tx.Commit();
    // A blob whose length the engine did not report counts as 0.
    return total < 0 ? 0 : total;
}

QByteArray Connection::ReadBlob(const QByteArray &blobId)
{
    ISC_QUAD id;
    if (blobId.size() != sizeof id)
        return QByteArray();
    std::memcpy(&id, blobId.constData(), sizeof id);
    // Counts each read attempt with a well-formed id, including reads that fail later.
    ++blobsRead_;
    Transaction tx(Start(true));
    IBlob *blob = Call([&](ThrowStatusWrapper *s) { return att_->openBlob(s, tx.tra, &id, 0, nullptr); });
    QByteArray out;
    try {
        // Ask for the length first so the segments land straight in one
        // allocation; what a blob holds beyond the length it gave is appended.
        const int64_t total = TotalLength(blob);
        // The buffer is preallocated only for a length from 1 to 2^31 - 1. Otherwise out starts
        // empty and grows by appends.
        if (total > 0 && total < (int64_t(1) << 31))
            out.resize(static_cast<qsizetype>(total));
        qsizetype size = 0;
        char spare[65535];
        for (;;) {
            // While preallocated room remains, segments land straight in out, each asking for at
            // most 65535 bytes. Example: for a total of 100000 where the first segment returns
            // 65535, the next call asks for 34465. Once room reaches 0, further segments go
            // through spare and are appended.
            const qsizetype room = out.size() - size;
            char *into = room > 0 ? out.data() + size : spare;
            const unsigned length = room > 0 ? unsigned(std::min<qsizetype>(room, sizeof spare)) : sizeof spare;
            unsigned got = 0;
            int rc = Call([&](ThrowStatusWrapper *s) { return blob->getSegment(s, length, into, &got); });
            if (rc == IStatus::RESULT_NO_DATA)
                break;
            if (into == spare) {
                out.resize(size);
                out.append(spare, got);
            }
            size += qsizetype(got);
        }
        // Trims the tail if the blob held fewer bytes than the length it reported.
        out.resize(size);
        Call([&](ThrowStatusWrapper *s) { blob->close(s); });
    } catch (...) {
        blob->release();
        throw;
    }
    // The read-only transaction is committed only after the blob has been closed.
    tx.Commit();
    return out;
}

} // namespace fb
