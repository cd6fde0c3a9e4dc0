/*
 * Builds the Print Options dialog: six radio buttons in a sunken frame, one per print mode, with
 * width and height fields in inches below them, each paired with an up-down limited to 1..24.
 * Every radio click runs RBClick. It enables the width field only for the modes that use a width
 * and the height field only for those that use a height, and each label and up-down follows its
 * field. GetPrintMode maps the checked button back to a TPrintMode, and OK and Cancel close the
 * dialog through accept and reject.
 */
#include "print/printoptionform.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/updown.h"

namespace {
// The object name is set as well as the caption, so the button can be found by name with
// findChild.
QRadioButton *Radio(const char *name, const char *caption, QWidget *parent)
{
    auto *b = new QRadioButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

TPrintOptionForm::TPrintOptionForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintOptionForm"));
    setWindowTitle(QStringLiteral("Print Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);

    // All six buttons share the frame as their parent, so as auto-exclusive radio buttons they
    // form one group in which checking one unchecks the others.
    FullPageRB = Radio("FullPageRB", "Full &Page (respect aspect ratio)", Bevel1);
    OriginalSizeRB = Radio("OriginalSizeRB", "&Original Size (based on graphic resolution)", Bevel1);
    StetchToPageRB = Radio("StetchToPageRB", "&Stretch to page (ignore aspect ratio)", Bevel1);
    SpecificWidthRB = Radio("SpecificWidthRB", "Specific &Width (respect aspect ratio)", Bevel1);
    SpecificHeightRB = Radio("SpecificHeightRB", "Specific &Height (respect aspect ratio)", Bevel1);
    SpecificWidthAndHeightRB =
        Radio("SpecificWidthAndHeightRB", "Specific Width &and Height (ignore aspect ratio)", Bevel1);
    FullPageRB->setChecked(true);

    // Creates a label, a 60-pixel edit and an up-down bound to that edit. names holds the three
    // object names separated by spaces, used in the order label, field, up-down.
    auto makeSize = [this](const char *label, QLabel *&lbl, QLineEdit *&fld, TUpDown *&upDown, const char *text,
                           int position, const char *names) {
        const QStringList n = QString::fromLatin1(names).split(QLatin1Char(' '));
        lbl = new QLabel(QString::fromLatin1(label), Bevel1);
        lbl->setObjectName(n[0]);
        fld = new QLineEdit(QString::fromLatin1(text), Bevel1);
        fld->setObjectName(n[1]);
        fld->setFixedWidth(60);
        lbl->setBuddy(fld);
        upDown = new TUpDown(Bevel1);
        upDown->setObjectName(n[2]);
        upDown->SetAssociate(fld);
        upDown->SetRange(1, 24);
        // SetPosition writes the position back into the edit, so the field ends up showing
        // TUpDown's formatting of position in place of text.
        upDown->SetPosition(position);
    };
    makeSize("Width (inches)", WidthLbl, WidthFld, WidthUpDown, "5", 5, "WidthLbl WidthFld WidthUpDown");
    makeSize("Height (inches)", HeightLbl, HeightFld, HeightUpDown, "3", 3, "HeightLbl HeightFld HeightUpDown");

    auto *inner = new QVBoxLayout(Bevel1);
    for (QRadioButton *b :
         {FullPageRB, OriginalSizeRB, StetchToPageRB, SpecificWidthRB, SpecificHeightRB, SpecificWidthAndHeightRB}) {
        inner->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this] { RBClick(); });
    }
    auto *sizes = new QGridLayout;
    sizes->addWidget(WidthLbl, 0, 0, 1, 2);
    sizes->addWidget(WidthFld, 1, 0);
    sizes->addWidget(WidthUpDown, 1, 1, Qt::AlignLeft);
    sizes->addWidget(HeightLbl, 0, 2, 1, 2);
    sizes->addWidget(HeightFld, 1, 2);
    sizes->addWidget(HeightUpDown, 1, 3, Qt::AlignLeft);
    // The empty fifth column takes all spare width, which keeps both field pairs at the left.
    sizes->setColumnStretch(4, 1);
    inner->addLayout(sizes);

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(Bevel1);
    outer->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, to match the fixed-size window hint
    // given above.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // RBClick runs once here, so the fields start disabled for the Full Page default.
    FormCreate();
}

void TPrintOptionForm::FormCreate() { RBClick(); }

void TPrintOptionForm::RBClick()
{
    // With Specific Width checked, only the width group is enabled; with Specific Width and Height
    // checked, both groups are.
    WidthFld->setEnabled(SpecificWidthRB->isChecked() || SpecificWidthAndHeightRB->isChecked());
    WidthLbl->setEnabled(WidthFld->isEnabled());
    WidthUpDown->setEnabled(WidthFld->isEnabled());
    HeightFld->setEnabled(SpecificHeightRB->isChecked() || SpecificWidthAndHeightRB->isChecked());
    HeightLbl->setEnabled(HeightFld->isEnabled());
    HeightUpDown->setEnabled(HeightFld->isEnabled());
}

TPrintMode TPrintOptionForm::GetPrintMode() const
{
    // The pairs follow the dialog's button order rather than the enum's values, and the first
    // checked button wins.
    const std::pair<QRadioButton *, TPrintMode> order[] = {
        {FullPageRB, pmFullPage},
        {OriginalSizeRB, pmOriginalSize},
        {StetchToPageRB, pmStretchToPage},
        {SpecificWidthRB, pmSpecificWidth},
        {SpecificHeightRB, pmSpecificHeight},
        {SpecificWidthAndHeightRB, pmSpecificWidthAndHeight},
    };
    for (const auto &[button, mode] : order)
        if (button->isChecked())
            return mode;
    // Reached only when no button is checked; it falls back to the same mode the dialog starts
    // with.
    return pmFullPage;
}
