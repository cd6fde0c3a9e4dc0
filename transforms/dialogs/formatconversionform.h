#pragma once
// TFormatConversionForm: the "Format Conversion" dialog. The caller disables
// the image's present format with DisableCurrentFormat, runs exec(), and after
// OK sets a TImageFormatTransform's TargetFormat from SelectedFormat(),
// OptimizePalette from QuantizeCB and ErrorDiffusion from DitherCB. Nothing is
// checked when it opens, so OK alone converts to true colour.
#include <QDialog>

#include "image/dibgraphic.h"

class QCheckBox;
class QFrame;
class QPushButton;
class QRadioButton;

class TFormatConversionForm : public QDialog {
public:
    explicit TFormatConversionForm(QWidget *parent = nullptr);

    QFrame *FormatBevel;
    QFrame *OptionsBevel;
    QPushButton *OkBtn;
    QPushButton *BitBtn1;
    QCheckBox *DitherCB;
    QCheckBox *QuantizeCB;
    QRadioButton *BlackWhiteRB;
    QRadioButton *Gray16RB;
    QRadioButton *Gray256RB;
    QRadioButton *Color16RB;
    QRadioButton *Color256RB;
    QRadioButton *TrueColorRB;

    // Disables the radio button of format; other values change nothing.
    void DisableCurrentFormat(TImageFormat format);
    // The first checked of black and white .. 256 colours; ifRgb24 otherwise.
    TImageFormat SelectedFormat() const;

private:
    QRadioButton *FormatButton(int format) const;
};
