/*
 * Connects a TIBDatabase to Firebird through the fb::Connection held in its Impl. Statements
 * attach on demand, and Disconnect closes every registered TIBQuery before detaching. Statements
 * run here take no parameters and go straight to the connection.
 */
#include "platform/db/connection.h"

#include <QFile>

#include "platform/db/connectionimpl.h"
#include "platform/db/query.h"

TIBDatabase::TIBDatabase() : d_(std::make_unique<Impl>()) {}

TIBDatabase::~TIBDatabase()
{
    // Disconnect can throw from a dataset's Close or from the detach; a destructor must not let
    // that escape, so the error is dropped.
    try {
        Disconnect();
    } catch (...) {}
}

bool TIBDatabase::Connected() const { return d_->conn.Attached(); }

int64_t TIBDatabase::BlobsRead() const { return d_->conn.BlobsRead(); }

QString TIBDatabase::ConnectionString() const { return Server.isEmpty() ? Path : Server + QLatin1Char(':') + Path; }

// This sets an environment variable, so it only counts if set before the engine reads it.
void TIBDatabase::SetLockFolder(const QString &folder) { qputenv("FIREBIRD_LOCK", QFile::encodeName(folder)); }

void TIBDatabase::Connect()
{
    // When already attached this does nothing, and OnBeforeConnect is not run again.
    if (Connected())
        return;
    if (OnBeforeConnect)
        OnBeforeConnect();
    // Passes Server.isEmpty(), which marks the embedded case.
    d_->conn.Attach(ConnectionString(), UserName, Password, Server.isEmpty());
}

void TIBDatabase::Disconnect()
{
    // Copy: closing a dataset may make detail datasets react.
    std::vector<TIBQuery *> open = d_->datasets;
    for (TIBQuery *q : open)
        q->Close();
    d_->conn.Detach();
}

int64_t TIBDatabase::GenId(const QString &generator, int increment)
{
    Connect();
    // The generator name is pasted into the text, not bound; e.g. ("G_ID", 1) runs SELECT
    // GEN_ID(G_ID, 1) FROM RDB$DATABASE.
    fb::Values v =
        d_->conn.Execute(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generator).arg(increment), {});
    if (v.empty() || v[0].isNull())
        throw EDatabaseError("Generator " + generator.toStdString() + " gave no value");
    return v[0].toLongLong();
}

void TIBDatabase::ExecuteProcedure(const QString &name)
{
    Connect();
    d_->conn.Execute(QStringLiteral("EXECUTE PROCEDURE %1").arg(name), {});
}

void TIBDatabase::ExecuteImmediate(const QString &sql)
{
    Connect();
    d_->conn.Execute(sql, {});
}

void TIBDatabase::attachDataset(TIBQuery *q) { d_->datasets.push_back(q); }

void TIBDatabase::detachDataset(TIBQuery *q) { std::erase(d_->datasets, q); }
