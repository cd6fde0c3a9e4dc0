/*
 * Builds the fixed-size Crop dialog by hand in pixel coordinates. Small helpers create, name and
 * place each label, line edit and button. The constructor then fixes tab order, label buddies and
 * stacking, wires OK to accept and Cancel to reject, and centres the window on the primary screen.
 */
#include "transforms/dialogs/cropform.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

QLabel *Label(const char *name, const char *caption, QRect geometry, Qt::Alignment alignment, QWidget *parent)
{
    auto *l = new QLabel(QString::fromLatin1(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    // Captions sit at the top of their box whatever horizontal alignment is asked for.
    l->setAlignment(alignment | Qt::AlignTop);
    return l;
}

QLineEdit *Field(const char *name, QRect geometry, QWidget *parent)
{
    // Every field starts at "0", which as a cut leaves that edge untouched.
    auto *f = new QLineEdit(QStringLiteral("0"), parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(geometry);
    return f;
}

QPushButton *Button(const char *name, const char *caption, QRect geometry, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    return b;
}

} // namespace

TCropForm::TCropForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CropForm"));
    setWindowTitle(QStringLiteral("Crop"));
    // Title and close button only, so the dialog has no minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Laid out in pixels for this font, and not scaled.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    setFont(font);
    setFixedSize(294, 143);

    // Created in tab order: the buttons first, then the four fields.
    OkBtn = Button("OkBtn", "OK", {22, 104, 97, 25}, this);
    // Default button: Enter in a field accepts the dialog.
    OkBtn->setDefault(true);
    BitBtn1 = Button("BitBtn1", "Cancel", {174, 104, 97, 25}, this);
    LeftFld = Field("LeftFld", {72, 16, 65, 24}, this);
    TopFld = Field("TopFld", {72, 56, 65, 24}, this);
    RightFld = Field("RightFld", {208, 16, 65, 24}, this);
    BottomFld = Field("BottomFld", {208, 56, 65, 24}, this);
    setTabOrder(OkBtn, BitBtn1);
    setTabOrder(BitBtn1, LeftFld);
    setTabOrder(LeftFld, TopFld);
    setTabOrder(TopFld, RightFld);
    setTabOrder(RightFld, BottomFld);

    LeftLbl = Label("LeftLbl", "&Left", {16, 24, 65, 16}, Qt::AlignLeft, this);
    TopLbl = Label("TopLbl", "&Top", {16, 64, 65, 16}, Qt::AlignLeft, this);
    RightLbl = Label("RightLbl", "&Right", {152, 24, 49, 16}, Qt::AlignRight, this);
    BottomLbl = Label("BottomLbl", "&Bottom", {136, 64, 65, 16}, Qt::AlignRight, this);
    // Buddies let the ampersand shortcuts, such as Alt+L, move focus to the matching field.
    LeftLbl->setBuddy(LeftFld);
    TopLbl->setBuddy(TopFld);
    RightLbl->setBuddy(RightFld);
    BottomLbl->setBuddy(BottomFld);
    // The labels overlap the fields' left edges; keep the fields clickable.
    for (QLineEdit *f : {LeftFld, TopFld, RightFld, BottomFld})
        f->raise();

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres on the available area: a 1920 x 1040 area at the origin has centre (959, 519),
        // giving position (812, 448) for this 294 x 143 dialog. With no primary screen the window
        // stays where Qt puts it.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}
