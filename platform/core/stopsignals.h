#pragma once
// A desktop session that ends stops its programs with SIGTERM; a terminal
// stops them with Ctrl+C (SIGINT). The embedded database engine would take
// both for itself: it shuts its attachments down and leaves the program
// running on dead connections, unable to post what the user left pending.
//
//   OnStopSignal(&app, [] { QApplication::closeAllWindows(); });
//
// replaces whatever handles the two signals (call it after the database is
// attached, when the engine has put its own handlers in) with one that only
// wakes the event loop of the calling thread; the action then runs there,
// like any other event. Later calls replace the action.
#include <functional>

class QObject;

void OnStopSignal(QObject *context, std::function<void()> action);
