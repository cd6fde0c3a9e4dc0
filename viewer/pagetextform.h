#pragma once
// TPageTextForm: the text read on one page, in a window where it can be
// selected and copied ("ข้อความในหน้าเอกสาร"), with a line above it saying
// how it was read or that the page has changed since.
//
//   TPageTextForm form(QStringLiteral("แฟ้มใบเสร็จ"), page.Text, note, viewer);
//   form.exec();
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TPageTextForm : public QDialog {
public:
    TPageTextForm(const QString &folder, const QString &text, const QString &note, QWidget *parent = nullptr);

    QLabel *NoteLbl;
    QPlainTextEdit *TextMemo; // read-only: select with the mouse or keys, Ctrl+C copies
    QPushButton *CopyBtn;     // copies the whole text
    QPushButton *CloseBtn;

    void CopyBtnClick();
};
