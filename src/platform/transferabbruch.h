#pragma once
// When a network transfer gives up at once: the caller's own predicate, an
// interruption requested on the calling thread (a sync run's Terminate, the
// login check when the window closes) or a program that is ending. The HTTP
// and FTP layers ask this from libcurl's transfer-info callback, which runs
// at least about once a second in every stage of a transfer (name lookup,
// connect, waiting for a reply, moving data), so no thread sits in a network
// call for long after it was told to stop.

#include <functional>

namespace platform {

using AbortCheck = std::function<bool()>;

// The program is ending: QCoreApplication's aboutToQuit was emitted or the
// application object is being destroyed.
bool programEndet();

// True when a transfer of the calling thread should stop now.
bool transferSollEnden(const AbortCheck &eigene = {});

// While one lives on a thread, neither an interruption requested on that
// thread nor the caller's own check cuts its transfers; only the program
// ending does. For server writes that must not be left in flight: a run told to
// stop while its insert is on the way waits for the answer, so the next run
// (which starts only after this one ended) finds the row instead of sending
// it a second time. Bounded by the transfer's own time-outs.
class UnterbrechungAufgeschoben {
public:
    UnterbrechungAufgeschoben();
    ~UnterbrechungAufgeschoben();
    UnterbrechungAufgeschoben(const UnterbrechungAufgeschoben &) = delete;
    UnterbrechungAufgeschoben &operator=(const UnterbrechungAufgeschoben &) = delete;
};

} // namespace platform
