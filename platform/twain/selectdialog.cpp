// The source manager's select-source dialog, and the check that widgets can be shown.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/twain/twainsource.h"

// qobject_cast yields null unless the instance is a QApplication, so a QCoreApplication or
// QGuiApplication process cannot show these widget dialogs.
bool WidgetsAvailable() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

int RunSelectSourceDialog(const std::vector<std::string> &labels, int current)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("SelectSource"));
    dialog.setWindowTitle(QStringLiteral("Select Source"));
    // The list, buttons and label are created with new and become children of the dialog through
    // its layout, so they are deleted when the stack dialog goes out of scope.
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("sources"));
    for (const auto &label : labels)
        list->addItem(QString::fromStdString(label));
    list->setCurrentRow(current);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Sources:")));
    layout->addWidget(list);
    layout->addWidget(buttons);
    // Accepting with no row selected returns -1 just like Cancel; list is still valid here because
    // the dialog lives until the function returns.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return -1;
    return list->currentRow();
}
