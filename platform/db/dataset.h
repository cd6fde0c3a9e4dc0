#pragma once
// The buffered, updatable dataset every query of the program is: rows,
// current row, state, navigation, editing, filter and master-detail link.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include "platform/db/dataevents.h"
#include "platform/db/field.h"

class TDataSource;
class TIBDatabase;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// text cut to at most size characters (code points), at the end of the last
// whole character cluster that fits.
QString CutToCharacters(const QString &text, int size);
// Index of the first control character (NUL, TAB, ESC, DEL, C1 ...); -1 when none.
int FirstControlCharacter(const QString &text);

// A buffered, updatable dataset: all rows of the select are fetched on open
// (blobs only when asked for), edits go through the insert, update and delete
// statements with :NAME and :OLD_NAME parameters.
class TDataSet {
public:
    explicit TDataSet(TIBDatabase *db);
    virtual ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    QString Name;
    TIBDatabase *Database() const { return db_; }

    // Persistent fields, in the order the grids show them.
    TField *AddField(const QString &name, const QString &fieldName, TFieldType type, int size, bool required,
                     bool visible, const QString &label = {}, int width = 0);
    const std::vector<TField *> &Fields() const { return fields_; }
    TField *FindField(const QString &fieldName) const;   // case ignored
    TField *FieldByName(const QString &fieldName) const; // raises when missing

    // Parameters of the select, by name (case ignored) and by position.
    QStringList ParamNames();
    void SetParam(const QString &name, const QVariant &value);
    void SetParam(int index, const QVariant &value);
    QVariant Param(const QString &name) const;

    // Master-detail: re-query whenever the master's current row changes,
    // taking each parameter from the master's column of the same name.
    void SetMasterSource(TDataSource *master);
    TDataSource *MasterSource() const { return master_; }

    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    TDataSetState State() const { return state_; }
    bool IsEmpty() const;
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecordCount() const;
    int RecNo() const; // 1-based; 0 when empty
    void SetRecNo(int recNo);

    void First();
    void Last();
    void Next();
    void Prior();
    bool Locate(const QString &fieldName, const QVariant &value); // exact match
    void Refresh();                                               // re-fetch, keeping the current row

    void Insert();
    void Append();
    void Edit(); // on an empty dataset: Insert
    void Post();
    void Cancel();
    void Delete();

    // Client-side filter: rows for which the predicate is false are hidden.
    // Dropped when the dataset closes.
    using FilterFn = std::function<bool(TDataSet &)>;
    void SetFilter(FilterFn filter);
    bool Filtered() const { return static_cast<bool>(filter_); }

    // Events (program handlers).
    std::function<void(TDataSet &)> OnNewRecord;
    std::function<void(TDataSet &)> BeforePost;
    std::function<void(TDataSet &)> AfterPost;
    std::function<void(TDataSet &)> BeforeDelete;
    std::function<void(TDataSet &)> AfterDelete;
    std::function<void(TDataSet &)> AfterScroll;
    std::function<void(TDataSet &)> AfterOpen;
    std::function<void(TDataSet &)> BeforeClose;

    // Views and data sources listen here; the returned id removes the listener.
    using Listener = TDataListeners::Listener;
    int AddListener(Listener l) { return listeners_.Add(std::move(l)); }
    void RemoveListener(int id) { listeners_.Remove(id); }

    // Row access for views: the visible (filtered) rows, by 0-based index.
    QVariant RowValue(int row, int fieldIndex) const;
    int CurrentRow() const { return cur_; } // -1 when empty

    // Blob bytes of the current row are read from the database on demand;
    // their size is asked of the database without reading them.
    QByteArray BlobBytes(int fieldIndex) const;
    // The same into `bytes`, reusing its memory (see TField::ReadBlobInto).
    void BlobBytes(int fieldIndex, QByteArray &bytes) const;
    int64_t BlobSize(int fieldIndex) const;

protected:
    virtual void InternalOpen() = 0; // fills rows_ from the select
    virtual void InternalPost(bool inserting) = 0;
    virtual void InternalDelete() = 0;
    virtual void InternalReadBlob(const QByteArray &blobId, QByteArray &bytes) const = 0;
    virtual int64_t InternalBlobSize(const QByteArray &blobId) const = 0;
    // A row went into editing, or its editing ended without a post.
    virtual void InternalEdit() {}
    virtual void InternalEndEdit() {}
    // Learns the select's parameter names (before the first open).
    virtual void InternalPrepare() {}
    // Columns that identify a row (to find it again after a re-fetch).
    virtual QStringList KeyFields() const { return {}; }

    struct Cell {
        QVariant value;    // blob: empty until read
        QByteArray blobId; // blob: the stored blob's id (8 bytes), empty if null
        bool blobLoaded = false;
    };
    using Row = std::vector<Cell>;

    // For subclasses.
    void BindColumns(const QStringList &columns, const std::vector<TFieldType> &types, const std::vector<int> &sizes);
    int ColumnOf(const TField *f) const { return colOfField_[f->Index()]; }
    std::vector<Row> rows_; // all fetched rows
    Row editRow_;           // the row being edited or inserted
    Row oldRow_;            // the values before editing
    // oldRow_ was read again from the database when a post met another
    // user's change: Cancel then shows that version instead of the buffered one.
    bool oldRowIsStored_ = false;
    QStringList selectParamNames_;
    std::vector<QVariant> params_;
    std::vector<int> fieldOfColumn_; // column -> field index
    std::vector<int> colOfField_;    // field index -> column (or -1)

private:
    friend class TField;
    const Cell *CellOf(const TField *f) const;
    Cell *MutableCellOf(const TField *f);
    void Notify(TDataEvent e, TField *f = nullptr) { listeners_.Notify(e, f); }
    void SetState(TDataSetState s);
    void Rebuild(int keepRow); // recompute the visible list
    void MoveTo(int visibleRow);
    void CheckActive() const;
    void CheckBrowse(); // posts nothing: raises when editing
    void StartNewRow(bool append);
    void RemoveCurrentRow(); // from the buffer only; the next row becomes current
    void MasterChanged();
    void ApplyMasterParams();
    void CutString(const TField *f, QVariant &v) const;

    TIBDatabase *db_;
    std::vector<TField *> fields_;
    std::vector<std::unique_ptr<TField>> ownedFields_;
    TDataSource *master_ = nullptr;
    int masterListener_ = -1;
    TDataSetState state_ = dsInactive;
    std::vector<int> visible_; // indices into rows_
    int cur_ = -1;             // index into visible_
    bool eof_ = true, bof_ = true;
    FilterFn filter_;
    TDataListeners listeners_;
    bool persistent_ = false;
    std::vector<TDataSource *> sources_; // data sources on this dataset
    friend class TDataSource;
};
