#pragma once
// Makes a file dialog open wide enough that its detail list shows every
// column (name, size, type, date modified) without a horizontal scroll bar:
// Qt's own dialog opens at a size that cuts the last columns off.
//
//   QFileDialog dialog(parent);
//   ShowAllFileColumns(dialog);
//   dialog.exec();
class QFileDialog;

void ShowAllFileColumns(QFileDialog &dialog);
