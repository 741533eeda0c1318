#pragma once
// The fixed pauses of the sync run and the timer thread, in one place. The
// defaults are what the program waits; tests shorten them so that a case
// which waits for a host, a busy file or a timer slice does not sit out
// whole seconds. Read at every pause, so a change takes effect at the next.

#include <atomic>

struct SyncPauses {
    // Between two attempts to reach the remote-database service (51 x 100 ms).
    std::atomic<int> hostRetryMs{5100};
    // How long the data download keeps writing, at least, after it took the
    // file before it gives it to a main thread that asks for it. Every turn
    // costs a commit with its fsyncs, so a window that queries every
    // few milliseconds is served in turns of this length instead of once
    // per query; it bounds how long such a query waits for the run (this
    // turn, then the commit of what the run wrote in it).
    std::atomic<int> fileTurnMs{40};
    // After the report of each file sent by FTP.
    std::atomic<int> afterFileUploadMs{100};
    // The timer thread's sleep slice: how soon it sees a termination.
    std::atomic<int> timerSliceMs{1000};
    // Inside the edit window after a saved edit, runs follow one another;
    // the next starts no sooner than this after the start of the last.
    std::atomic<int> chainedRunGapMs{1000};

    // Back to the defaults.
    void reset();
};

// The pauses the whole process uses.
SyncPauses &syncPauses();
