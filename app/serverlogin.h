#pragma once
// The log-in asked once per run when Borvane opens an archive on a server
// and ISC_PASSWORD gives no password. What is typed lives in memory for the
// run only; nothing of it is written anywhere.
#include <QDialog>

#include "platform/db/archive.h"

class QLineEdit;

class TServerLoginForm : public QDialog {
public:
    explicit TServerLoginForm(const TArchiveChoice &archive, QWidget *parent = nullptr);
    QLineEdit *edtUserName;
    QLineEdit *edtPassword;
};

// Asks for the user name and password of a server archive; false when the
// user cancelled (the program then ends without opening anything).
bool AskServerLogin(TArchiveChoice &archive, QWidget *parent = nullptr);

// "Borvane" for the local archive; the server archive's name otherwise, so
// every desk sees which archive it works in.
QString MainWindowCaption(const TArchiveChoice &archive);
