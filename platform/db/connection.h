#pragma once
// One connection to a Firebird database. The embedded engine opens a local
// file when Server is empty; a Firebird server is used when it is set. The
// datasets of the connection (TIBQuery) open it on first use.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/error.h"

// Every failure of the database layer: the server's or the layer's own message.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// A post refused because another user changed the row after this dataset
// read it; the edit is kept, merged with the other user's values in the
// columns this one did not change.
class EUpdateConflict : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

class TIBQuery;

class TIBDatabase {
public:
    TIBDatabase();
    ~TIBDatabase();
    TIBDatabase(const TIBDatabase &) = delete;
    TIBDatabase &operator=(const TIBDatabase &) = delete;

    QString Name;   // component name, for messages
    QString Path;   // database file (or alias on a server)
    QString Server; // empty: embedded engine on a local file
    QString UserName = QStringLiteral("SYSDBA");
    QString Password = QStringLiteral("masterkey");
    bool LoginPrompt = false;
    std::function<void()> OnBeforeConnect;

    bool Connected() const;
    void Connect();    // runs OnBeforeConnect, then attaches
    void Disconnect(); // closes every dataset of the connection, then detaches

    // Next value of a generator after adding increment; committed at once.
    int64_t GenId(const QString &generator, int increment = 1);
    // Runs a stored procedure without parameters and commits.
    void ExecuteProcedure(const QString &name);
    // Runs one statement with no parameters and commits (for tools and tests).
    void ExecuteImmediate(const QString &sql);

    // Blobs read since the connection was made (pages and attached files are
    // read only when asked for).
    int64_t BlobsRead() const;

    // The connection string handed to the client library for Path and Server.
    QString ConnectionString() const;

    // Where the embedded engine keeps its lock files. Set before the first
    // connection of the process; by default a folder of the current user.
    static void SetLockFolder(const QString &folder);

    struct Impl;
    Impl *impl() const { return d_.get(); }

private:
    friend class TIBQuery;
    void attachDataset(TIBQuery *q);
    void detachDataset(TIBQuery *q);
    std::unique_ptr<Impl> d_;
};
