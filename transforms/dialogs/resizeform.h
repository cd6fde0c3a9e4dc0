#pragma once
// TResizeForm: the "Resize" dialog. The caller puts the image's size into
// WidthFld and HeightFld and its format into DestFormatCB (whose items are in
// TImageFormat order), runs exec(), and after OK reads them back with
// NewWidth(), NewHeight(), InterpolatedCB, FilterCB (a ResizeFilters index)
// and SelectedFormat().
#include <QDialog>

#include "image/dibgraphic.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TResizeForm : public QDialog {
public:
    explicit TResizeForm(QWidget *parent = nullptr);

    QLabel *WidthLbl;
    QLabel *HeightLbl;
    QFrame *Bevel;
    QLabel *FilterLbl;
    QLabel *DestFormatLbl;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QLineEdit *WidthFld;
    QLineEdit *HeightFld;
    QCheckBox *InterpolatedCB;
    QComboBox *FilterCB;
    QComboBox *DestFormatCB;

    // The filter and destination-format choices are usable exactly while
    // InterpolatedCB is checked.
    void InterpolatedCBClick();

    // The entered size; raise EConvertError for text that is not a number.
    int NewWidth() const;
    int NewHeight() const;
    TImageFormat SelectedFormat() const;

private:
    void FormCreate();
};
