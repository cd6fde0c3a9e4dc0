#pragma once
// The dataset on a Firebird connection, with its four statements.
#include <QString>
#include <QStringList>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <memory>

namespace fb {
class EditTransaction;
}

// The updatable query dataset on a Firebird connection.
class TIBQuery : public TDataSet {
public:
    explicit TIBQuery(TIBDatabase *db);
    ~TIBQuery() override;

    QString SelectSQL;
    QString InsertSQL;
    QString ModifySQL;
    QString DeleteSQL;
    // Columns the server keeps itself (by triggers): a different stored
    // value there is taken over when posting, never a conflict.
    QStringList ServerKeptFields;

protected:
    void InternalOpen() override;
    void InternalPost(bool inserting) override;
    void InternalDelete() override;
    void InternalReadBlob(const QByteArray &blobId, QByteArray &bytes) const override;
    int64_t InternalBlobSize(const QByteArray &blobId) const override;

    void InternalPrepare() override;
    QStringList KeyFields() const override;
    void InternalEdit() override;
    void InternalEndEdit() override;

private:
    uint64_t ExecuteModify(const QString &sql, const Row &current, const Row &old);
    void RefetchCurrent();
    // "SELECT * FROM table WHERE cond" of the update statement's row.
    QString RowSelect() const;
    // The row as stored now, found by keyRow's key; false when it is gone.
    bool ReadStoredRow(const Row &keyRow, Row *stored, fb::EditTransaction *within);
    // On a server: refuses the post when another desk changed the row since
    // this dataset read it.
    void CheckNotChangedElsewhere();
    [[noreturn]] void RefuseConflict(const Row &stored, const QString &why);
    QString preparedSelect_;
    // On a server, the transaction the row being edited will be updated in.
    std::unique_ptr<fb::EditTransaction> edit_;
};
