#pragma once
// SIGTERM (a session logout, a shutdown, `kill`) ends the program in order,
// as closing its window does, instead of killing it between two statements.
// The signal handler only writes a byte into a socket pair; the event loop
// sees it through a QSocketNotifier and runs the action on the main thread.

#include <functional>

class TerminationSignal {
public:
    // Installs the handler for SIGTERM once per process; `action` runs on
    // the main thread when the signal arrives (once per signal). Needs the
    // QCoreApplication, which owns the notifier. False, with a log line,
    // when the socket pair or the handler cannot be set up.
    static bool install(std::function<void()> action);
};
