#pragma once
// The chaining of sync runs behind the main window: starting and terminating
// a run and the 30-second timer, a start that waits for the end of an earlier
// run, the next run of the edit window, and the threads that are still
// ending. The window shows what the signals report.
//
// Ownership: the current run is registered in dm->FThreadDatenAusCloud and
// the timer in dm->FMeinTimer (the data module's SQLite handshake asks the
// run there); they are forgotten when they are terminated. Every run and
// timer releases itself (deleteLater) once its thread has ended, so nothing
// is freed while its thread runs or while one of its reports may still be
// delivered. The runs' reports are delivered on the window's thread, with
// the window as context, so reports to a window that is gone are dropped.

#include "store/SessionState.h"
#include "store/SyncTypes.h"

#include <QElapsedTimer>
#include <QObject>

class QTimer;

class RunControl : public QObject {
    Q_OBJECT
public:
    // window: the parent, and the receiver of the runs' reports. session:
    // the login a run starts with and the restart point it resumes from.
    RunControl(QObject *window, SessionState &session);

    // Starts a run (bHideIndicator: the run shows no busy indicator). A run
    // still registered is terminated first; while an earlier run is still
    // ending, the start waits for its end.
    void start(bool bHideIndicator);
    void terminate();
    void startTimer();
    void terminateTimer();
    // A tick of the timer: a run starts unless one runs, waits or the edit
    // window is open.
    void timerTick();
    // What follows a run's stop report: the next run of an open edit window,
    // else the timer.
    void afterRunStop();
    // A run that reported its restart point: the next run resumes there.
    void restart(bool bIsRestart, int position, int total);
    // The resume state goes to one run only: it is cleared at its first report.
    void forgetRestart();

    // True when Sender is the registered run.
    static bool isRegistered(const QObject *Sender);
    // True while the edit window is open: for a while after an edit, runs
    // follow each other to fetch what the server made of it.
    static bool editWindowOpen();
    // A start that waits for an earlier run's end.
    bool startWaits() const { return FLaufStartWartet; }

signals:
    // The busy indicator and the progress text are to be shown or hidden.
    void indicatorVisible(bool bVisible);
    // The registered run was terminated; its upload reports no longer count.
    void runTerminated();
    // The registered run's reports.
    void runStatus(QObject *Sender, TSyncStatus Status, bool bIstRestart, int iWertPosition, int iWertGesamt);
    void runProgress(QObject *Sender, const QString &sFortschritt);
    void uploadProgress(int Status, qint64 Counter);
    void uploadFileCount(int iAnzahl);

private:
    // Keeps forgotten runs and timers until their threads have ended.
    class TSyncBegleiter;
    TSyncBegleiter *SyncBegleiter();
    bool windowCloses() const;
    bool waitForEarlierRun(bool bHideIndicator);
    void readRestartPoint();
    void launchRun(bool bHideIndicator);
    void runFinished(QObject *Lauf);
    void forgetRunWithoutStop(QObject *Lauf);
    void startChainedRun();

    QObject *FWindow;
    SessionState &FSession;
    TSyncBegleiter *FSyncBegleiter = nullptr;
    // One run at a time: a start asked for while an earlier run is still
    // ending waits for that run's end (its finished signal).
    bool FLaufStartWartet = false;
    bool FLaufStartWartetAusblenden = false;
    // Inside the edit window runs follow one another, but a run starts at
    // most once per syncPauses().chainedRunGapMs: on a fast link a run takes
    // a few dozen milliseconds, and each asks the server its checks and
    // queries. FLetzterLaufStart: the start of the last run;
    // FKettenStart: a next run that waits for its moment.
    QElapsedTimer FLetzterLaufStart;
    QTimer *FKettenStart = nullptr;
};
