#pragma once
// TScanSettingsForm: the user's choices for cleaning pages as they are
// scanned (scan/pagecleaning.h), shown by the viewer's "Scan Settings ..."
// entry. Filled from and read back into a TPageCleaning:
//
//   TScanSettingsForm form(cleaning, this);
//   if (form.exec() == QDialog::Accepted) cleaning = form.Cleaning();
#include "scan/pagecleaning.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;

class TScanSettingsForm : public QDialog {
public:
    explicit TScanSettingsForm(const TPageCleaning &cleaning, QWidget *parent = nullptr);

    TPageCleaning Cleaning() const;

    QCheckBox *StraightenCB;
    QCheckBox *UprightCB;
    QCheckBox *LeaveOutBlankCB;
    QDoubleSpinBox *ThresholdEdit;
};
