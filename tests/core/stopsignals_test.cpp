// SIGTERM and SIGINT reach the event loop as an ordinary event, once per
// signal, with the action given last; the program is not ended by them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <csignal>

#include "platform/core/stopsignals.h"

namespace {

int argc = 1;
char name[] = "stopsignals_test";
char *argv[] = {name, nullptr};

// Raises the signal from inside the event loop and runs the loop until the
// action has quit it, or five seconds have passed.
void RaiseAndRun(QCoreApplication &app, int signal)
{
    QTimer::singleShot(0, [signal] { std::raise(signal); });
    QTimer::singleShot(5000, &app, [&app] { app.exit(1); });
    EXPECT_EQ(app.exec(), 0) << "the action did not run within five seconds";
}

} // namespace

TEST(StopSignals, ReachTheEventLoopWithTheLatestAction)
{
    QCoreApplication app(argc, argv);
    int first = 0, second = 0;
    OnStopSignal(&app, [&] {
        ++first;
        QCoreApplication::exit(0);
    });
    RaiseAndRun(app, SIGTERM);
    RaiseAndRun(app, SIGINT);
    EXPECT_EQ(first, 2);

    OnStopSignal(&app, [&] {
        ++second;
        QCoreApplication::exit(0);
    });
    RaiseAndRun(app, SIGTERM);
    EXPECT_EQ(first, 2) << "a replaced action still ran";
    EXPECT_EQ(second, 1);
}
