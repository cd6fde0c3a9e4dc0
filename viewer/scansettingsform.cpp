/*
 * Builds the scan settings dialog from a TPageCleaning and reads the user's choices back into a
 * new one. The constructor fills three check boxes and a blank-threshold spin box from the given
 * settings. Cleaning copies each control's current state into a fresh TPageCleaning and leaves the
 * caller's copy alone, so the caller decides whether to keep the result.
 */
#include "viewer/scansettingsform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TScanSettingsForm::TScanSettingsForm(const TPageCleaning &cleaning, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ScanSettingsForm"));
    setWindowTitle(QStringLiteral("ตั้งค่าการ Scan"));
    auto *layout = new QVBoxLayout(this);
    // Adds one check box below the ones before it and names it so it can be found by objectName;
    // the captions are UTF-8 literals, which is why fromUtf8 is used.
    auto check = [&](const char *name, const char *caption, bool on) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(on);
        layout->addWidget(box);
        return box;
    };
    StraightenCB = check("StraightenCB", "จัดเอกสารให้ตรง", cleaning.Straighten);
    UprightCB = check("UprightCB", "หมุนเอกสารให้ตั้งตรง", cleaning.TurnUpright);
    LeaveOutBlankCB = check("LeaveOutBlankCB", "ไม่เก็บเอกสารแผ่นว่าง", cleaning.LeaveOutBlank);

    auto *form = new QFormLayout;
    form->setContentsMargins(24, 0, 0, 0);
    ThresholdEdit = new QDoubleSpinBox(this);
    ThresholdEdit->setObjectName(QStringLiteral("ThresholdEdit"));
    ThresholdEdit->setRange(0, 10000);
    ThresholdEdit->setDecimals(1);
    ThresholdEdit->setSingleStep(0.5);
    ThresholdEdit->setValue(cleaning.BlankThreshold);
    // The threshold only matters when blank pages are left out, so it starts enabled or disabled
    // with that box and follows its toggles afterwards.
    ThresholdEdit->setEnabled(cleaning.LeaveOutBlank);
    form->addRow(QStringLiteral("หมึกน้อยกว่า (ตร.มม.)"), ThresholdEdit);
    layout->addLayout(form);
    connect(LeaveOutBlankCB, &QCheckBox::toggled, ThresholdEdit, &QWidget::setEnabled);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The size is fixed at the size hint once every row exists, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

TPageCleaning TScanSettingsForm::Cleaning() const
{
    TPageCleaning c;
    c.Straighten = StraightenCB->isChecked();
    c.TurnUpright = UprightCB->isChecked();
    c.LeaveOutBlank = LeaveOutBlankCB->isChecked();
    c.BlankThreshold = ThresholdEdit->value();
    return c;
}
