/*
 * A modal dialog edits the current row of the data module's document table: the folder's name, two
 * dates and the stored-file type, each control bound to a field of DocumentDS. The caller puts the
 * table into insert or edit before exec. OK posts the row and Cancel drops it. Closing by the
 * frame or by Esc goes through closeEvent, which asks before an unsaved row is left. An event
 * filter on the four fields turns Enter into a move to the next field, so Enter never presses a
 * button.
 */
#include "app/documentform.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/hint.h"
#include "store/dmcenter.h"

TDocumentForm::TDocumentForm(QWidget *parent)
    : QDialog(parent), Panel1(new QWidget(this)), BtnSave(new QPushButton(QStringLiteral("&OK"), Panel1)),
      btnCancel(new QPushButton(QStringLiteral("&Cancel"), Panel1)),
      Label1(new QLabel(QStringLiteral("ชื่อแฟ้มเอกสาร"), this)), Label2(new QLabel(QStringLiteral("วันที่บันทึก"), this)),
      Label3(new QLabel(QStringLiteral("วันที่ในเอกสาร"), this)),
      Label4(new QLabel(QStringLiteral("ประเภทไฟล์ที่เก็บ"), this)), wwDBEdit1(new TDBEdit(this)),
      wwDBDateTimePicker1(new TDBDateTimePicker(this)), wwDBDateTimePicker2(new TDBDateTimePicker(this)),
      wwDBComboBox1(new TDBComboBox(this))
{
    setObjectName(QStringLiteral("DocumentForm"));
    setWindowTitle(QStringLiteral("รายละเอียดของเอกสาร"));
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    wwDBEdit1->setObjectName(QStringLiteral("wwDBEdit1"));
    wwDBDateTimePicker1->setObjectName(QStringLiteral("wwDBDateTimePicker1"));
    wwDBDateTimePicker2->setObjectName(QStringLiteral("wwDBDateTimePicker2"));
    wwDBComboBox1->setObjectName(QStringLiteral("wwDBComboBox1"));

    BtnSave->setIcon(QIcon(QStringLiteral(":/icons/document-save-symbolic.svg")));
    btnCancel->setIcon(QIcon(QStringLiteral(":/icons/edit-undo-symbolic.svg")));
    SetHint(BtnSave, QStringLiteral("บันทึกข้อมูล|"));
    SetHint(btnCancel, QStringLiteral("เปลี่ยนใจไม่บันทึก|"));
    // Enter never presses a button by itself: it moves through the fields.
    for (QPushButton *b : {BtnSave, btnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(BtnSave, &QPushButton::clicked, this, [this] { Guarded([this] { BtnSaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelClick(); }); });

    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(4, 4, 4, 4);
    panel->addStretch();
    panel->addWidget(BtnSave);
    panel->addWidget(btnCancel);
    Panel1->setAutoFillBackground(true);

    TDataSource *ds = &dmCenter->DocumentDS;
    wwDBEdit1->SetDataField(ds, QStringLiteral("DESCRIPT"));
    wwDBEdit1->setMinimumWidth(320);
    wwDBDateTimePicker1->SetDataField(ds, QStringLiteral("ONDATE"));
    wwDBDateTimePicker2->SetDataField(ds, QStringLiteral("DOCDATE"));
    // The combo box shows two captions and stores "N" or "Y" in ISPASSWD; the main window opens a
    // folder marked "Y" in the attached-files window and asks for its password first.
    wwDBComboBox1->SetMapList({{QStringLiteral("ไฟล์รูปภาพ"), QStringLiteral("N")},
                               {QStringLiteral("ไฟล์อื่น (PDF,XLS,DOC,PPT)"), QStringLiteral("Y")}});
    wwDBComboBox1->SetDataField(ds, QStringLiteral("ISPASSWD"));

    auto *form = new QFormLayout;
    form->addRow(Label1, wwDBEdit1);
    form->addRow(Label2, wwDBDateTimePicker1);
    form->addRow(Label3, wwDBDateTimePicker2);
    form->addRow(Label4, wwDBComboBox1);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 8);
    main->addWidget(Panel1);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 4);
    body->addLayout(form);
    main->addLayout(body);

    // The date pickers take focus through their line edits, so the tab order chains those line
    // edits and not the pickers; focusNextChild follows this same order when Enter is pressed.
    setTabOrder(wwDBEdit1, wwDBDateTimePicker1->LineEdit());
    setTabOrder(wwDBDateTimePicker1->LineEdit(), wwDBDateTimePicker2->LineEdit());
    setTabOrder(wwDBDateTimePicker2->LineEdit(), wwDBComboBox1);
    setTabOrder(wwDBComboBox1, BtnSave);
    setTabOrder(BtnSave, btnCancel);

    // The form sees the keys before its fields.
    for (QWidget *w : {static_cast<QWidget *>(wwDBEdit1), static_cast<QWidget *>(wwDBDateTimePicker1->LineEdit()),
                       static_cast<QWidget *>(wwDBDateTimePicker2->LineEdit()), static_cast<QWidget *>(wwDBComboBox1)})
        w->installEventFilter(this);
    wwDBEdit1->setFocus();
}

void TDocumentForm::BtnSaveClick()
{
    // If Post throws, done is never reached, so the dialog stays open and the row stays in
    // editing.
    dmCenter->DocumentTable.Post();
    done(QDialog::Accepted);
}

void TDocumentForm::btnCancelClick()
{
    // The row is cancelled before the dialog ends, so the caller's check after exec finds nothing
    // left in edit or insert.
    dmCenter->DocumentTable.Cancel();
    done(QDialog::Rejected);
}

bool TDocumentForm::FormCloseQuery()
{
    // Only a row still in edit or insert counts as unsaved; in any other state the close goes
    // ahead without a question.
    TDataSetState s = dmCenter->DocumentTable.State();
    if (s != dsEdit && s != dsInsert)
        return true;
    return MessageDlg(QStringLiteral("ข้อมูลยังไม่บันทึก ตอบ Yes ถ้าต้องการเลิกการทำงาน"), mtConfirmation, {mrYes, mrNo})
           == mrYes;
}

void TDocumentForm::closeEvent(QCloseEvent *e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    // While closing_ is set, the reject() that QDialog::closeEvent calls ends the dialog directly.
    // Without the flag it would call close() again and ask the question a second time.
    closing_ = true;
    QDialog::closeEvent(e); // ends the modal showing through reject()
    closing_ = false;
}

// Esc reaches reject() first, and close() sends it through closeEvent and FormCloseQuery.
void TDocumentForm::reject()
{
    // Esc closes as the frame does: through the question.
    if (closing_)
        QDialog::reject();
    else
        close();
}

bool TDocumentForm::FormKeyDown(QWidget *target, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Enter in any other widget, such as the two buttons, is left to that widget.
    if (target != wwDBEdit1 && target != wwDBDateTimePicker1->LineEdit() && target != wwDBDateTimePicker2->LineEdit()
        && target != wwDBComboBox1)
        return false;
    // Moving on with Enter is moving with the keyboard, as Tab is: the field
    // reached shows its focus frame (the combo box draws one only then).
    setAttribute(Qt::WA_KeyboardFocusChange);
    // For example, Enter in the name field moves to the first date's line edit, and Enter in the
    // combo box moves to OK, because focus follows the tab order set in the constructor.
    focusNextChild();
    return true;
}

bool TDocumentForm::eventFilter(QObject *watched, QEvent *e)
{
    // A key press that FormKeyDown handles is stopped here, so the field never sees it. Every
    // other event goes on as usual.
    if (e->type() == QEvent::KeyPress
        && FormKeyDown(qobject_cast<QWidget *>(watched), static_cast<QKeyEvent *>(e)->key()))
        return true;
    return QDialog::eventFilter(watched, e);
}
