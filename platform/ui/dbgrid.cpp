/*
 * Shows a dataset's rows in a table view and keeps the view's current row and the dataset's
 * current row in step. TDBGridModel reads cells straight from the dataset by row and field index.
 * It resets itself on open, close and row-set changes, and on other events it refreshes the row
 * indicator and the current row. After every event it calls AfterDataEvent, through which TDBGrid
 * selects the dataset's current row. Moving the view's current row moves the dataset with
 * SetRecNo, and syncing_ keeps the two directions from feeding each other. Cell edits go through
 * setData into the field of that row, and an inserted row nobody changed is cancelled when the
 * grid moves off it or loses the focus.
 */
#include "platform/ui/dbgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/ui/datetext.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

// ------------------------------------------------------------------ model

TDBGridModel::TDBGridModel(QObject *parent) : QAbstractTableModel(parent) {}

// SetDataSource(nullptr) removes the listener, whose callback captures this, before the model
// goes.
TDBGridModel::~TDBGridModel() { SetDataSource(nullptr); }

void TDBGridModel::SetDataSource(TDataSource *source)
{
    // The whole model is reset, since both the row count and the column count depend on the
    // source.
    beginResetModel();
    if (source_ && listener_ >= 0)
        source_->RemoveListener(listener_);
    source_ = source;
    listener_ = -1;
    if (source_)
        listener_ = source_->AddListener([this](TDataEvent e, TField *f) { DataEvent(e, f); });
    endResetModel();
}

void TDBGridModel::SetColumns(std::vector<TDBGridColumn> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

std::vector<TDBGridColumn> TDBGridModel::Columns() const { return EffectiveColumns(); }

std::vector<TDBGridColumn> TDBGridModel::EffectiveColumns() const
{
    // Columns that were set win. With none set, every field with Visible set becomes a column with
    // a default width and title; this list is built again on each call, so it follows the fields
    // of whatever dataset is open.
    if (!columns_.empty() || !DataSet())
        return columns_;
    std::vector<TDBGridColumn> all;
    for (TField *f : DataSet()->Fields())
        if (f->Visible)
            all.push_back({f->FieldName, 0, QString(), false});
    return all;
}

void TDBGridModel::SetControlType(const QStringList &settings)
{
    beginResetModel();
    checkBoxes_.clear();
    for (const QString &s : settings) {
        // Only entries with at least four parts whose second part is CheckBox, in any case, count;
        // "ISPASSWD;CheckBox;N;Y" shows ISPASSWD as checked when it holds N and stores Y when
        // unchecked. Other entries are dropped.
        QStringList parts = s.split(QLatin1Char(';'));
        if (parts.size() >= 4 && parts[1].compare(QLatin1String("CheckBox"), Qt::CaseInsensitive) == 0)
            checkBoxes_.push_back({parts[0], parts[2], parts[3]});
    }
    endResetModel();
}

TField *TDBGridModel::FieldOf(int column) const
{
    // The columns are built again on each call; an index past the end, a negative index or no
    // dataset gives null.
    std::vector<TDBGridColumn> cols = EffectiveColumns();
    if (!DataSet() || column < 0 || column >= static_cast<int>(cols.size()))
        return nullptr;
    return DataSet()->FindField(cols[column].FieldName);
}

bool TDBGridModel::IsCheckBox(int column, QString *checked, QString *unchecked) const
{
    TField *f = FieldOf(column);
    if (!f)
        return false;
    for (const CheckBoxSetting &c : checkBoxes_) {
        // The first setting whose field name matches, ignoring case, decides.
        if (c.field.compare(f->FieldName, Qt::CaseInsensitive) == 0) {
            if (checked)
                *checked = c.checked;
            if (unchecked)
                *unchecked = c.unchecked;
            return true;
        }
    }
    return false;
}

QString TDBGridModel::CellText(int row, int column) const
{
    TField *f = FieldOf(column);
    if (!f || IsCheckBox(column))
        return QString();
    // Reads the row directly by its index, without moving the dataset's current row.
    QVariant v = DataSet()->RowValue(row, f->Index());
    if (v.isNull() || !v.isValid())
        return QString();
    // A date-time field shows only its date part.
    if (f->DataType == ftDateTime)
        return DateText(v.toDateTime().date());
    return v.toString();
}

int TDBGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !DataSet() || !DataSet()->Active())
        return 0;
    return DataSet()->RecordCount();
}

int TDBGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(EffectiveColumns().size());
}

QVariant TDBGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !DataSet() || !DataSet()->Active())
        return QVariant();
    QString checked;
    bool box = IsCheckBox(index.column(), &checked);
    switch (role) {
    case Qt::DisplayRole:
    // Check-box cells show no text; their state comes only through CheckStateRole.
    case Qt::EditRole: return box ? QVariant() : QVariant(CellText(index.row(), index.column()));
    case Qt::CheckStateRole: {
        if (!box)
            return QVariant();
        TField *f = FieldOf(index.column());
        QVariant v = DataSet()->RowValue(index.row(), f->Index());
        // Any value other than the checked one, null included, shows as unchecked.
        return v.toString() == checked ? Qt::Checked : Qt::Unchecked;
    }
    default: return QVariant();
    }
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        std::vector<TDBGridColumn> cols = EffectiveColumns();
        if (section < 0 || section >= static_cast<int>(cols.size()))
            return QVariant();
        // A title given for the column wins, then the field's caption, then the bare field name
        // when the dataset has no such field.
        if (!cols[section].Title.isEmpty())
            return cols[section].Title;
        TField *f = FieldOf(section);
        return f ? f->Caption() : cols[section].FieldName;
    }
    // The row indicator: where the current row is and what is happening to it.
    TDataSet *ds = DataSet();
    // Only the current row's header carries a mark; every other row header is empty.
    if (!ds || section != ds->CurrentRow())
        return QString();
    switch (ds->State()) {
    case dsInsert: return QStringLiteral("*");
    case dsEdit: return QStringLiteral("I");
    default: return QStringLiteral("\u25B6");
    }
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    std::vector<TDBGridColumn> cols = EffectiveColumns();
    TField *f = FieldOf(index.column());
    // Blob fields, read-only columns, a read-only grid and columns without a field can be selected
    // but not changed.
    if (ReadOnly || !f || f->DataType == ftBlob || cols[index.column()].ReadOnly)
        return fl;
    return fl | (IsCheckBox(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool TDBGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Writability is decided by flags, so the same rules hold for a typed edit and a toggled box.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    TDataSet *ds = DataSet();
    TField *f = FieldOf(index.column());
    QString checked, unchecked;
    bool box = IsCheckBox(index.column(), &checked, &unchecked);
    // A check box takes only CheckStateRole, and any other cell only EditRole.
    if (box ? role != Qt::CheckStateRole : role != Qt::EditRole)
        return false;
    // An unchanged text writes nothing, so closing an editor without a change does not put the row
    // into editing.
    if (!box && value.toString() == CellText(index.row(), index.column()))
        return true;
    // setData returns whatever Guarded returns.
    return Guarded([&] {
        // Field writes go into the dataset's current row, so the edited row is made current first;
        // SetRecNo counts from 1, so view row 0 is record 1.
        if (index.row() != ds->CurrentRow())
            ds->SetRecNo(index.row() + 1);
        if (ds->State() == dsBrowse)
            ds->Edit();
        if (box) {
            // A checked state stores the checked value; every other state stores the unchecked
            // one.
            f->SetAsString(value.toInt() == Qt::Checked ? checked : unchecked);
        } else if (f->DataType == ftDateTime) {
            QString text = value.toString();
            // A blank or whitespace-only text empties a date field. Text that does not parse
            // throws, and a good date keeps the time of day already stored.
            if (text.trimmed().isEmpty()) {
                f->Clear();
            } else {
                std::optional<QDate> d = ParseDateText(text);
                if (!d)
                    throw EDatabaseError("'" + text.toStdString() + "' is not a valid date");
                f->SetAsDateTime(QDateTime(*d, f->IsNull() ? QTime(0, 0) : f->AsDateTime().time()));
            }
        } else {
            f->SetAsString(value.toString());
        }
    });
}

void TDBGridModel::DataEvent(TDataEvent e, TField *)
{
    switch (e) {
    case TDataEvent::Opened:
    case TDataEvent::Closed:
    case TDataEvent::RowsChanged:
        // Opening, closing and a changed set of rows alter the row count, so the view is rebuilt
        // from scratch.
        beginResetModel();
        endResetModel();
        break;
    case TDataEvent::Scrolled:
    case TDataEvent::StateChanged:
    case TDataEvent::FieldChanged:
    case TDataEvent::RecordChanged: {
        // The rows stay in place. Every row header is refreshed, since the indicator may have
        // moved, and the current row's cells are redrawn unless the event was only a scroll.
        int rows = rowCount();
        if (rows > 0) {
            emit headerDataChanged(Qt::Vertical, 0, rows - 1);
            int cur = DataSet()->CurrentRow();
            if (cur >= 0 && cur < rows && e != TDataEvent::Scrolled)
                emit dataChanged(index(cur, 0), index(cur, columnCount() - 1));
        }
        break;
    }
    }
    // AfterDataEvent runs after the model is up to date, so the view selects a row that already
    // exists in it.
    if (AfterDataEvent)
        AfterDataEvent(e);
}

// ------------------------------------------------------------------- view

namespace {
// Long text wraps only where the row shows every wrapped line. In a row one
// line high a text wrapped at an early break (a Thai word boundary) would be
// cut there, showing a few characters and "..." in a column with room for
// many more; there it is elided on its one line at the column's width.
class TCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The wrapped height is measured in the same text rectangle the style paints into, and
    // WrapText is dropped only when that height exceeds the rectangle's.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Nothing to decide for a cell that does not wrap, has no text or has no area.
        if (!(option->features & QStyleOptionViewItem::WrapText) || option->text.isEmpty() || option->rect.isEmpty())
            return;
        const QWidget *w = option->widget;
        const QStyle *style = w ? w->style() : QApplication::style();
        // The style keeps a focus-frame margin on each side of the text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QRect text =
            style->subElementRect(QStyle::SE_ItemViewItemText, option, w).adjusted(margin, 0, -margin, 0);
        // A height of 1 << 20 pixels is in effect unbounded, so boundingRect returns the full
        // wrapped height; the width is held to at least one pixel.
        const QRect wrapped = option->fontMetrics.boundingRect(QRect(0, 0, std::max(text.width(), 1), 1 << 20),
                                                               Qt::TextWordWrap, option->text);
        // For example, three wrapped lines in a row one line high turn wrapping off, while a row
        // three lines high keeps them wrapped.
        if (wrapped.height() > text.height())
            option->features &= ~QStyleOptionViewItem::WrapText;
    }
};
} // namespace

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent), model_(new TDBGridModel(this))
{
    setModel(model_);
    setItemDelegate(new TCellDelegate(this));
    // Whole rows, one at a time, matching the dataset's single current row.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    // Editing starts on a click into the selected cell, on the platform's edit key, or when the
    // user simply starts typing.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // Fixed row heights; TCellDelegate keeps long texts from being cut at an early break in these
    // rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setMinimumWidth(18);
    // The selected row stays marked while another control has the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);

    model_->AfterDataEvent = [this](TDataEvent e) {
        TDataSet *ds = model_->DataSet();
        if (ds && ds->State() == dsInsert) {
            // The defaults of a new row arrive before its state is announced;
            // only a change after that counts as the user's.
            if (e == TDataEvent::StateChanged)
                insertTouched_ = false;
            else if (e == TDataEvent::FieldChanged)
                insertTouched_ = true;
        }
        // Every dataset event ends with the view moved to the dataset's current row.
        SyncToDataSet();
    };
    // An invalid current index, as after the selection is cleared, does not move the dataset.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (current.isValid())
                    CurrentRowChanged(current.row());
            });
}

void TDBGrid::SetDataSource(TDataSource *source)
{
    model_->SetDataSource(source);
    ApplyColumnWidths();
    SyncToDataSet();
}

void TDBGrid::SetColumns(std::vector<TDBGridColumn> columns)
{
    model_->SetColumns(std::move(columns));
    ApplyColumnWidths();
    SyncToDataSet();
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    // Editing is blocked both by the model's flags and by turning off the edit triggers.
    model_->ReadOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
}

void TDBGrid::ApplyColumnWidths()
{
    std::vector<TDBGridColumn> cols = model_->Columns();
    QFontMetrics fm(font());
    QFontMetrics hfm(horizontalHeader()->font());
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
        // A width given for the column wins; otherwise the field's DisplayWidth, then its Size,
        // then 10 characters.
        int chars = cols[i].Width;
        if (chars <= 0) {
            TField *f = model_->FieldOf(i);
            chars = f ? (f->DisplayWidth > 0 ? f->DisplayWidth : (f->Size > 0 ? f->Size : 10)) : 10;
        }
        // Digits are often wider than the average character: dates must fit.
        int width = chars * std::max(fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('0'))) + 8;
        // A title is never cut off by a column narrower than its text.
        QString title = model_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        // The result is the wider of the content width and the title plus 14 pixels, and never
        // under 24. For example, 10 characters at 8 pixels a digit give 10*8+8 = 88, which a title
        // 90 pixels wide raises to 104.
        width = std::max({width, hfm.horizontalAdvance(title) + 14, 24});
        setColumnWidth(i, width);
    }
}

void TDBGrid::changeEvent(QEvent *e)
{
    QTableView::changeEvent(e);
    // A new font changes the character widths, so the column widths are computed again.
    if (e->type() == QEvent::FontChange)
        ApplyColumnWidths();
}

void TDBGrid::SyncToDataSet()
{
    TDataSet *ds = model_->DataSet();
    // syncing_ marks a selection change as coming from the dataset, so CurrentRowChanged does not
    // move the dataset back.
    syncing_ = true;
    int row = ds && ds->Active() ? ds->CurrentRow() : -1;
    // The selection is cleared when there is no open dataset, no current row, or a row the model
    // does not show.
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clear();
    } else {
        // The current column is kept; when there is none (-1) or it lies past the last column, the
        // first column is used.
        int col = std::max(currentIndex().column(), 0);
        if (col >= model_->columnCount())
            col = 0;
        QModelIndex idx = model_->index(row, col);
        if (idx.isValid()) {
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(idx);
        }
    }
    syncing_ = false;
}

void TDBGrid::CurrentRowChanged(int row)
{
    if (syncing_)
        return;
    TDataSet *ds = model_->DataSet();
    // A move to the row that is already current does nothing.
    if (!ds || !ds->Active() || row == ds->CurrentRow())
        return;
    Guarded([&] {
        if (ds->State() == dsInsert && !insertTouched_) {
            // Leaving a new row nobody typed into drops it instead of posting it.
            int inserted = ds->CurrentRow();
            ds->Cancel();
            if (row > inserted)
                --row;
        }
        ds->SetRecNo(row + 1);
    });
    // Runs in any case, so when the move fails the view goes back to the dataset's actual row.
    SyncToDataSet();
}

void TDBGrid::DeleteCurrentRow()
{
    TDataSet *ds = model_->DataSet();
    // There is nothing to delete without permission, an open dataset and at least one row.
    if (!AllowDelete || !ds || !ds->Active() || ds->IsEmpty())
        return;
    if (ConfirmDelete && MessageDlg(QStringLiteral("Delete record?"), mtConfirmation, {mrOk, mrCancel}) != mrOk)
        return;
    ds->Delete();
}

void TDBGrid::CancelUntouchedInsert()
{
    TDataSet *ds = model_->DataSet();
    // Only a new row with no field change since its insert state was announced is cancelled; any
    // other state is left alone.
    if (ds && ds->State() == dsInsert && !insertTouched_)
        ds->Cancel();
}

void TDBGrid::MoveToNextColumn()
{
    QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return;
    int col = cur.column() + 1, row = cur.row();
    // Past the last column Enter goes to the first column of the next row; on the last row's last
    // column it stays put.
    if (col >= model_->columnCount()) {
        if (row + 1 >= model_->rowCount())
            return;
        col = 0;
        ++row;
    }
    setCurrentIndex(model_->index(row, col));
}

void TDBGrid::keyPressEvent(QKeyEvent *e)
{
    // While a cell editor is open, keys take the view's normal handling, so Delete and Escape act
    // in the editor and not on the row.
    if (state() == QAbstractItemView::EditingState) {
        QTableView::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Delete:
        // Delete outside an editor acts on the whole row, not on the cell text.
        Guarded([this] { DeleteCurrentRow(); });
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        MoveToNextColumn();
        e->accept();
        return;
    case Qt::Key_Escape:
        // Escape cancels an edit or insert in progress; while browsing it falls through to the
        // view's default handling.
        if (TDataSet *ds = model_->DataSet(); ds && (ds->State() == dsEdit || ds->State() == dsInsert)) {
            Guarded([ds] { ds->Cancel(); });
            e->accept();
            return;
        }
        break;
    default: break;
    }
    QTableView::keyPressEvent(e);
}

void TDBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        // Enter in a cell: the value is taken and the next column comes up.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        MoveToNextColumn();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void TDBGrid::focusOutEvent(QFocusEvent *e)
{
    QTableView::focusOutEvent(e);
    // A box or another window coming up is not leaving the grid; neither is
    // the grid's own cell editor taking the focus.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    QWidget *to = QApplication::focusWidget();
    // Focus moving to the grid itself or to one of its children, such as the cell editor, keeps
    // the new row.
    if (to && (to == this || isAncestorOf(to)))
        return;
    Guarded([this] { CancelUntouchedInsert(); });
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Without OnDblClick the view's default double-click handling runs.
    if (!OnDblClick) {
        QTableView::mouseDoubleClickEvent(e);
        return;
    }
    // The event is accepted, so the view's default handling does not also act on this
    // double-click.
    e->accept();
    Guarded(OnDblClick);
}
