/*
 * Every event goes through notify, so an exception thrown by any handler is shown in an error box
 * instead of ending the program, and that event counts as unhandled.
 */
#include "app/application.h"

#include <exception>

#include "platform/ui/dialogs.h"

TBorvaneApplication::TBorvaneApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TBorvaneApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return false;
    }
}

void HandleException()
{
    try {
        // This must run inside a catch block: it rethrows the active exception so the handlers
        // below can sort it by type.
        throw;
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
}
