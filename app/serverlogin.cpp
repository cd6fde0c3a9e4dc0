/*
 * Builds the server log-in dialog and the calls around it. ConnectServerArchive tries the data
 * module's connection, and on each refusal runs AskServerLogin. AskServerLogin shows a
 * TServerLoginForm carrying the server's reason, then writes the typed user name and password back
 * into the archive choice for the next try. The loop ends only on a successful connect or a
 * cancel.
 */
#include "app/serverlogin.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "store/dmcenter.h"

TServerLoginForm::TServerLoginForm(const TArchiveChoice &archive, const QString &reason, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ServerLoginForm"));
    setWindowTitle(QStringLiteral("Borvane"));
    auto *layout = new QFormLayout(this);
    // On the first ask the reason is empty, so the label is empty and hidden. After a refusal it
    // shows the fixed refusal line, a line break, then the server's own message.
    lblReason = new QLabel(reason.isEmpty() ? QString() : LoginRefusedText() + QLatin1Char('\n') + reason, this);
    lblReason->setObjectName(QStringLiteral("lblReason"));
    lblReason->setWordWrap(true);
    lblReason->setMinimumWidth(360);
    lblReason->setVisible(!reason.isEmpty());
    layout->addRow(lblReason);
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

QString LoginRefusedText()
{
    return QStringLiteral("เข้าใช้เซิร์ฟเวอร์ไม่ได้ โปรดตรวจชื่อผู้ใช้และรหัสผ่านแล้วลองอีกครั้ง");
}

bool AskServerLogin(TArchiveChoice &archive, QWidget *parent, const QString &reason)
{
    TServerLoginForm form(archive, reason, parent);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Only the user name is trimmed; the password is kept exactly as typed, spaces included.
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

bool ConnectServerArchive(TdmCenter &dm)
{
    // A local archive needs no log-in, so it reports success without connecting.
    if (dm.Archive.IsLocal())
        return true;
    // Each failed Connect throws, and its text becomes the next dialog's reason. The archive's
    // credentials are overwritten in place, so the retry uses what was just typed.
    for (;;) {
        try {
            dm.dbTambra.Connect();
            return true;
        } catch (const std::exception &e) {
            if (!AskServerLogin(dm.Archive, nullptr, QString::fromUtf8(e.what())))
                return false;
        }
    }
}
