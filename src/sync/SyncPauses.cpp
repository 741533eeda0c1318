/*
 * Hands out the one process-wide set of pauses and puts its values back to the member defaults.
 */
#include "sync/SyncPauses.h"

void SyncPauses::reset()
{
    // A freshly built instance carries the defaults from the member initialisers, so they are
    // stated only once.
    const SyncPauses standard;
    hostRetryMs = standard.hostRetryMs.load();
    fileTurnMs = standard.fileTurnMs.load();
    afterFileUploadMs = standard.afterFileUploadMs.load();
    timerSliceMs = standard.timerSliceMs.load();
    chainedRunGapMs = standard.chainedRunGapMs.load();
}

SyncPauses &syncPauses()
{
    static SyncPauses pausen;
    return pausen;
}
