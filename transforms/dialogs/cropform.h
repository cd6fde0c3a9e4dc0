#pragma once
// TCropForm: the fixed-size "Crop" dialog that asks how many pixels to cut off
// each edge. It has no logic of its own: show it with exec() and, when it
// returns Accepted, read LeftFld, TopFld, RightFld and BottomFld as whole
// numbers into TCropTransform's CutLeft, CutTop, CutRight and CutBottom.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TCropForm : public QDialog {
public:
    explicit TCropForm(QWidget *parent = nullptr);

    QLabel *LeftLbl;
    QLabel *TopLbl;
    QLabel *RightLbl;
    QLabel *BottomLbl;
    QPushButton *OkBtn;
    QPushButton *BitBtn1;
    QLineEdit *LeftFld;
    QLineEdit *TopFld;
    QLineEdit *RightFld;
    QLineEdit *BottomFld;
};
