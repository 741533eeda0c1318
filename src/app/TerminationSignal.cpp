/*
 * Turns SIGTERM into a call on the main thread. onSignal writes one byte into one end of a socket
 * pair, and a QSocketNotifier on the other end wakes the event loop; its slot reads the byte and
 * runs the action.
 */
#include "app/TerminationSignal.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both ends of the socket pair; they stay -1 until install creates it, and g_pipe[0] then marks
// the handler as installed.
int g_pipe[2] = {-1, -1};

void onSignal(int)
{
    // Only async-signal-safe calls here; errno belongs to the interrupted code.
    const int alt = errno;
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &b, 1);
    errno = alt;
}

} // namespace

bool TerminationSignal::install(std::function<void()> action)
{
    auto *app = QCoreApplication::instance();
    // Fails without an application, and on any call after the pair exists.
    if (!app || g_pipe[0] >= 0)
        return false;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        qCWarning(lcUi) << "SIGTERM stays unhandled: no socket pair:" << std::strerror(errno);
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    // A full pipe must not block the handler; a byte already waiting is enough.
    ::fcntl(g_pipe[0], F_SETFL, ::fcntl(g_pipe[0], F_GETFL) | O_NONBLOCK);

    auto *melder = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, app);
    QObject::connect(melder, &QSocketNotifier::activated, app, [melder, action = std::move(action)] {
        // The notifier is off while one byte is read and the action runs, so a further byte waits
        // for the next activation and leads to its own call.
        melder->setEnabled(false);
        char b = 0;
        while (::read(g_pipe[1], &b, 1) < 0 && errno == EINTR) {
        }
        qCInfo(lcUi) << "SIGTERM: ending as when the window is closed";
        if (action)
            action();
        melder->setEnabled(true);
    });

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &sa, nullptr) != 0) {
        qCWarning(lcUi) << "SIGTERM stays unhandled:" << std::strerror(errno);
        return false;
    }
    return true;
}
