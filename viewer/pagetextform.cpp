/*
 * Builds a read-only dialog that shows one page's text under an optional note, with one button
 * that copies the whole text to the clipboard and one that closes the dialog. The constructor
 * creates every child widget with this dialog as parent and lays them out. CopyBtnClick handles
 * the copy button and reads the text back from the memo, so it copies exactly what is shown.
 */
#include "viewer/pagetextform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPageTextForm::TPageTextForm(const QString &folder, const QString &text, const QString &note, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PageTextForm"));
    setWindowTitle(QStringLiteral("ข้อความในหน้าเอกสาร - ") + folder);
    // Thai needs a font that has it and room for the marks above and below
    // a line: the viewer's own small font has neither.
    QFont font(QStringLiteral("Tahoma"));
    // setFamilies lists fallbacks in order, so the first of these families that is installed is
    // the one used.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Garuda"), QStringLiteral("Loma"),
                      QStringLiteral("Noto Sans Thai")});
    font.setPointSize(11);
    setFont(font);

    NoteLbl = new QLabel(note, this);
    NoteLbl->setObjectName(QStringLiteral("NoteLbl"));
    NoteLbl->setWordWrap(true);
    // An empty note hides the label, so the text gets that room instead of a blank line above it.
    NoteLbl->setVisible(!note.isEmpty());

    TextMemo = new QPlainTextEdit(this);
    TextMemo->setObjectName(QStringLiteral("TextMemo"));
    TextMemo->setReadOnly(true);
    TextMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    TextMemo->setPlainText(text);

    CopyBtn = new QPushButton(QStringLiteral("คัดลอกทั้งหมด"), this);
    CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
    CloseBtn = new QPushButton(QStringLiteral("ปิด"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setDefault(true);
    connect(CopyBtn, &QPushButton::clicked, this, [this] { CopyBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CopyBtn);
    buttons->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NoteLbl);
    // With a stretch of 1 the memo takes all the height the window gains when it is resized, while
    // the note and buttons keep their natural height.
    layout->addWidget(TextMemo, 1);
    layout->addLayout(buttons);
    resize(640, 480);
    TextMemo->setFocus();
}

void TPageTextForm::CopyBtnClick() { QGuiApplication::clipboard()->setText(TextMemo->toPlainText()); }
