#pragma once
// The log-in asked once per run when Borvane opens an archive on a server
// and ISC_PASSWORD gives no password. What is typed lives in memory for the
// run only; nothing of it is written anywhere.
#include <QDialog>

#include "platform/db/archive.h"

class QLabel;
class QLineEdit;
class TdmCenter;

class TServerLoginForm : public QDialog {
public:
    // reason: why the last log-in failed, shown above the fields; empty the
    // first time.
    explicit TServerLoginForm(const TArchiveChoice &archive, const QString &reason = {}, QWidget *parent = nullptr);
    QLabel *lblReason;
    QLineEdit *edtUserName;
    QLineEdit *edtPassword;
};

// Asks for the user name and password of a server archive; false when the
// user cancelled (the program then ends without opening anything).
bool AskServerLogin(TArchiveChoice &archive, QWidget *parent = nullptr, const QString &reason = {});

// The first line of the log-in window after a refused log-in, before the
// server's own reason.
QString LoginRefusedText();

// Connects the data module to its server archive before any window shows it.
// While the server refuses (a wrong password, say) the log-in window asks
// again with the server's reason; false when the user cancelled it, and the
// program then ends. A local archive is left to open as it always did.
bool ConnectServerArchive(TdmCenter &dm);

// "Borvane" for the local archive; the server archive's name otherwise, so
// every desk sees which archive it works in.
QString MainWindowCaption(const TArchiveChoice &archive);
