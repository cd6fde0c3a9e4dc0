#pragma once
// The Firebird side of a connection: attachment, prepared statements, short
// transactions and blobs. Only the connection, query and service code include this.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/field.h"

namespace Firebird {
class IMaster;
class IAttachment;
class ITransaction;
class IStatement;
class IMessageMetadata;
} // namespace Firebird

namespace fb {

Firebird::IMaster *Master();
// Formats a Firebird status vector into its message text.
QString StatusText(const void *status);

// Makes sure the embedded engine has a lock folder the current user owns, and
// that the engine is shut down when the process exits.
void PrepareEnvironment();
// Stops the engine's threads and closes what is still attached.
void ShutdownEngine();

// Rewrites ":NAME" parameters to "?" (outside strings and comments) and
// returns their names in order.
QString ConvertNamedParams(const QString &sql, QStringList *names);

struct Column {
    QString name;
    TFieldType type;
    int size; // characters for strings
};

// One fetched row: values in column order; blob columns hold their 8-byte id
// as a QByteArray (null QVariant for a null blob).
using Values = std::vector<QVariant>;

// A snapshot transaction that lasts from the moment a row goes into editing
// until it is posted. The row's update runs inside it, so when another
// connection has changed the same row and committed in the meantime the
// engine refuses the update with its own update-conflict error instead of
// letting the later post silently overwrite the earlier one. Rolled back when
// dropped without a commit.
class EditTransaction {
public:
    ~EditTransaction();
    EditTransaction(const EditTransaction &) = delete;
    EditTransaction &operator=(const EditTransaction &) = delete;

private:
    friend class Connection;
    explicit EditTransaction(Firebird::ITransaction *tra) : tra_(tra) {}
    Firebird::ITransaction *tra_;
};

class Connection {
public:
    Connection();
    ~Connection();

    void Attach(const QString &connectionString, const QString &user, const QString &password, bool embedded);
    void Detach();
    // Deletes the attached database; detached afterwards.
    void Drop();
    bool Attached() const { return att_ != nullptr; }
    // Forgets the statements prepared so far: after a change of what they
    // use (a procedure replaced), the next run prepares them anew.
    void ForgetStatements();

    // Runs a select with positional parameters; fills columns and rows. In
    // its own read-only transaction, or inside an edit's when one is given
    // (which stays open).
    void Select(const QString &sql, const std::vector<QVariant> &params, std::vector<Column> *columns,
                std::vector<Values> *rows, EditTransaction *within = nullptr);
    // Runs a statement that returns at most one row, committed at once.
    // Parameters that are QByteArray with blobs[i] set are written as new blobs.
    // Inside an edit transaction when one is given (it is committed and
    // spent then); affected receives the number of rows the statement changed.
    Values Execute(const QString &sql, const std::vector<QVariant> &params, const std::vector<bool> &isBlobData = {},
                   std::unique_ptr<EditTransaction> edit = {}, uint64_t *affected = nullptr);
    // One statement to run, with its parameters as Execute takes them.
    struct Statement {
        QString sql;
        std::vector<QVariant> params;
        std::vector<bool> isBlobData;
    };
    // Runs the statements in order in one transaction, committed after the
    // last (nothing is kept when one fails); the row each returned, in order.
    std::vector<Values> ExecuteEach(const std::vector<Statement> &statements);
    std::unique_ptr<EditTransaction> BeginEdit();
    QByteArray ReadBlob(const QByteArray &blobId);
    // The stored length of a blob, asked of the engine without reading it.
    int64_t BlobLength(const QByteArray &blobId);
    // How many blobs this connection has read (a folder must open without reading its pages).
    int64_t BlobsRead() const { return blobsRead_; }

private:
    struct Prepared;
    Prepared &Prepare(const QString &sql, Firebird::ITransaction *tra);
    Values Run(const QString &sql, const std::vector<QVariant> &params, const std::vector<bool> &isBlobData,
               Firebird::ITransaction *tra, uint64_t *affected);
    Firebird::ITransaction *Start(bool readOnly);
    Firebird::IAttachment *att_ = nullptr;
    int64_t blobsRead_ = 0;
    std::map<QString, std::unique_ptr<Prepared>> statements_;
};

} // namespace fb
