#pragma once
// Reports. Status and progress are handed to the thread of the report
// receiver and the run waits until the handler has returned; a run that is
// terminated while it waits (or whose receiver is destroyed, or whose program
// is shutting down) stops waiting at once and drops the report, so closing the
// program never hangs on a run. File upload reports are queued with the values
// of the moment they were queued and never touch the run object afterwards.
// Without a receiver every report is called on the run's own thread.
//
// Reports are only sent while the run holds no query open, so it has let go
// of the file and a handler on the main thread can use the database.

#include "store/SyncTypes.h"

#include <QObject>
#include <QString>

#include <functional>

// Report callback types of a run. Sender is the run itself.
using TNotifySync =
    std::function<void(QObject *Sender, TSyncStatus Status, bool bIstRestart, int iWertPosition, int iWertGesamt)>;
using TNotifyFortschritt = std::function<void(QObject *Sender, const QString &Status)>;
using TNotifyFileUpload = std::function<void(int Status, qint64 Counter)>;
using TNotifyFileUplaodAnzDateien = std::function<void(int iAnzahl)>;

// What a run starts with: the servers' addresses, the company's login, the
// person, the report callbacks (delivered on ReportReceiver's thread when one
// is given) and where an interrupted chain of runs stands.
struct TSyncStart {
    QString RemoteDBURLa{}, RemoteDBURLb{}, RemoteSparkleURLa{}, RemoteSparkleURLb{};
    int MandantPin = 0;
    QString MandantKennwort{};
    int LPE_ID = 0;
    TNotifySync NotifyStatus{};
    TNotifyFortschritt NotifyFortschritt{};
    bool IstRestart = false;
    int RestartPos = 0;
    int RestartGesamt = 0;
    QObject *ReportReceiver = nullptr;
};
