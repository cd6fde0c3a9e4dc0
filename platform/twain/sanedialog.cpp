/*
 * Builds the source's Qt window from the device's current options: a combo box for each
 * string-list option present (mode, paper source) and the resolution as a spin box for a range or
 * a combo box for a list. Nothing is written to the device until Scan, where Apply copies each
 * shown control into its option before the scan callback runs. The Cancel button, Escape and the
 * frame's close button all run the cancel callback.
 */
#include "platform/twain/sanedialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "platform/twain/saneoptions.h"

namespace {
// Closing the window with its frame button is a Cancel, as is Escape.
class TSourceWindow : public QDialog {
public:
    std::function<void()> onCancel;
    // The base class's reject is not called, so Escape or closing does not hide the window; it
    // stays until its owner destroys it.
    void reject() override
    {
        if (onCancel)
            onCancel();
    }
};
} // namespace

// options is borrowed and must outlive the dialog. Each widget pointer stays null when its option
// is absent; the widgets themselves belong to the window through its layout.
struct TSaneDialog::Impl {
    TSaneOptions &options;
    Callbacks callbacks;
    TSourceWindow window;
    QComboBox *mode = nullptr;
    QComboBox *resolutionList = nullptr;
    QSpinBox *resolutionRange = nullptr;
    QComboBox *source = nullptr;
    QLabel *status = nullptr;
    QPushButton *scan = nullptr;

    explicit Impl(TSaneOptions &o, Callbacks c) : options(o), callbacks(std::move(c)) {}

    // Null when the option is missing, inactive or not limited to a string list; otherwise the
    // device's current value is preselected.
    QComboBox *StringChoice(const char *name)
    {
        const auto values = options.Strings(name);
        if (values.empty())
            return nullptr;
        auto *box = new QComboBox;
        for (const auto &v : values)
            box->addItem(QString::fromStdString(v));
        if (auto current = options.String(name))
            box->setCurrentText(QString::fromStdString(*current));
        return box;
    }

    // Only the resolution control that was built exists, so at most one resolution write happens.
    // Results are ignored: a refused value leaves the device's own setting.
    void Apply()
    {
        if (mode)
            options.SetString("mode", mode->currentText().toStdString());
        if (source)
            options.SetString("source", source->currentText().toStdString());
        if (resolutionList)
            options.SetNumber("resolution", resolutionList->currentData().toDouble());
        if (resolutionRange)
            options.SetNumber("resolution", resolutionRange->value());
    }
};

TSaneDialog::TSaneDialog(const std::string &deviceLabel, TSaneOptions &options, Callbacks callbacks)
    : impl_(std::make_unique<Impl>(options, std::move(callbacks)))
{
    Impl &d = *impl_;
    d.window.setWindowTitle(QStringLiteral("Scanner"));
    d.window.onCancel = [this] { impl_->callbacks.cancel(); };
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Device:"), new QLabel(QString::fromStdString(deviceLabel)));
    if ((d.mode = d.StringChoice("mode")))
        form->addRow(QStringLiteral("Mode:"), d.mode);
    bool isRange = false;
    const auto choices = options.NumberChoices("resolution", &isRange);
    const double current = StartingResolution(options.Number("resolution").value_or(0), choices, isRange);
    if (isRange && choices.size() == 2) {
        d.resolutionRange = new QSpinBox;
        // The lower bound rounds up and the upper rounds down, so the whole-number range stays
        // inside the device's: 0.5 to 1200.7 becomes 1 to 1200.
        d.resolutionRange->setRange(static_cast<int>(std::ceil(choices[0])), static_cast<int>(choices[1]));
        d.resolutionRange->setValue(static_cast<int>(std::lround(current)));
        d.resolutionRange->setSuffix(QStringLiteral(" dpi"));
        form->addRow(QStringLiteral("Resolution:"), d.resolutionRange);
    } else if (!choices.empty()) {
        d.resolutionList = new QComboBox;
        for (double v : choices) {
            d.resolutionList->addItem(QStringLiteral("%1 dpi").arg(v), v);
            // Only an exact match moves the selection; otherwise the first entry, selected when it
            // was added, stays.
            if (v == current)
                d.resolutionList->setCurrentIndex(d.resolutionList->count() - 1);
        }
        form->addRow(QStringLiteral("Resolution:"), d.resolutionList);
    }
    if ((d.source = d.StringChoice("source")))
        form->addRow(QStringLiteral("Source:"), d.source);
    d.status = new QLabel;
    // Object names let tests find the widgets.
    d.status->setObjectName(QStringLiteral("status"));
    auto *buttons = new QDialogButtonBox;
    d.scan = buttons->addButton(QStringLiteral("Scan"), QDialogButtonBox::AcceptRole);
    d.scan->setObjectName(QStringLiteral("scan"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Connected with the window as context, so the connection ends when the window is destroyed.
    QObject::connect(d.scan, &QPushButton::clicked, &d.window, [this] {
        impl_->Apply();
        impl_->callbacks.scan();
    });
    QObject::connect(cancel, &QPushButton::clicked, &d.window, [this] { impl_->callbacks.cancel(); });
    auto *layout = new QVBoxLayout(&d.window);
    layout->addLayout(form);
    layout->addWidget(d.status);
    layout->addWidget(buttons);
}

TSaneDialog::~TSaneDialog() = default;

void TSaneDialog::Show()
{
    // Application-modal, so that a modal window of the program that started
    // the scan (the page viewer) does not block the source's own window.
    impl_->window.setWindowModality(Qt::ApplicationModal);
    impl_->window.show();
    impl_->window.raise();
}

// Disabling Scan keeps a second scan from starting; leaving busy does not clear the status, so a
// message set afterwards stays.
void TSaneDialog::SetBusy(bool busy)
{
    impl_->scan->setEnabled(!busy);
    if (busy)
        impl_->status->setText(QStringLiteral("Scanning..."));
}

void TSaneDialog::SetStatus(const std::string &text) { impl_->status->setText(QString::fromStdString(text)); }

QDialog *TSaneDialog::Window() const { return &impl_->window; }
