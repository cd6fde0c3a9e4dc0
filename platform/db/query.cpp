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

namespace {

// What a user who cannot read the engine's English needs first: what
// happened and what to do. The engine's or the layer's own text follows.
const QString kConflictText = QStringLiteral(
    "มีผู้ใช้อื่นแก้ไขรายการนี้ไปก่อนแล้ว สิ่งที่ท่านพิมพ์ยังอยู่ครบ\n"
    "กดบันทึกอีกครั้งเพื่อใช้ข้อมูลของท่าน หรือกดยกเลิกเพื่อดูข้อมูลที่ผู้ใช้อื่นแก้ไว้");

bool IsUpdateConflict(const QString &error)
{
    return error.contains(QLatin1String("update conflicts with concurrent update"));
}

} // namespace

void TIBQuery::InternalPost(bool inserting)
{
    bool wroteBlob = false;
    for (const Cell &c : editRow_)
        wroteBlob |= c.blobLoaded;
    if (inserting) {
        ExecuteModify(InsertSQL, editRow_, oldRow_);
    } else {
        CheckNotChangedElsewhere();
        uint64_t affected = 0;
        try {
            affected = ExecuteModify(ModifySQL, editRow_, oldRow_);
        } catch (const EDatabaseError &e) {
            const QString why = QString::fromUtf8(e.what());
            if (!IsUpdateConflict(why))
                throw;
            // Another desk saved the row while this one edited it.
            Row stored;
            if (ReadStoredRow(oldRow_, &stored, nullptr))
                RefuseConflict(stored, why);
            throw EUpdateConflict((kConflictText + QStringLiteral("\n\n") + why).toStdString());
        }
        if (affected == 0) {
            // Another desk deleted the row (or its folder) meanwhile: saying so
            // keeps the edit in the form instead of losing it without a word.
            throw EDatabaseError(Name.toStdString() + ": the row no longer exists; another user has deleted it");
        }
    }
    // A written blob is known by its new stored id only after the commit:
    // read the row back so its bytes need not stay in memory.
    if (wroteBlob)
        RefetchCurrent();
}

QString TIBQuery::RowSelect() const
{
    // "UPDATE table SET ... WHERE cond" gives the table and the condition.
    static const QRegularExpression re(QStringLiteral("^\\s*UPDATE\\s+(\\S+)\\s+SET\\s.*\\sWHERE\\s(.*)$"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m = re.match(ModifySQL);
    return m.hasMatch() ? QStringLiteral("SELECT * FROM %1 WHERE %2").arg(m.captured(1), m.captured(2)) : QString();
}

bool TIBQuery::ReadStoredRow(const Row &keyRow, Row *stored, fb::EditTransaction *within)
{
    const QString select = RowSelect();
    if (select.isEmpty())
        return false;
    QStringList names;
    QString sql = fb::ConvertNamedParams(select, &names);
    std::vector<QVariant> params;
    for (const QString &n : names) {
        TField *f = FindField(n.startsWith(QLatin1String("OLD_")) ? n.mid(4) : n);
        int col = f ? ColumnOf(f) : -1;
        params.push_back(col >= 0 ? keyRow[col].value : QVariant());
    }
    std::vector<fb::Column> cols;
    std::vector<fb::Values> rows;
    Database()->impl()->conn.Select(sql, params, &cols, &rows, within);
    if (rows.size() != 1)
        return false;
    *stored = keyRow;
    for (size_t c = 0; c < cols.size(); ++c) {
        TField *f = FindField(cols[c].name);
        int col = f ? ColumnOf(f) : -1;
        if (col < 0)
            continue;
        Cell &cell = (*stored)[col];
        if (cols[c].type == ftBlob) {
            cell.value = QVariant();
            cell.blobLoaded = false;
            cell.blobId = rows[0][c].isNull() ? QByteArray() : rows[0][c].toByteArray();
        } else {
            cell.value = rows[0][c];
        }
    }
    return true;
}

void TIBQuery::RefetchCurrent()
{
    Row stored;
    if (ReadStoredRow(editRow_, &stored, nullptr))
        editRow_ = std::move(stored);
}

void TIBQuery::CheckNotChangedElsewhere()
{
    // Only a server has other desks; the embedded archive posts as it always did.
    if (Database()->Server.isEmpty())
        return;
    // Read in the transaction the update will run in: a change committed
    // after this read makes the update itself fail as a conflict.
    if (!edit_)
        edit_ = Database()->impl()->conn.BeginEdit();
    Row stored;
    if (!ReadStoredRow(oldRow_, &stored, edit_.get()))
        return; // gone: the update finds no row and says so
    QStringList changed;
    for (size_t col = 0; col < stored.size() && col < fieldOfColumn_.size(); ++col) {
        if (fieldOfColumn_[col] < 0)
            continue;
        const TField *f = Fields()[fieldOfColumn_[col]];
        // A blob's id is no proof of a change: pages are compared by the
        // engine's own conflict check while they are edited.
        if (f->DataType == ftBlob || stored[col].value == oldRow_[col].value)
            continue;
        if (ServerKeptFields.contains(f->FieldName, Qt::CaseInsensitive)) {
            editRow_[col].value = oldRow_[col].value = stored[col].value;
            continue;
        }
        changed << f->FieldName;
    }
    if (!changed.isEmpty())
        RefuseConflict(stored, QStringLiteral("%1: another user changed %2 of this row after it was read here")
                                   .arg(Name, changed.join(QStringLiteral(", "))));
}

void TIBQuery::RefuseConflict(const Row &stored, const QString &why)
{
    // Nothing typed is lost: what this desk changed stays, every other
    // column takes the stored value, so saving again undoes nobody's work.
    for (size_t col = 0; col < stored.size() && col < editRow_.size(); ++col) {
        Cell &edit = editRow_[col];
        Cell &old = oldRow_[col];
        const bool untouched =
            edit.blobLoaded == old.blobLoaded && edit.value == old.value && edit.blobId == old.blobId;
        if (untouched)
            edit = stored[col];
        old = stored[col];
    }
    oldRowIsStored_ = true;
    edit_.reset();
    throw EUpdateConflict((kConflictText + QStringLiteral("\n\n") + why).toStdString());
}

void TIBQuery::InternalDelete() { ExecuteModify(DeleteSQL, oldRow_, oldRow_); }

void TIBQuery::InternalReadBlob(const QByteArray &blobId, QByteArray &bytes) const
{
    Database()->impl()->conn.ReadBlob(blobId, bytes);
}

int64_t TIBQuery::InternalBlobSize(const QByteArray &blobId) const
{
    return Database()->impl()->conn.BlobLength(blobId);
}
