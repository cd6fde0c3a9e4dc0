/*
 * Implements the buffered dataset: fields and their mapping to columns, select parameters,
 * master-detail re-queries, navigation over a filtered list of rows, and the insert, edit, post,
 * cancel and delete cycle. rows_ holds every fetched row, visible_ maps each 0-based visible
 * position to an index in rows_, and cur_ is a position in visible_. Edits go to editRow_, with
 * oldRow_ keeping the values from before, and field reads go through CellOf, which picks editRow_
 * while editing. Subclasses fill rows_ in InternalOpen and call BindColumns. Navigation and edits
 * need an open dataset: CheckActive raises otherwise.
 */
#include "platform/db/dataset.h"

#include <algorithm>

#include <QTextBoundaryFinder>

#include "platform/db/connection.h"
#include "platform/db/datasource.h"

// ------------------------------------------------------------------- dataset

QString CutToCharacters(const QString &text, int size)
{
    // The column counts code points, not UTF-16 units.
    if (text.toUcs4().size() <= size)
        return text;
    // Cut where a reader would: after the last whole character cluster that
    // fits, so a Thai consonant never loses the vowel or tone mark above or
    // below it ("น้ำ" goes whole or not at all).
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    // kept is the UTF-16 length of the prefix kept so far, points counts code points up to the
    // latest boundary, and last is where the next cluster starts. For example, with size 3 and
    // clusters of 1, 1 and 3 code points, points goes 1, 2, 5; the third cluster breaks the loop
    // and 2 units are kept.
    int kept = 0, points = 0, last = 0;
    // The finder starts at position 0, so the first boundary it returns ends the first cluster; it
    // returns -1 past the end, which stops the loop.
    for (int at = clusters.toNextBoundary(); at > 0; at = clusters.toNextBoundary()) {
        points += QStringView(text).mid(last, at - last).toUcs4().size();
        if (points > size)
            break;
        kept = at;
        last = at;
    }
    // When even the first cluster is over size, kept stays 0 and the result is empty.
    return text.left(kept);
}

// Returns the UTF-16 index of the first character in the control category, or -1 when there is
// none; "ab\tc" gives 2.
int FirstControlCharacter(const QString &text)
{
    for (int i = 0; i < text.size(); ++i)
        if (text[i].category() == QChar::Other_Control)
            return i;
    return -1;
}

TDataSet::TDataSet(TIBDatabase *db) : db_(db) {}

// Unlinks from the master first. The loop iterates a copy of sources_, so it does not depend on
// that list while each source lets go.
TDataSet::~TDataSet()
{
    SetMasterSource(nullptr);
    for (TDataSource *src : std::vector<TDataSource *>(sources_))
        src->SetDataSet(nullptr);
}

// index_ is the field's position in fields_. Setting persistent_ stops BindColumns from making
// fields out of the statement's columns, so only declared fields get bound.
TField *TDataSet::AddField(const QString &name, const QString &fieldName, TFieldType type, int size, bool required,
                           bool visible, const QString &label, int width)
{
    auto f = std::make_unique<TField>(this, fieldName, type, size);
    f->Name = name;
    f->Required = required;
    f->Visible = visible;
    f->DisplayLabel = label;
    f->DisplayWidth = width;
    f->index_ = static_cast<int>(fields_.size());
    fields_.push_back(f.get());
    ownedFields_.push_back(std::move(f));
    persistent_ = true;
    return fields_.back();
}

// This is a linear search, and the first field whose column name matches wins.
TField *TDataSet::FindField(const QString &fieldName) const
{
    for (TField *f : fields_)
        if (f->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &fieldName) const
{
    TField *f = FindField(fieldName);
    if (!f)
        throw EDatabaseError(Name.toStdString() + ": Field '" + fieldName.toStdString() + "' not found");
    return f;
}

// Prepares first, so the names are known before the dataset is ever opened.
QStringList TDataSet::ParamNames()
{
    InternalPrepare();
    return selectParamNames_;
}

// Names are matched upper-cased against selectParamNames_, so that list must hold upper-case names
// for a match.
void TDataSet::SetParam(const QString &name, const QVariant &value)
{
    InternalPrepare();
    int i = selectParamNames_.indexOf(name.toUpper());
    if (i < 0)
        throw EDatabaseError(Name.toStdString() + ": Parameter '" + name.toStdString() + "' not found");
    SetParam(i, value);
}

// Grows params_ with null values as needed: on an empty list, SetParam(3, x) makes four entries,
// and the first three are null.
void TDataSet::SetParam(int index, const QVariant &value)
{
    if (index < 0)
        throw EDatabaseError("Parameter index out of range");
    if (static_cast<size_t>(index) >= params_.size())
        params_.resize(index + 1);
    params_[index] = value;
}

// This does not prepare, so before the first prepare it returns null for any name.
QVariant TDataSet::Param(const QString &name) const
{
    int i = selectParamNames_.indexOf(name.toUpper());
    return i >= 0 && static_cast<size_t>(i) < params_.size() ? params_[i] : QVariant();
}

// Leaves the old master's listeners and details before joining the new one. The listener skips
// FieldChanged for master columns that are not select parameters, so editing unrelated master
// values causes no re-query. Every other event, and FieldChanged without a field, goes to
// MasterChanged.
void TDataSet::SetMasterSource(TDataSource *master)
{
    if (master_) {
        if (masterListener_ >= 0)
            master_->RemoveListener(masterListener_);
        std::erase(master_->details_, this);
    }
    master_ = master;
    masterListener_ = -1;
    if (master_) {
        master_->details_.push_back(this);
        masterListener_ = master_->AddListener([this](TDataEvent e, TField *f) {
            if (e == TDataEvent::FieldChanged && f && !selectParamNames_.contains(f->FieldName.toUpper()))
                return;
            MasterChanged();
        });
    }
}

// Only parameters named like a master field are set. A closed or empty master gives null, and
// parameters with no such master field keep their values.
void TDataSet::ApplyMasterParams()
{
    if (!master_ || !master_->DataSet())
        return;
    TDataSet *m = master_->DataSet();
    for (int i = 0; i < selectParamNames_.size(); ++i) {
        TField *mf = m->FindField(selectParamNames_[i]);
        if (mf)
            SetParam(i, m->Active() && !m->IsEmpty() ? mf->Value() : QVariant());
    }
}

// A closed detail ignores its master, and Open takes the master's values later.
void TDataSet::MasterChanged()
{
    if (!Active())
        return;
    std::vector<QVariant> before = params_;
    ApplyMasterParams();
    TDataSet *m = master_ ? master_->DataSet() : nullptr;
    // It skips the re-query only when the parameters are unchanged and the master is open. A
    // closed master always empties the detail.
    if (params_ == before && m && m->Active())
        return;
    // Re-query for the new master row; an unfinished edit here belongs to the
    // old master row and is dropped, as closing a dataset drops it.
    if (state_ == dsEdit || state_ == dsInsert)
        Cancel();
    // With no open master there is nothing to query by, so the rows are cleared without touching
    // the database.
    if (!m || !m->Active()) {
        rows_.clear();
        Rebuild(0);
        Notify(TDataEvent::RowsChanged);
        Notify(TDataEvent::Scrolled);
        return;
    }
    // The re-fetch puts the first row current.
    InternalOpen();
    Rebuild(0);
    Notify(TDataEvent::RowsChanged);
    Notify(TDataEvent::Scrolled);
    if (AfterScroll)
        AfterScroll(*this);
}

// The order matters: parameter names and master values must be set before the fetch. The state is
// set to browse before Rebuild, and Rebuild runs before the notifications, so listeners and
// handlers already see rows and a current row.
void TDataSet::Open()
{
    if (Active())
        return;
    InternalPrepare();
    ApplyMasterParams();
    InternalOpen();
    state_ = dsBrowse;
    Rebuild(0);
    Notify(TDataEvent::Opened);
    if (AfterOpen)
        AfterOpen(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

// BeforeClose runs while the dataset is still open. A pending edit or insert is discarded, not
// posted. Only an edit calls InternalEndEdit.
void TDataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    if (state_ == dsEdit)
        InternalEndEdit();
    rows_.clear();
    visible_.clear();
    editRow_.clear();
    oldRow_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    filter_ = nullptr; // a search condition ends with the dataset
    state_ = dsInactive;
    Notify(TDataEvent::Closed);
}

bool TDataSet::IsEmpty() const { return visible_.empty(); }

int TDataSet::RecordCount() const { return static_cast<int>(visible_.size()); }

// This gives 0 when empty, since cur_ is -1 then.
int TDataSet::RecNo() const { return cur_ + 1; }

// Out-of-range numbers are clamped: 0 or less goes to the first row, and 99 on five rows goes to
// the fifth.
void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowse();
    if (visible_.empty())
        return;
    MoveTo(std::clamp(recNo - 1, 0, static_cast<int>(visible_.size()) - 1));
}

void TDataSet::CheckActive() const
{
    if (state_ == dsInactive)
        throw EDatabaseError(Name.toStdString() + ": Cannot perform this operation on a closed dataset");
}

// A pending insert or edit is posted before any move. If Post raises, the move does not happen.
void TDataSet::CheckBrowse()
{
    if (state_ == dsEdit || state_ == dsInsert)
        Post();
}

// With a filter, each candidate row is made current before the predicate runs, since the predicate
// reads it through the fields. keepRow is then clamped: with five rows, a filter keeping two, and
// keepRow 4, cur_ becomes 1. This method sends no notifications; its callers do.
void TDataSet::Rebuild(int keepRow)
{
    visible_.clear();
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        if (filter_) {
            // The filter reads through the fields, which look at the current row.
            visible_.push_back(i);
            cur_ = static_cast<int>(visible_.size()) - 1;
            bool keep = filter_(*this);
            if (!keep)
                visible_.pop_back();
        } else {
            visible_.push_back(i);
        }
    }
    if (visible_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
    } else {
        cur_ = std::clamp(keepRow, 0, static_cast<int>(visible_.size()) - 1);
        eof_ = bof_ = false;
    }
}

// This clears eof_ and bof_. Scrolled and AfterScroll fire only when the position really changes.
void TDataSet::MoveTo(int visibleRow)
{
    int old = cur_;
    cur_ = visibleRow;
    eof_ = bof_ = false;
    if (old != cur_) {
        Notify(TDataEvent::Scrolled);
        if (AfterScroll)
            AfterScroll(*this);
    }
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowse();
    if (visible_.empty())
        return;
    MoveTo(0);
    // MoveTo cleared bof_, so it is set again to mark the first row.
    bof_ = true;
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowse();
    if (visible_.empty())
        return;
    MoveTo(static_cast<int>(visible_.size()) - 1);
    eof_ = true;
}

// On the last row this sets eof_ without moving, which ends a First/Eof/Next loop after the last
// row was handled.
void TDataSet::Next()
{
    CheckActive();
    CheckBrowse();
    if (visible_.empty() || cur_ + 1 >= static_cast<int>(visible_.size())) {
        eof_ = true;
        return;
    }
    MoveTo(cur_ + 1);
}

void TDataSet::Prior()
{
    CheckActive();
    CheckBrowse();
    if (visible_.empty() || cur_ <= 0) {
        bof_ = true;
        return;
    }
    MoveTo(cur_ - 1);
}

// Only visible rows are searched, in order. Strings are compared as text and integers as 64-bit
// values, and a null never matches either. Other kinds use QVariant equality. A field without a
// column never matches.
bool TDataSet::Locate(const QString &fieldName, const QVariant &value)
{
    CheckActive();
    CheckBrowse();
    TField *f = FieldByName(fieldName);
    int col = ColumnOf(f);
    if (col < 0)
        return false;
    for (int i = 0; i < static_cast<int>(visible_.size()); ++i) {
        const QVariant &v = rows_[visible_[i]][col].value;
        bool match;
        if (f->DataType == ftString)
            match = !v.isNull() && v.toString() == value.toString();
        else if (f->DataType == ftInteger)
            match = !v.isNull() && v.toLongLong() == value.toLongLong();
        else
            match = v == value;
        if (match) {
            MoveTo(i);
            return true;
        }
    }
    return false;
}

// A copy of the current row is taken before the re-fetch. The old position, clamped to the new row
// count, is the fallback when KeyFields is empty or no row has the same key values. The key
// columns are read at the same column indices in the old and the new rows.
void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowse();
    // The current row is found again by its key after the re-fetch.
    Row current = cur_ >= 0 ? rows_[visible_[cur_]] : Row();
    int oldIndex = cur_;
    InternalOpen();
    int keep = std::max(oldIndex, 0);
    Rebuild(keep);
    if (!current.empty()) {
        std::vector<int> keyCols;
        for (const QString &k : KeyFields())
            if (TField *f = FindField(k); f && ColumnOf(f) >= 0)
                keyCols.push_back(ColumnOf(f));
        for (int i = 0; i < static_cast<int>(visible_.size()) && !keyCols.empty(); ++i) {
            const Row &r = rows_[visible_[i]];
            bool same = std::all_of(keyCols.begin(), keyCols.end(), [&](int c) {
                return static_cast<size_t>(c) < current.size() && r[c].value == current[c].value;
            });
            if (same) {
                cur_ = i;
                break;
            }
        }
    }
    Notify(TDataEvent::RowsChanged);
    Notify(TDataEvent::Scrolled);
}

// The new row goes before the current row, or at the end when appending or empty. Later entries of
// visible_ are shifted to the new physical index. For example, with visible_ {0,2,5} and cur_ 1,
// physical is 2, the shift gives {0,3,6}, and the insertion gives {0,2,3,6}, with cur_ 1 on the
// new row.
void TDataSet::StartNewRow(bool append)
{
    CheckActive();
    CheckBrowse();
    // The row gets one cell per statement column, or no cells when no fields are bound.
    Row row(colOfField_.empty() ? 0 : fieldOfColumn_.size());
    int at = append || visible_.empty() ? static_cast<int>(visible_.size()) : cur_;
    int physical = at < static_cast<int>(visible_.size()) ? visible_[at] : static_cast<int>(rows_.size());
    rows_.insert(rows_.begin() + physical, row);
    for (int &v : visible_)
        if (v >= physical)
            ++v;
    visible_.insert(visible_.begin() + at, physical);
    cur_ = at;
    eof_ = bof_ = false;
    editRow_ = row;
    oldRow_ = row;
    state_ = dsInsert;
    // Columns named like a master parameter and still null come from the master.
    if (master_ && master_->DataSet() && master_->DataSet()->Active()) {
        TDataSet *m = master_->DataSet();
        for (const QString &p : selectParamNames_) {
            TField *own = FindField(p);
            TField *mf = m->FindField(p);
            if (own && mf && ColumnOf(own) >= 0 && editRow_[ColumnOf(own)].value.isNull())
                editRow_[ColumnOf(own)].value = m->IsEmpty() ? QVariant() : mf->Value();
        }
    }
    // Cancel removes the half-made row, with its notifications, before the error goes on to the
    // caller.
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        // No row is started when its defaults cannot be had.
        Cancel();
        throw;
    }
    Notify(TDataEvent::RowsChanged);
    Notify(TDataEvent::StateChanged);
    Notify(TDataEvent::Scrolled);
}

void TDataSet::RemoveCurrentRow()
{
    int physical = visible_[cur_];
    rows_.erase(rows_.begin() + physical);
    visible_.erase(visible_.begin() + cur_);
    for (int &v : visible_)
        if (v > physical)
            --v;
    if (visible_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
    } else {
        cur_ = std::min(cur_, static_cast<int>(visible_.size()) - 1);
        eof_ = bof_ = false;
    }
}

void TDataSet::Insert() { StartNewRow(false); }
void TDataSet::Append() { StartNewRow(true); }

// An edit already under way is left as it is. editRow_ and oldRow_ start as copies of the stored
// row.
void TDataSet::Edit()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    if (visible_.empty()) {
        Insert();
        return;
    }
    InternalEdit();
    editRow_ = rows_[visible_[cur_]];
    oldRow_ = editRow_;
    oldRowIsStored_ = false;
    state_ = dsEdit;
    Notify(TDataEvent::StateChanged);
}

// Required fields are read through the fields, which see editRow_. Fields without a column are
// skipped. BeforePost may raise to stop the post, and the edit state then stays.
void TDataSet::Post()
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    for (TField *f : fields_) {
        // An empty text is no value either: a name cleared by the user must
        // not be stored as a blank the lists show as nothing.
        const bool empty = f->IsNull() || (f->DataType == ftString && f->AsString().isEmpty());
        if (f->Required && ColumnOf(f) >= 0 && empty)
            throw EDatabaseError("Field '" + f->Caption().toStdString() + "' must have a value");
    }
    if (BeforePost)
        BeforePost(*this);
    bool inserting = state_ == dsInsert;
    try {
        // Other errors propagate with the state left unchanged.
        InternalPost(inserting);
    } catch (const EUpdateConflict &) {
        // The edit stays, now with the other user's values where this one
        // changed nothing: the form shows them.
        Notify(TDataEvent::RecordChanged);
        throw;
    }
    oldRowIsStored_ = false;
    // Keep blobs as ids: their bytes are read again when asked for.
    rows_[visible_[cur_]] = editRow_;
    editRow_.clear();
    oldRow_.clear();
    state_ = dsBrowse;
    Notify(TDataEvent::RecordChanged);
    Notify(TDataEvent::StateChanged);
    if (AfterPost)
        AfterPost(*this);
}

// An insert removes its row. An edit ends through InternalEndEdit and puts oldRow_ back into rows_
// only when oldRowIsStored_ is set. In browse state this does nothing.
void TDataSet::Cancel()
{
    if (state_ == dsInsert) {
        RemoveCurrentRow();
        state_ = dsBrowse;
        editRow_.clear();
        oldRow_.clear();
        Notify(TDataEvent::RowsChanged);
        Notify(TDataEvent::StateChanged);
        Notify(TDataEvent::Scrolled);
        return;
    }
    if (state_ == dsEdit) {
        InternalEndEdit();
        if (oldRowIsStored_)
            rows_[visible_[cur_]] = oldRow_;
        oldRowIsStored_ = false;
        editRow_.clear();
        oldRow_.clear();
        state_ = dsBrowse;
        Notify(TDataEvent::RecordChanged);
        Notify(TDataEvent::StateChanged);
    }
}

// An insert is simply cancelled. A pending edit is discarded before the stored row is deleted.
void TDataSet::Delete()
{
    CheckActive();
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (state_ == dsEdit)
        Cancel();
    if (visible_.empty())
        throw EDatabaseError(Name.toStdString() + ": Cannot perform this operation on an empty dataset");
    if (BeforeDelete)
        BeforeDelete(*this);
    // oldRow_ carries the row's values to InternalDelete.
    oldRow_ = rows_[visible_[cur_]];
    InternalDelete();
    oldRow_.clear();
    RemoveCurrentRow();
    Notify(TDataEvent::RowsChanged);
    Notify(TDataEvent::Scrolled);
    if (AfterDelete)
        AfterDelete(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

// The current row stays current when it still passes the filter; otherwise the first visible row
// does. An empty function removes the filter, and Filtered then reports false.
void TDataSet::SetFilter(FilterFn filter)
{
    CheckActive();
    CheckBrowse();
    int physical = cur_ >= 0 ? visible_[cur_] : -1;
    filter_ = std::move(filter);
    Rebuild(0);
    auto it = std::find(visible_.begin(), visible_.end(), physical);
    if (it != visible_.end())
        cur_ = static_cast<int>(it - visible_.begin());
    Notify(TDataEvent::RowsChanged);
    Notify(TDataEvent::Scrolled);
    if (AfterScroll)
        AfterScroll(*this);
}

// Returns null when there is no current row, the field has no column, or the row is shorter than
// the column. While editing, editRow_ is read.
const TDataSet::Cell *TDataSet::CellOf(const TField *f) const
{
    if (cur_ < 0 || f->index_ < 0 || static_cast<size_t>(f->index_) >= colOfField_.size())
        return nullptr;
    int col = colOfField_[f->index_];
    if (col < 0)
        return nullptr;
    const Row &r = (state_ == dsEdit || state_ == dsInsert) ? editRow_ : rows_[visible_[cur_]];
    return static_cast<size_t>(col) < r.size() ? &r[col] : nullptr;
}

// Only the row being edited can be written.
TDataSet::Cell *TDataSet::MutableCellOf(const TField *f)
{
    if (state_ != dsEdit && state_ != dsInsert)
        return nullptr;
    if (f->index_ < 0 || static_cast<size_t>(f->index_) >= colOfField_.size())
        return nullptr;
    int col = colOfField_[f->index_];
    if (col < 0 || static_cast<size_t>(col) >= editRow_.size())
        return nullptr;
    return &editRow_[col];
}

// The current row shows editRow_ while editing. Blobs show the text "(BLOB)" without their bytes
// being read, and null when they have neither an id nor a loaded value.
QVariant TDataSet::RowValue(int row, int fieldIndex) const
{
    if (row < 0 || row >= static_cast<int>(visible_.size()) || fieldIndex < 0
        || static_cast<size_t>(fieldIndex) >= colOfField_.size())
        return QVariant();
    int col = colOfField_[fieldIndex];
    if (col < 0)
        return QVariant();
    const Row &r = (row == cur_ && (state_ == dsEdit || state_ == dsInsert)) ? editRow_ : rows_[visible_[row]];
    if (fields_[fieldIndex]->DataType == ftBlob)
        return r[col].blobId.isEmpty() && r[col].value.isNull() ? QVariant() : QVariant(QStringLiteral("(BLOB)"));
    return r[col].value;
}

QByteArray TDataSet::BlobBytes(int fieldIndex) const
{
    QByteArray bytes;
    BlobBytes(fieldIndex, bytes);
    return bytes;
}

// Loaded bytes come from the cell, and a stored id is read from the database. Otherwise the buffer
// is emptied.
void TDataSet::BlobBytes(int fieldIndex, QByteArray &bytes) const
{
    const Cell *c =
        fieldIndex < 0 || static_cast<size_t>(fieldIndex) >= fields_.size() ? nullptr : CellOf(fields_[fieldIndex]);
    if (c && c->blobLoaded)
        bytes = c->value.toByteArray(); // shared, not copied
    else if (c && !c->blobId.isEmpty())
        InternalReadBlob(c->blobId, bytes);
    else if (!bytes.isEmpty())
        bytes.resize(0);
}

// Loaded bytes are counted. No id means 0. Otherwise the database is asked.
int64_t TDataSet::BlobSize(int fieldIndex) const
{
    if (fieldIndex < 0 || static_cast<size_t>(fieldIndex) >= fields_.size())
        return 0;
    const Cell *c = CellOf(fields_[fieldIndex]);
    if (!c)
        return 0;
    if (c->blobLoaded)
        return c->value.toByteArray().size();
    if (c->blobId.isEmpty())
        return 0;
    return InternalBlobSize(c->blobId);
}

void TDataSet::CutString(const TField *f, QVariant &v) const
{
    // A size of 0 or less means no limit.
    if (f->Size <= 0)
        return;
    v = CutToCharacters(v.toString(), f->Size);
}

// fieldOfColumn_ and colOfField_ are rebuilt on every call, but fields are made from the columns
// only the first time. Each column binds to the first field with the same name, case ignored. For
// example, declared fields DESCRIPT and CODE with columns CODE and NAME give fieldOfColumn_ {1,-1}
// and colOfField_ {-1,0}.
void TDataSet::BindColumns(const QStringList &columns, const std::vector<TFieldType> &types,
                           const std::vector<int> &sizes)
{
    fieldOfColumn_.assign(columns.size(), -1);
    if (!persistent_) {
        // Fields from the statement's columns, made once.
        if (fields_.empty()) {
            for (int i = 0; i < columns.size(); ++i) {
                auto f = std::make_unique<TField>(this, columns[i], types[i], sizes[i]);
                f->Name = Name + columns[i];
                f->index_ = static_cast<int>(fields_.size());
                fields_.push_back(f.get());
                ownedFields_.push_back(std::move(f));
            }
        }
    }
    colOfField_.assign(fields_.size(), -1);
    for (int c = 0; c < columns.size(); ++c) {
        for (TField *f : fields_) {
            if (f->FieldName.compare(columns[c], Qt::CaseInsensitive) == 0) {
                fieldOfColumn_[c] = f->index_;
                colOfField_[f->index_] = c;
                break;
            }
        }
    }
}
