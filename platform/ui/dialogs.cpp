/*
 * Provides the program's modal message and text-input boxes. Each call first builds a request
 * record. If a handler has been installed, that handler answers instead of a real dialog.
 * Otherwise a QMessageBox or QInputDialog is built from the same request, shown modally over the
 * active window, and its result is mapped back to a TModalResult or to the edited string.
 */
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {
TMessageHandler &messageHandler()
{
    // Function-local statics are created on first use and shared by every call. An empty function
    // means no handler is installed.
    static TMessageHandler h;
    return h;
}
TInputHandler &inputHandler()
{
    static TInputHandler h;
    return h;
}

QString defaultCaption(TMsgDlgType type)
{
    switch (type) {
    case mtInformation: return QStringLiteral("Information");
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtConfirmation: return QStringLiteral("Confirm");
    case mtPlain: break;
    }
    // Plain boxes use the application's display name as caption, or a fixed name when none is set.
    return QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("Borvane")
                                                            : QApplication::applicationDisplayName();
}
} // namespace

void SetMessageHandler(TMessageHandler handler) { messageHandler() = std::move(handler); }
void SetInputHandler(TInputHandler handler) { inputHandler() = std::move(handler); }

TModalResult MessageDlg(const QString &text, TMsgDlgType type, const std::vector<TModalResult> &buttons,
                        const QString &caption)
{
    // The handler receives the caption already resolved, so it sees exactly what the title bar
    // would show.
    TMessageRequest req{type, caption.isEmpty() ? defaultCaption(type) : caption, text, buttons};
    if (messageHandler())
        return messageHandler()(req);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(req.caption);
    box.setText(text);
    switch (type) {
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtPlain: box.setIcon(QMessageBox::NoIcon); break;
    }
    std::vector<std::pair<QAbstractButton *, TModalResult>> map;
    for (TModalResult b : buttons) {
        // Only Yes, No and Cancel get their own Qt buttons; every other result, mrOk included, is
        // shown as an OK button but still reports its own value.
        QMessageBox::StandardButton sb = b == mrYes      ? QMessageBox::Yes
                                         : b == mrNo     ? QMessageBox::No
                                         : b == mrCancel ? QMessageBox::Cancel
                                                         : QMessageBox::Ok;
        map.emplace_back(box.addButton(sb), b);
    }
    // An empty button list still gets an OK button, so the box can always be dismissed.
    if (map.empty())
        map.emplace_back(box.addButton(QMessageBox::Ok), mrOk);
    box.exec();
    for (auto &[btn, r] : map)
        if (box.clickedButton() == btn)
            return r;
    // Closed by Esc or the frame.
    for (TModalResult r : buttons)
        if (r == mrCancel || r == mrNo)
            return r;
    // Closed without a click and with no Cancel or No offered: a single-button box returns that
    // button, for example mrOk for ShowMessage, and anything else returns mrCancel.
    return buttons.size() == 1 ? buttons[0] : mrCancel;
}

void ShowMessage(const QString &text) { MessageDlg(text, mtPlain, {mrOk}); }

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    TInputRequest req{caption, prompt, value};
    if (inputHandler()) {
        // A handler returning no value counts as cancel and leaves value untouched.
        std::optional<QString> r = inputHandler()(req);
        if (!r)
            return false;
        value = *r;
        return true;
    }
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(value);
    if (auto *edit = dialog.findChild<QLineEdit *>()) {
        // Wide enough that a name of 50 characters, the most a name keeps,
        // shows whole: measured on the widest Thai consonant.
        QFontMetrics fm(edit->font());
        int widest = 0;
        for (char16_t c = 0x0E01; c <= 0x0E2E; ++c)
            widest = std::max(widest, fm.horizontalAdvance(QChar(c)));
        // For example, with a widest glyph of 12 px and a frame of 1 px, the minimum width is
        // 50*12 + 2 + 8 = 610 px.
        edit->setMinimumWidth(50 * widest + 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

void ShowErrorBox(const QString &text) { MessageDlg(text, mtError, {mrOk}, QStringLiteral("Borvane")); }
