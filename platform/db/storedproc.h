#pragma once
#include <QString>

#include "platform/db/connection.h"

// A stored procedure without parameters, run by name.
class TIBStoredProc {
public:
    explicit TIBStoredProc(TIBDatabase *db) : db_(db) {}
    QString Name;
    QString StoredProcName;
    void ExecProc() { db_->ExecuteProcedure(StoredProcName); }
    TIBDatabase *Database() const { return db_; }

private:
    TIBDatabase *db_;
};
