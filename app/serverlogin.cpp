#include "app/serverlogin.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TServerLoginForm::TServerLoginForm(const TArchiveChoice &archive, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ServerLoginForm"));
    setWindowTitle(QStringLiteral("Borvane"));
    auto *layout = new QFormLayout(this);
    layout->addRow(new QLabel(QStringLiteral("เซิร์ฟเวอร์"), this), new QLabel(archive.DisplayName(), this));
    edtUserName = new QLineEdit(archive.UserName, this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("ชื่อผู้ใช้"), edtUserName);
    layout->addRow(QStringLiteral("รหัสผ่าน"), edtPassword);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    (archive.UserName.isEmpty() ? edtUserName : edtPassword)->setFocus();
}

bool AskServerLogin(TArchiveChoice &archive, QWidget *parent)
{
    TServerLoginForm form(archive, parent);
    if (form.exec() != QDialog::Accepted)
        return false;
    archive.UserName = form.edtUserName->text().trimmed();
    archive.Password = form.edtPassword->text();
    return true;
}

QString MainWindowCaption(const TArchiveChoice &archive)
{
    // The window system shows "TITLE — Borvane" for any other title, so a
    // server archive's name alone reads "filer:borvane — Borvane".
    return archive.IsLocal() ? QStringLiteral("Borvane") : archive.DisplayName();
}
