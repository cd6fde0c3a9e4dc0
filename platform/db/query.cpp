#include "platform/db/query.h"

#include <QRegularExpression>

#include "platform/db/connectionimpl.h"

// ------------------------------------------------------------------- ib query

TIBQuery::TIBQuery(TIBDatabase *db) : TDataSet(db) { db->attachDataset(this); }

TIBQuery::~TIBQuery() { Database()->detachDataset(this); }

void TIBQuery::InternalOpen()
{
    Database()->Connect();
    InternalPrepare();
    QStringList names;
    QString sql = fb::ConvertNamedParams(SelectSQL, &names);
    std::vector<fb::Column> cols;
    std::vector<fb::Values> rows;
    params_.resize(selectParamNames_.size());
    Database()->impl()->conn.Select(sql, params_, &cols, &rows);
    QStringList colNames;
    std::vector<TFieldType> types;
    std::vector<int> sizes;
    for (const auto &c : cols) {
        colNames << c.name;
        types.push_back(c.type);
        sizes.push_back(c.size);
    }
    BindColumns(colNames, types, sizes);
    rows_.clear();
    rows_.reserve(rows.size());
    for (auto &vals : rows) {
        Row r(vals.size());
        for (size_t c = 0; c < vals.size(); ++c) {
            if (types[c] == ftBlob) {
                if (!vals[c].isNull())
                    r[c].blobId = vals[c].toByteArray();
            } else {
                r[c].value = std::move(vals[c]);
            }
        }
        rows_.push_back(std::move(r));
    }
}

uint64_t TIBQuery::ExecuteModify(const QString &statement, const Row &current, const Row &old)
{
    QStringList names;
    QString sql = fb::ConvertNamedParams(statement, &names);
    std::vector<QVariant> params;
    std::vector<bool> blobData;
    for (const QString &n : names) {
        bool isOld = n.startsWith(QLatin1String("OLD_"));
        TField *f = FindField(isOld ? n.mid(4) : n);
        if (!f && !isOld)
            f = FindField(n);
        int col = f ? ColumnOf(f) : -1;
        if (col < 0) {
            params.emplace_back();
            blobData.push_back(false);
            continue;
        }
        const Cell &c = isOld ? old[col] : current[col];
        if (f->DataType == ftBlob) {
            if (c.blobLoaded) {
                params.push_back(c.value.isNull() ? QVariant() : c.value);
                blobData.push_back(!c.value.isNull());
            } else {
                params.push_back(c.blobId.isEmpty() ? QVariant() : QVariant(c.blobId));
                blobData.push_back(false);
            }
        } else {
            params.push_back(c.value);
            blobData.push_back(false);
        }
    }
    // An update runs in the transaction its editing began in (on a server);
    // a failed one leaves none behind, so posting again saves this edit.
    uint64_t affected = 0;
    Database()->impl()->conn.Execute(sql, params, blobData, std::move(edit_), &affected);
    return affected;
}

void TIBQuery::InternalEdit()
{
    // Only a server has other desks whose posts could meet this one; on the
    // embedded engine the program is the only writer.
    edit_.reset();
    if (!Database()->Server.isEmpty()) {
        Database()->Connect();
        edit_ = Database()->impl()->conn.BeginEdit();
    }
}

void TIBQuery::InternalEndEdit() { edit_.reset(); }

void TIBQuery::InternalPrepare()
{
    if (preparedSelect_ == SelectSQL && !SelectSQL.isEmpty())
        return;
    QStringList names;
    fb::ConvertNamedParams(SelectSQL, &names);
    selectParamNames_ = names;
    params_.resize(names.size());
    preparedSelect_ = SelectSQL;
}

QStringList TIBQuery::KeyFields() const
{
    // The delete statement names the row by its old key values.
    QStringList names, keys;
    fb::ConvertNamedParams(DeleteSQL, &names);
    for (const QString &n : names)
        if (n.startsWith(QLatin1String("OLD_")))
            keys << n.mid(4);
    return keys;
}

void TIBQuery::InternalPost(bool inserting)
{
    bool wroteBlob = false;
    for (const Cell &c : editRow_)
        wroteBlob |= c.blobLoaded;
    if (inserting) {
        ExecuteModify(InsertSQL, editRow_, oldRow_);
    } else if (ExecuteModify(ModifySQL, editRow_, oldRow_) == 0) {
        // Another desk deleted the row (or its folder) meanwhile: saying so
        // keeps the edit in the form instead of losing it without a word.
        throw EDatabaseError(Name.toStdString() + ": the row no longer exists; another user has deleted it");
    }
    // A written blob is known by its new stored id only after the commit:
    // read the row back so its bytes need not stay in memory.
    if (wroteBlob)
        RefetchCurrent();
}

void TIBQuery::RefetchCurrent()
{
    // "UPDATE table SET ... WHERE cond" gives the table and the condition.
    static const QRegularExpression re(QStringLiteral("^\\s*UPDATE\\s+(\\S+)\\s+SET\\s.*\\sWHERE\\s(.*)$"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m = re.match(ModifySQL);
    if (!m.hasMatch())
        return;
    QStringList names;
    QString sql =
        fb::ConvertNamedParams(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(m.captured(1), m.captured(2)), &names);
    std::vector<QVariant> params;
    for (const QString &n : names) {
        TField *f = FindField(n.startsWith(QLatin1String("OLD_")) ? n.mid(4) : n);
        int col = f ? ColumnOf(f) : -1;
        params.push_back(col >= 0 ? editRow_[col].value : QVariant());
    }
    std::vector<fb::Column> cols;
    std::vector<fb::Values> rows;
    Database()->impl()->conn.Select(sql, params, &cols, &rows);
    if (rows.size() != 1)
        return;
    for (size_t c = 0; c < cols.size(); ++c) {
        TField *f = FindField(cols[c].name);
        int col = f ? ColumnOf(f) : -1;
        if (col < 0)
            continue;
        Cell &cell = editRow_[col];
        if (cols[c].type == ftBlob) {
            cell.value = QVariant();
            cell.blobLoaded = false;
            cell.blobId = rows[0][c].isNull() ? QByteArray() : rows[0][c].toByteArray();
        } else {
            cell.value = rows[0][c];
        }
    }
}

void TIBQuery::InternalDelete() { ExecuteModify(DeleteSQL, oldRow_, oldRow_); }

QByteArray TIBQuery::InternalReadBlob(const QByteArray &blobId) const
{
    return Database()->impl()->conn.ReadBlob(blobId);
}

int64_t TIBQuery::InternalBlobSize(const QByteArray &blobId) const
{
    return Database()->impl()->conn.BlobLength(blobId);
}
