/*
 * Sends SIGTERM and SIGINT through a socket pair to a QSocketNotifier, so the stop action runs in
 * the event loop, not inside the signal handler. The handler writes one byte to one end, and the
 * notifier watches the other.
 */
#include "platform/core/stopsignals.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1}; // written by the handler, read by the event loop

void Handler(int)
{
    // errno is restored because write may change it under the code the signal interrupted.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gPipe[0], &byte, 1); // a full pipe already holds a wake-up
    errno = saved;
}

} // namespace

void OnStopSignal(QObject *context, std::function<void()> action)
{
    static QPointer<QSocketNotifier> notifier; // gone with its context
    if (gPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0)
        throw std::runtime_error("cannot make the pipe for stop signals");
    // The earlier notifier and its connection are deleted, so only the newest action answers.
    delete notifier;
    notifier = new QSocketNotifier(gPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [action = std::move(action)] {
        char bytes[16];
        // The non-blocking socket is drained completely, so signals that came together run the
        // action once.
        while (::read(gPipe[1], bytes, sizeof bytes) > 0) {
        }
        action();
    });
    struct sigaction sa {};
    sa.sa_handler = Handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT})
        if (::sigaction(signal, &sa, nullptr) != 0)
            throw std::runtime_error("cannot handle the stop signals");
}
