/*
 * Builds a horizontal strip of record-navigation and editing buttons for a data source. The
 * buttons are built from one descriptor table. A click first runs any handler set for that button
 * kind and then the matching dataset call. A listener on the data source re-runs UpdateButtons on
 * every data event, so each button's enabled state follows the dataset's activity, state and
 * position. Extra buttons added by callers always stay after the standard ones.
 */
#include "platform/ui/dbnavigator.h"

#include <QHBoxLayout>
#include <QStyle>

#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

namespace {
// One row of the button table: the kind, the suffix appended to the navigator's name to form the
// button's object name, the default tooltip, and the style icon.
struct ButtonInfo {
    TNavigateBtn kind;
    const char *suffix;
    const char *hint;
    QStyle::StandardPixmap pixmap;
};
// The order here is the order in which the constructor creates the buttons.
const ButtonInfo kButtons[] = {
    {nbFirst, "First", "First record", QStyle::SP_MediaSkipBackward},
    {nbPrior, "Prior", "Prior record", QStyle::SP_MediaSeekBackward},
    {nbNext, "Next", "Next record", QStyle::SP_MediaSeekForward},
    {nbLast, "Last", "Last record", QStyle::SP_MediaSkipForward},
    {nbInsert, "Insert", "Insert new record", QStyle::SP_FileIcon},
    {nbDelete, "Delete", "Delete current record", QStyle::SP_TrashIcon},
    {nbEdit, "Edit", "Edit current record", QStyle::SP_FileDialogDetailedView},
    {nbPost, "Post", "Post changes of current record", QStyle::SP_DialogApplyButton},
    {nbCancel, "Cancel", "Cancel changes made to current record", QStyle::SP_DialogCancelButton},
    {nbRefresh, "Refresh", "Refresh data", QStyle::SP_BrowserReload},
};

// Scans the table linearly for the kind's descriptor and falls back to the first entry when the
// kind is absent.
const ButtonInfo &infoOf(TNavigateBtn kind)
{
    for (const ButtonInfo &b : kButtons)
        if (b.kind == kind)
            return b;
    return kButtons[0];
}

bool isMove(TNavigateBtn kind) { return kind == nbFirst || kind == nbPrior || kind == nbNext || kind == nbLast; }
} // namespace

// Creates every button in table order, keyed by kind in buttons_, then shows all ten and sets
// their initial enabled state with no data source attached.
TDBNavigator::TDBNavigator(const QString &name, QWidget *parent)
    : QWidget(parent), name_(name), layout_(new QHBoxLayout(this))
{
    setObjectName(name);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    for (const ButtonInfo &b : kButtons) {
        QToolButton *btn = MakeButton(QLatin1String(b.suffix));
        btn->setIcon(style()->standardIcon(b.pixmap));
        btn->setToolTip(QLatin1String(b.hint));
        // Held down, the movement buttons step on: never the ones that ask
        // a question or change data.
        if (isMove(b.kind)) {
            btn->setAutoRepeat(true);
            // Held down, a button waits 500 ms and then repeats every 100 ms, so one second of
            // holding gives one click plus about five repeats.
            btn->setAutoRepeatDelay(500);
            btn->setAutoRepeatInterval(100);
        }
        TNavigateBtn kind = b.kind;
        // The kind is copied into the lambda, and the click goes through Guarded, so an exception
        // from a handler or from the dataset is shown as an error box instead of leaving the slot.
        connect(btn, &QToolButton::clicked, this, [this, kind] { Guarded([&] { BtnClick(kind); }); });
        buttons_[b.kind] = btn;
    }
    SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh});
    UpdateButtons();
}

// Detaching removes the listener, whose lambda captures this, so the source cannot call back into
// a destroyed navigator.
TDBNavigator::~TDBNavigator() { SetDataSource(nullptr); }

QString TDBNavigator::DefaultHint(TNavigateBtn kind) { return QLatin1String(infoOf(kind).hint); }

QToolButton *TDBNavigator::MakeButton(const QString &suffix)
{
    auto *btn = new QToolButton(this);
    // A navigator named "Nav" gets child buttons named "NavFirst", "NavPrior" and so on.
    btn->setObjectName(name_ + suffix);
    btn->setAutoRaise(false);
    btn->setFocusPolicy(Qt::NoFocus);
    btn->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return btn;
}

void TDBNavigator::SetDataSource(TDataSource *source)
{
    // The old listener is removed before the source changes; otherwise the old source would keep
    // calling UpdateButtons on this navigator.
    if (source_ && listener_ >= 0)
        source_->RemoveListener(listener_);
    source_ = source;
    listener_ = -1;
    if (source_)
        listener_ = source_->AddListener([this](TDataEvent, TField *) { UpdateButtons(); });
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(const std::vector<TNavigateBtn> &buttons)
{
    // Every standard button is taken out of the layout and hidden, then only the listed ones are
    // re-added in the order given. The extra buttons are removed and re-added last, so they stay
    // at the end.
    for (auto &[kind, btn] : buttons_) {
        layout_->removeWidget(btn);
        btn->hide();
    }
    for (QToolButton *btn : extra_)
        layout_->removeWidget(btn);
    for (TNavigateBtn kind : buttons) {
        layout_->addWidget(buttons_[kind]);
        buttons_[kind]->show();
    }
    for (QToolButton *btn : extra_)
        layout_->addWidget(btn);
}

QToolButton *TDBNavigator::Button(TNavigateBtn kind) const
{
    auto it = buttons_.find(kind);
    return it == buttons_.end() ? nullptr : it->second;
}

void TDBNavigator::SetButton(TNavigateBtn kind, const QString &caption, const QString &hint, const QIcon &icon)
{
    QToolButton *btn = Button(kind);
    btn->setText(caption);
    btn->setToolTip(hint);
    if (!icon.isNull())
        btn->setIcon(icon);
}

QToolButton *TDBNavigator::AddButton(const QString &suffix, const QString &caption, const QString &hint,
                                     std::function<void()> onClick)
{
    QToolButton *btn = MakeButton(suffix);
    btn->setText(caption);
    btn->setToolTip(hint);
    // The new button copies the caption style and size policy now on the First button, so it
    // matches whatever SetShowCaptions last applied.
    btn->setToolButtonStyle(buttons_[nbFirst]->toolButtonStyle());
    btn->setSizePolicy(buttons_[nbFirst]->sizePolicy());
    connect(btn, &QToolButton::clicked, this, [onClick = std::move(onClick)] { Guarded(onClick); });
    extra_.push_back(btn);
    layout_->addWidget(btn);
    return btn;
}

void TDBNavigator::SetShowCaptions(bool show)
{
    auto apply = [show](QToolButton *btn) {
        btn->setToolButtonStyle(show ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // With captions shown, buttons expand to share the row; icon-only buttons keep their
        // preferred size.
        btn->setSizePolicy(show ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                           show ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    };
    for (auto &[kind, btn] : buttons_)
        apply(btn);
    for (QToolButton *btn : extra_)
        apply(btn);
}

void TDBNavigator::SetOnClick(TNavigateBtn kind, TClickHandler handler) { handlers_[kind] = std::move(handler); }

void TDBNavigator::BtnClick(TNavigateBtn kind)
{
    // A handler that sets abort to true suppresses the built-in dataset action. A missing or empty
    // handler goes straight to it.
    if (auto it = handlers_.find(kind); it != handlers_.end() && it->second) {
        bool abort = false;
        it->second(abort);
        if (abort)
            return;
    }
    DataAction(kind);
}

void TDBNavigator::DataAction(TNavigateBtn kind)
{
    TDataSet *ds = source_ ? source_->DataSet() : nullptr;
    // Nothing happens without an attached, active dataset.
    if (!ds || !ds->Active())
        return;
    switch (kind) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ds->Insert(); break;
    case nbEdit: ds->Edit(); break;
    case nbPost: ds->Post(); break;
    case nbCancel: ds->Cancel(); break;
    case nbRefresh: ds->Refresh(); break;
    case nbDelete:
        if (ds->IsEmpty())
            return;
        // Delete is skipped on an empty dataset. When ConfirmDelete is set, only an OK answer
        // proceeds, so closing the box cancels.
        if (ConfirmDelete && MessageDlg(QStringLiteral("Delete record?"), mtConfirmation, {mrOk, mrCancel}) != mrOk)
            return;
        ds->Delete();
        break;
    }
}

void TDBNavigator::UpdateButtons()
{
    TDataSet *ds = source_ ? source_->DataSet() : nullptr;
    bool active = ds && ds->Active();
    // Editing covers both edit and insert states; it enables Post and Cancel and disables Edit.
    bool editing = active && (ds->State() == dsEdit || ds->State() == dsInsert);
    bool empty = !active || ds->IsEmpty();
    int recNo = active ? ds->RecNo() : 0, count = active ? ds->RecordCount() : 0;
    // With record 1 of 5 and no edit, First and Prior are disabled while Next and Last are
    // enabled. While editing, all four movement buttons stay enabled even at either end.
    bool canBack = active && !empty && (recNo > 1 || editing);
    bool canForward = active && !empty && (recNo < count || editing);
    buttons_[nbFirst]->setEnabled(canBack);
    buttons_[nbPrior]->setEnabled(canBack);
    buttons_[nbNext]->setEnabled(canForward);
    buttons_[nbLast]->setEnabled(canForward);
    buttons_[nbInsert]->setEnabled(active);
    buttons_[nbDelete]->setEnabled(active && !empty);
    buttons_[nbEdit]->setEnabled(active && !editing);
    buttons_[nbPost]->setEnabled(editing);
    buttons_[nbCancel]->setEnabled(editing);
    buttons_[nbRefresh]->setEnabled(active);
}
