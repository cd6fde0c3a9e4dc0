/*
 * Builds the fixed-size Format Conversion dialog by hand: two sunken frames, OK and Cancel, two
 * option check boxes and six format radio buttons, all named and placed in pixels. FormatButton
 * maps a format number to its radio button by position, and DisableCurrentFormat and
 * SelectedFormat both rely on that mapping.
 */
#include "transforms/dialogs/formatconversionform.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Names and positions a widget and hands it back with its own type, so the result can be stored
// straight into a typed member.
template <class W> W *Place(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QFrame *Bevel(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *frame = Place(new QFrame(parent), name, left, top, width, height);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

} // namespace

TFormatConversionForm::TFormatConversionForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormatConversionForm"));
    setWindowTitle(QStringLiteral("Format Conversion"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(13);
    setFont(f);
    setFixedSize(253, 269);

    FormatBevel = Bevel(this, "FormatBevel", 8, 3, 241, 146);
    OptionsBevel = Bevel(this, "OptionsBevel", 8, 163, 241, 49);
    OkBtn = Place(new QPushButton(QStringLiteral("OK"), this), "OkBtn", 16, 232, 97, 25);
    OkBtn->setDefault(true);
    BitBtn1 = Place(new QPushButton(QStringLiteral("Cancel"), this), "BitBtn1", 136, 232, 97, 25);
    DitherCB = Place(new QCheckBox(QStringLiteral("Floyd Steinberg &Dither"), this), "DitherCB", 16, 168, 217, 17);
    QuantizeCB = Place(new QCheckBox(QStringLiteral("&Quantize"), this), "QuantizeCB", 16, 192, 217, 17);
    auto radio = [this](const char *caption, const char *name, int top) {
        // All six are one exclusive group: the dialog's own children.
        return Place(new QRadioButton(QString::fromUtf8(caption), this), name, 16, top, 217, 17);
    };
    BlackWhiteRB = radio("&Black and White", "BlackWhiteRB", 8);
    Gray16RB = radio("16 &Shades of Gray", "Gray16RB", 32);
    Gray256RB = radio("256 S&hades of Gray", "Gray256RB", 56);
    Color16RB = radio("16 &Colors", "Color16RB", 80);
    Color256RB = radio("256 C&olors", "Color256RB", 104);
    TrueColorRB = radio("&True Color", "TrueColorRB", 128);

    // Tab order follows this list, buttons first; each setTabOrder links one widget to the next.
    QWidget *order[] = {OkBtn,    BitBtn1,   DitherCB,  QuantizeCB, BlackWhiteRB,
                        Gray16RB, Gray256RB, Color16RB, Color256RB, TrueColorRB};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

QRadioButton *TFormatConversionForm::FormatButton(int format) const
{
    QRadioButton *const buttons[] = {BlackWhiteRB, Gray16RB, Gray256RB, Color16RB, Color256RB, TrueColorRB};
    // Position is the format number: 0 is BlackWhiteRB and 5 TrueColorRB; anything outside 0..5
    // gives null.
    return format >= 0 && format < 6 ? buttons[format] : nullptr;
}

void TFormatConversionForm::DisableCurrentFormat(TImageFormat format)
{
    if (QRadioButton *button = FormatButton(int(format)))
        button->setEnabled(false);
}

TImageFormat TFormatConversionForm::SelectedFormat() const
{
    // Checks formats up to but not including ifRgb24, so TrueColorRB is never read. With Gray256RB
    // checked the answer is format 2; with none checked, or only TrueColorRB, it is ifRgb24. Each
    // value in the range must lie in 0..5 so that FormatButton returns a button.
    for (int format = ifBlackWhite; format < ifRgb24; ++format)
        if (FormatButton(format)->isChecked())
            return TImageFormat(format);
    return ifRgb24;
}
