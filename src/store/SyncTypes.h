#pragma once
// Status values that a sync run reports to the main window. They live in the
// store so that both the sync thread and the window can name them.

#include <QMetaType>

enum TSyncStatus : int {
    SyncStatusNone = 0,
    SyncStatusStart = 1,
    SyncStatusStop = 2,
    SyncStatusListen = 3,
    SyncStatusUserdaten = 4,
    SyncRestart = 5,
    SyncEditDatenUpLoaded = 6,
};

Q_DECLARE_METATYPE(TSyncStatus)
