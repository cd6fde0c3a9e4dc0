/*
 * Builds the fixed-size Resize dialog in pixel coordinates and keeps its filter and
 * destination-format controls enabled only while Interpolated is checked. The constructor creates
 * and names every widget with Place, fills the filter list from ResizeFilters and the format list
 * in a fixed order, then sets tab order and signals. It calls FormCreate last, since that needs
 * every widget to exist. The accessors turn the field texts and the format index back into values.
 */
#include "transforms/dialogs/resizeform.h"

#include "platform/core/convert.h"
#include "transforms/resize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

template <class W> W *Place(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

} // namespace

TResizeForm::TResizeForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ResizeForm"));
    setWindowTitle(QStringLiteral("Resize"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(13);
    setFont(f);
    setFixedSize(230, 262);

    Bevel = Place(new QFrame(this), "Bevel", 8, 88, 209, 113);
    Bevel->setFrameShape(QFrame::Box);
    Bevel->setFrameShadow(QFrame::Sunken);
    WidthLbl = Place(new QLabel(QStringLiteral("&Width"), this), "WidthLbl", 8, 16, 89, 16);
    HeightLbl = Place(new QLabel(QStringLiteral("&Height"), this), "HeightLbl", 8, 48, 89, 16);
    FilterLbl = Place(new QLabel(QStringLiteral("&Filter"), this), "FilterLbl", 16, 104, 29, 16);
    DestFormatLbl = Place(new QLabel(QStringLiteral("&Destination format"), this), "DestFormatLbl", 16, 152, 107, 16);

    OkBtn = Place(new QPushButton(QStringLiteral("OK"), this), "OkBtn", 8, 224, 97, 25);
    OkBtn->setDefault(true);
    CancelBtn = Place(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn", 120, 224, 97, 25);
    // Both sizes start at 100 until the caller fills in the image's size.
    WidthFld = Place(new QLineEdit(QStringLiteral("100"), this), "WidthFld", 96, 8, 121, 24);
    HeightFld = Place(new QLineEdit(QStringLiteral("100"), this), "HeightFld", 96, 40, 121, 24);
    InterpolatedCB = Place(new QCheckBox(QStringLiteral("&Interpolated"), this), "InterpolatedCB", 16, 80, 97, 17);
    FilterCB = Place(new QComboBox(this), "FilterCB", 16, 121, 193, 24);
    // One item per ResizeFilters entry, in order, so FilterCB's index is the ResizeFilters index.
    for (const TResizeFilter &filter : ResizeFilters)
        FilterCB->addItem(QString::fromLatin1(filter.Name));
    DestFormatCB = Place(new QComboBox(this), "DestFormatCB", 16, 169, 193, 24);
    // Item order is the TImageFormat order that SelectedFormat turns an index into.
    DestFormatCB->addItems({QStringLiteral("Black and white"), QStringLiteral("Gray scale 16"),
                            QStringLiteral("Gray scale 256"), QStringLiteral("Color 16"), QStringLiteral("Color 256"),
                            QStringLiteral("True Color")});

    WidthLbl->setBuddy(WidthFld);
    HeightLbl->setBuddy(HeightFld);
    FilterLbl->setBuddy(FilterCB);
    DestFormatLbl->setBuddy(DestFormatCB);
    // The font here is not the one the sizes were drawn for: captions keep
    // their place but get the width their text needs.
    for (QWidget *w :
         {static_cast<QWidget *>(WidthLbl), static_cast<QWidget *>(HeightLbl), static_cast<QWidget *>(FilterLbl),
          static_cast<QWidget *>(DestFormatLbl), static_cast<QWidget *>(InterpolatedCB)})
        w->resize(std::max(w->width(), w->sizeHint().width()), w->height());
    // Keeps the frame beneath the filter and format controls it surrounds, so it never hides them.
    Bevel->lower();

    QWidget *order[] = {OkBtn, CancelBtn, WidthFld, HeightFld, InterpolatedCB, FilterCB, DestFormatCB};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // clicked fires on a user's click but not on setChecked, so code that checks the box must call
    // InterpolatedCBClick itself to update the enabled controls.
    connect(InterpolatedCB, &QCheckBox::clicked, this, [this] { InterpolatedCBClick(); });
    // Runs last because it touches FilterCB and the controls that InterpolatedCBClick enables; the
    // box starts unchecked, so those controls start disabled.
    FormCreate();
}

void TResizeForm::FormCreate()
{
    FilterCB->setCurrentIndex(0);
    InterpolatedCBClick();
}

void TResizeForm::InterpolatedCBClick()
{
    const bool on = InterpolatedCB->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(FilterCB), static_cast<QWidget *>(FilterLbl),
                       static_cast<QWidget *>(DestFormatCB), static_cast<QWidget *>(DestFormatLbl)})
        w->setEnabled(on);
}

int TResizeForm::NewWidth() const { return StrToInt(WidthFld->text()); }

int TResizeForm::NewHeight() const { return StrToInt(HeightFld->text()); }

// max turns -1, the index when nothing is selected, into 0, the first format in the list.
TImageFormat TResizeForm::SelectedFormat() const { return TImageFormat(std::max(0, DestFormatCB->currentIndex())); }
