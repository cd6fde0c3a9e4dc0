/*
 * Binds Qt editing widgets to one named field of the dataset behind a TDataSource. TFieldLink
 * registers a listener on the source. On any dataset event except a FieldChanged for some other
 * field, the listener calls the widget's reload, and it holds that call back while the widget
 * itself is writing. Each widget's SetDataField binds its link and reloads at once. User input
 * goes through TFieldLink::Write, which puts a browsed row into editing first; the widget then
 * reloads, so what it shows is what the field actually holds.
 */
#include "platform/ui/dbcontrols.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/datetext.h"
#include "platform/ui/guard.h"

// -------------------------------------------------------------- field link

TFieldLink::~TFieldLink()
{
    // Unregisters the listener, so the source never calls back into a destroyed link; a listener_
    // of -1 means none was registered.
    if (source_ && listener_ >= 0)
        source_->RemoveListener(listener_);
}

void TFieldLink::Bind(TDataSource *source, const QString &fieldName, std::function<void()> onChange)
{
    // Rebinding drops the previous listener first, so one link never has two callbacks on a
    // source.
    if (source_ && listener_ >= 0)
        source_->RemoveListener(listener_);
    source_ = source;
    fieldName_ = fieldName;
    // Reset before the early return, so after binding to a null source there is nothing for the
    // destructor or the next Bind to remove.
    listener_ = -1;
    if (!source_)
        return;
    // The callback captures this, so the link must stay at its address while it is bound; the
    // destructor's RemoveListener keeps the captured pointer from outliving the link.
    listener_ = source_->AddListener([this, onChange = std::move(onChange)](TDataEvent e, TField *f) {
        // Events raised by the link's own write are ignored, so the control is not reloaded in the
        // middle of the user's typing.
        if (writing_)
            return;
        // Only a FieldChanged that names another field is skipped. A FieldChanged with no field,
        // and every other event, reloads. Names compare ignoring case, so "ondate" matches
        // "ONDATE".
        if (e == TDataEvent::FieldChanged && f && f->FieldName.compare(fieldName_, Qt::CaseInsensitive) != 0)
            return;
        onChange();
    });
}

TField *TFieldLink::Field() const
{
    TDataSet *ds = DataSet();
    return ds && ds->Active() ? ds->FindField(fieldName_) : nullptr;
}

TField *TFieldLink::EditField() const
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return nullptr;
    // Only a browsed row is switched into editing; a row already in edit or insert state is
    // written as it stands.
    if (ds->State() == dsBrowse)
        ds->Edit();
    return ds->FieldByName(fieldName_);
}

void TFieldLink::Write(const std::function<void(TField *)> &fn)
{
    // writing_ is cleared on both the normal and the exception path, so a failed write never
    // leaves the link deaf to later dataset events.
    writing_ = true;
    try {
        if (TField *f = EditField())
            fn(f);
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
}

// -------------------------------------------------------------------- edit

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        // When Guarded returns false, Reload puts the field's stored text back in place of the
        // typed text.
        if (!Guarded([&] { link_.Write([&](TField *f) { f->SetAsString(text); }); }))
            Reload();
    });
}

void TDBEdit::SetDataField(TDataSource *source, const QString &fieldName)
{
    link_.Bind(source, fieldName, [this] { Reload(); });
    Reload();
}

void TDBEdit::Reload()
{
    TField *f = link_.Field();
    // The field's size bounds the length of the typed text; with no field, or a size that is not
    // positive, up to 32767 characters are allowed.
    setMaxLength(f && f->Size > 0 ? f->Size : 32767);
    QString text = f ? f->AsString() : QString();
    // Only a differing text is set, so a reload caused by the user's own typing does not move the
    // cursor to the end.
    if (text != this->text())
        setText(text);
    // With no open field the edit turns read-only, so nothing can be typed that has nowhere to go.
    setReadOnly(!f);
}

// ------------------------------------------------------------- date picker

TDBDateTimePicker::TDBDateTimePicker(QWidget *parent)
    : QWidget(parent), edit_(new QLineEdit(this)), drop_(new QToolButton(this)), popup_(new QFrame(this, Qt::Popup)),
      calendar_(new QCalendarWidget(popup_))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit_);
    row->addWidget(drop_);
    drop_->setArrowType(Qt::DownArrow);
    drop_->setFocusPolicy(Qt::NoFocus);
    // Focus given to the picker passes to the edit; the drop button never takes it.
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);

    popup_->setFrameShape(QFrame::Box);
    auto *pl = new QVBoxLayout(popup_);
    pl->setContentsMargins(1, 1, 1, 1);
    pl->addWidget(calendar_);
    calendar_->setGridVisible(true);

    // The filter in eventFilter catches Alt+Down and F4 in the edit to open the calendar.
    edit_->installEventFilter(this);
    connect(drop_, &QToolButton::clicked, this, [this] { ShowCalendar(); });
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString &t) { TextEdited(t); });
    connect(edit_, &QLineEdit::editingFinished, this, [this] { EditingFinished(); });
    // A click and an activation do the same thing: close the popup, store the date and give the
    // focus back to the edit.
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) {
        popup_->hide();
        Guarded([&] { SetDate(d); });
        edit_->setFocus();
    });
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate d) {
        popup_->hide();
        Guarded([&] { SetDate(d); });
        edit_->setFocus();
    });
}

TDBDateTimePicker::~TDBDateTimePicker()
{
    // The edit loses the focus while the window is torn down and reports its
    // editing finished: by then there is no picker to take it.
    disconnect(edit_, nullptr, this, nullptr);
    disconnect(calendar_, nullptr, this, nullptr);
}

void TDBDateTimePicker::SetDataField(TDataSource *source, const QString &fieldName)
{
    link_.Bind(source, fieldName, [this] { Reload(); });
    Reload();
}

void TDBDateTimePicker::Reload()
{
    TField *f = link_.Field();
    // An empty field shows an empty text; otherwise only the date part is shown, and any time of
    // day is hidden.
    QString text = f && !f->IsNull() ? DateText(f->AsDateTime().date()) : QString();
    if (text != edit_->text())
        edit_->setText(text);
    edit_->setReadOnly(!f);
    // The button is disabled while there is no open field; ShowCalendar checks this again for the
    // keyboard path.
    drop_->setEnabled(f != nullptr);
}

QDate TDBDateTimePicker::Date() const
{
    TField *f = link_.Field();
    return f && !f->IsNull() ? f->AsDateTime().date() : QDate();
}

void TDBDateTimePicker::SetDate(const QDate &date)
{
    link_.Write([&](TField *f) {
        // An empty field gets midnight, and a filled one keeps its time of day: 14:30 on
        // 01/02/2020 set to 05/03/2021 becomes 14:30 on 05/03/2021.
        QTime time = f->IsNull() ? QTime(0, 0) : f->AsDateTime().time();
        f->SetAsDateTime(QDateTime(date, time));
    });
    // Reload rewrites the edit's text in the standard format from what the field now holds.
    Reload();
}

void TDBDateTimePicker::TextEdited(const QString &text)
{
    // A whole date is stored as soon as it has been typed, so a post by a
    // shortcut key never misses it; a part-typed one waits.
    std::optional<QDate> d = ParseDateText(text);
    // Nothing is written while the text is not yet a whole date, or names the date already stored,
    // so retyping the same date does not put the row into editing.
    if (!d || *d == Date())
        return;
    // Unlike SetDate there is no Reload here, so the text is not reformatted under the cursor
    // while the user is still typing.
    Guarded([&] {
        link_.Write([&](TField *f) {
            QTime time = f->IsNull() ? QTime(0, 0) : f->AsDateTime().time();
            f->SetAsDateTime(QDateTime(*d, time));
        });
    });
}

void TDBDateTimePicker::EditingFinished()
{
    std::optional<QDate> d = ParseDateText(edit_->text());
    if (d && *d != Date())
        Guarded([&] { SetDate(*d); });
    Reload(); // a text that is no date gives way to the stored one
}

void TDBDateTimePicker::ShowCalendar()
{
    if (!link_.Field())
        return;
    QDate d = Date();
    // An empty field opens the calendar on today's date.
    calendar_->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    popup_->adjustSize();
    // The popup opens just below the picker's bottom-left corner, in global screen coordinates.
    QPoint at = mapToGlobal(QPoint(0, height()));
    popup_->move(at);
    popup_->show();
    calendar_->setFocus();
}

bool TDBDateTimePicker::CalendarShown() const { return popup_->isVisible(); }

bool TDBDateTimePicker::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == edit_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Alt+Down or F4 opens the calendar, and the key is consumed so the edit never sees it.
        if ((k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) || k->key() == Qt::Key_F4) {
            ShowCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// --------------------------------------------------------------- combo box

TDBComboBox::TDBComboBox(QWidget *parent) : QComboBox(parent)
{
    // Not editable, so only the listed items can be chosen, never free text.
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt emits activated only for a user's choice and not for setCurrentIndex, so Reload never
    // writes back into the field.
    connect(this, &QComboBox::activated, this, [this](int index) { Guarded([&] { Choose(index); }); });
}

void TDBComboBox::SetDataField(TDataSource *source, const QString &fieldName)
{
    link_.Bind(source, fieldName, [this] { Reload(); });
    Reload();
}

void TDBComboBox::SetMapList(const std::vector<std::pair<QString, QString>> &items)
{
    clear();
    // Each stored value goes into the item's data, which Reload searches with findData.
    for (const auto &[text, value] : items)
        addItem(text, value);
    Reload();
}

void TDBComboBox::Reload()
{
    TField *f = link_.Field();
    // With no field, or a stored value that matches no item, the index is -1, which shows no
    // selection.
    int index = f ? findData(f->AsString()) : -1;
    if (index != currentIndex())
        setCurrentIndex(index);
    setEnabled(f != nullptr);
}

void TDBComboBox::Choose(int index)
{
    // An out-of-range index, such as -1 from an empty list, is ignored.
    if (index < 0 || index >= count())
        return;
    QString value = itemData(index).toString();
    TField *f = link_.Field();
    // Choosing the item already shown for the stored value writes nothing, so the row is not put
    // into editing needlessly.
    if (f && f->AsString() == value && currentIndex() == index)
        return;
    link_.Write([&](TField *field) { field->SetAsString(value); });
    Reload();
}

void TDBComboBox::keyPressEvent(QKeyEvent *e)
{
    // The stored value can be changed but never emptied from the keyboard.
    if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}
