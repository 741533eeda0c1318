#include "app/RunControl.h"

#include "platform/config.h"
#include "platform/logging.h"
#include "store/DM_Sqlite1.h"
#include "store/dm1.h"
#include "sync/SyncPauses.h"
#include "sync/Thread.DatenAusCloud.h"
#include "sync/Thread.MeinTimer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <functional>

namespace {

constexpr int kTimerPeriodMs = 30000;
// How long closing the window waits for the run and the timer together. A
// terminated run leaves its waits at once; the timer sees the termination
// within one sleep slice (1 s). A run stuck in a network call may take longer;
// closing goes on without it.
constexpr int kCloseWaitMs = 3000;

TDatenAusCloudThread *registeredRun()
{
    return dm ? dynamic_cast<TDatenAusCloudThread *>(dm->FThreadDatenAusCloud) : nullptr;
}

} // namespace

// TSyncBegleiter

class RunControl::TSyncBegleiter : public QObject {
public:
    explicit TSyncBegleiter(QObject *fenster) : QObject(fenster)
    {
        // Closing the window saves the state (FormSaveState), which
        // terminates the run and the timer; from then on they are awaited.
        fenster->installEventFilter(this);
        if (auto *app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, this, [this] { AlleBeenden(kCloseWaitMs); });
    }

    ~TSyncBegleiter() override
    {
        const QList<Eintrag> alle = FThreads;
        AlleBeenden(kCloseWaitMs);
        // Threads that have ended are freed now (their pending release goes
        // with them); one that is still running is left alone rather than
        // freed under its own feet.
        for (const Eintrag &e : alle) {
            QThread *t = e.thread.data();
            if (!t || !t->wait(0))
                continue;
            if (dm && dm->FMeinTimer == t)
                dm->FMeinTimer = nullptr;
            if (dm && dm->FThreadDatenAusCloud && dm->FThreadDatenAusCloud == dynamic_cast<SQLiteTurnMarks *>(t))
                dm->FThreadDatenAusCloud = nullptr;
            delete t;
        }
    }

    void Aufnehmen(QThread *thread, std::function<void()> beenden)
    {
        Aufraeumen();
        FThreads.append({QPointer<QThread>(thread), std::move(beenden)});
    }

    // Terminates every thread that still runs and waits for all of them
    // together at most ms milliseconds.
    void AlleBeenden(int ms)
    {
        Aufraeumen();
        if (FThreads.isEmpty())
            return;
        for (const Eintrag &e : FThreads)
            if (e.thread && e.beenden)
                e.beenden();
        // A run may be waiting for the exclusively locked file; the main
        // connection lets go of it now rather than after its delayed close
        // (it reopens by itself when a query runs again).
        auto *verbindung = TMeineFDConnection::getInstance();
        if (verbindung && verbindung->connected() && verbindung->CountConnections() == 0)
            verbindung->close();
        const QDeadlineTimer frist(ms);
        for (const Eintrag &e : FThreads)
            if (e.thread && !e.thread->wait(frist))
                qCWarning(lcSync) << e.thread->metaObject()->className() << "still runs after" << ms
                                  << "ms; closing goes on without it";
        Aufraeumen();
    }

    // A run thread that has not ended yet (terminated ones included).
    bool LaufLaeuft() const
    {
        for (const Eintrag &e : FThreads)
            if (e.thread && qobject_cast<TDatenAusCloudThread *>(e.thread.data()) && !e.thread->isFinished())
                return true;
        return false;
    }

    bool FensterSchliesst = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Close)
            FensterSchliesst = true;
        return false;
    }

private:
    struct Eintrag {
        QPointer<QThread> thread;
        std::function<void()> beenden;
    };

    void Aufraeumen()
    {
        FThreads.removeIf([](const Eintrag &e) { return !e.thread || e.thread->isFinished(); });
    }

    QList<Eintrag> FThreads;
};

RunControl::RunControl(QObject *window, SessionState &session) : QObject(window), FWindow(window), FSession(session) {}

// The companion is the window's child: it watches the window's close and
// goes when the window goes.
RunControl::TSyncBegleiter *RunControl::SyncBegleiter()
{
    if (!FSyncBegleiter)
        FSyncBegleiter = new TSyncBegleiter(FWindow);
    return FSyncBegleiter;
}

bool RunControl::windowCloses() const
{
    return FSyncBegleiter && FSyncBegleiter->FensterSchliesst;
}

bool RunControl::isRegistered(const QObject *Sender)
{
    const auto *run = qobject_cast<const TDatenAusCloudThread *>(Sender);
    return run && dm && dm->FThreadDatenAusCloud == static_cast<const SQLiteTurnMarks *>(run);
}

bool RunControl::editWindowOpen()
{
    return dm && dm->FTimeStampEditAbholen > QDateTime::currentDateTime();
}

// the run

void RunControl::start(bool bHideIndicator)
{
    if (!dm)
        return;
    try {
        if (waitForEarlierRun(bHideIndicator))
            return;
        readRestartPoint();
        launchRun(bHideIndicator);
    } catch (const std::exception &e) {
        qCWarning(lcSync) << "ThreadDatenAusCloudStarten failed:" << QString::fromUtf8(e.what());
        dm->LogZeile(QStringLiteral("ThreadDatenAusCloudStarten: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        qCWarning(lcSync) << "ThreadDatenAusCloudStarten failed: unknown error";
        dm->LogZeile(QStringLiteral("ThreadDatenAusCloudStarten: unbekannter Fehler"));
    }
}

// True when the start has to wait for the end of an earlier run.
bool RunControl::waitForEarlierRun(bool bHideIndicator)
{
    // Never two runs side by side: one still registered is let go first,
    // and the new one starts only when every earlier run has ended. A
    // terminated run may still have a server statement in flight (a
    // change or file insert); a new run that looked for it meanwhile
    // would send it a second time.
    if (dm->FThreadDatenAusCloud)
        terminate();
    if (FSyncBegleiter && FSyncBegleiter->LaufLaeuft()) {
        FLaufStartWartet = true;
        FLaufStartWartetAusblenden = bHideIndicator;
        dm->LogZeile(QStringLiteral("ThreadDatenAusCloud wartet auf das Ende des vorigen Laufs"));
        return true;
    }
    FLaufStartWartet = false;
    if (FKettenStart)
        FKettenStart->stop(); // this run is the one it waited for
    return false;
}

// After a long pause the run resumes where the last one left its restart
// point, if it left one.
void RunControl::readRestartPoint()
{
    if (FSession.SyncIstRestart)
        return;
    const QDateTime jetzt = QDateTime::currentDateTime();
    const QDateTime letzterLauf =
        dm->GrundlagenLeseDT(FSession.LoginMandantID, Schluessel::LastSyncDate, jetzt.addDays(-90));
    if (letzterLauf < jetzt.addSecs(-1440LL * 3600)) {
        FSession.SyncIstRestart = dm->GrundlagenLeseBool(FSession.LoginMandantID, Schluessel::threadIstRestart, false);
        FSession.SyncRestartPos = dm->GrundlagenLeseINT(FSession.LoginMandantID, Schluessel::threadRestartPos, 0);
        FSession.SyncRestartGesamt = dm->GrundlagenLeseINT(FSession.LoginMandantID, Schluessel::threadRestartGesamt, 0);
        emit indicatorVisible(FSession.SyncIstRestart);
    }
}

void RunControl::launchRun(bool bHideIndicator)
{
    auto *verbindung = TMeineFDConnection::getInstance();
    if (!verbindung)
        return;

    auto lauf = TDatenAusCloudThread::CreateWithSync(
        verbindung->clone(),
        {.RemoteDBURLa = platform::config::remoteDbUrlA(),
         .RemoteDBURLb = platform::config::remoteDbUrlB(),
         .RemoteSparkleURLa = platform::config::sparkleUrlA(),
         .RemoteSparkleURLb = platform::config::sparkleUrlB(),
         .MandantPin = FSession.LoginFirmaPin.toInt(),
         .MandantKennwort = FSession.LoginFirmaPW,
         .LPE_ID = FSession.LoginPersonalID,
         .NotifyStatus =
             [this](QObject *Sender, TSyncStatus Status, bool bIstRestart, int iWertPosition, int iWertGesamt) {
                 emit runStatus(Sender, Status, bIstRestart, iWertPosition, iWertGesamt);
             },
         .NotifyFortschritt = [this](QObject *Sender, const QString &Status) { emit runProgress(Sender, Status); },
         .IstRestart = FSession.SyncIstRestart,
         .RestartPos = FSession.SyncRestartPos,
         .RestartGesamt = FSession.SyncRestartGesamt,
         .ReportReceiver = FWindow});

    // File reports are queued; one that arrives after its run has been
    // forgotten is dropped (the pointer is empty once the run is freed).
    const QPointer<QThread> wer(lauf.get());
    lauf->SetbAniIndikatorAusblenden(bHideIndicator);
    lauf->SetDateienPfad(dm->GetDateienPfad());
    lauf->SetNotifyFileUpload([this, wer](int Status, qint64 Counter) {
        if (wer && isRegistered(wer.data()))
            emit uploadProgress(Status, Counter);
    });
    lauf->SetNotifyFileUplaodAnzDateien([this, wer](int iAnzahl) {
        if (wer && isRegistered(wer.data()))
            emit uploadFileCount(iAnzahl);
    });
    lauf->SetFTPKonto(dm->FTPKonto());

    // Every run tells the run control that it has ended and is then
    // released; both happen on the main thread after its last report.
    TDatenAusCloudThread *run = lauf.release();
    const QPointer<RunControl> steuerung(this);
    connect(
        run, &QThread::finished, run,
        [steuerung, run] {
            if (steuerung)
                steuerung->runFinished(run);
            else if (isRegistered(run))
                dm->FThreadDatenAusCloud = nullptr;
            run->deleteLater();
        },
        Qt::QueuedConnection);
    SyncBegleiter()->Aufnehmen(run, [run] { run->Terminate(); });

    dm->FThreadDatenAusCloud = run;
    qCDebug(lcSync) << "sync run starts" << (FSession.SyncIstRestart ? "(restart)" : "");
    FLetzterLaufStart.start();
    run->start();
    dm->LogZeile(QStringLiteral("ThreadDatenAusCloud gestartet "));
}

void RunControl::startChainedRun()
{
    const qint64 abstand = syncPauses().chainedRunGapMs.load();
    const qint64 seit = FLetzterLaufStart.isValid() ? FLetzterLaufStart.elapsed() : abstand;
    if (seit >= abstand) {
        start(true);
        return;
    }
    if (!FKettenStart) {
        FKettenStart = new QTimer(this);
        FKettenStart->setSingleShot(true);
        connect(FKettenStart, &QTimer::timeout, this, [this] {
            // The start was owed when the window was open; a run that began
            // meanwhile (or a closing window) has taken its place.
            if (!dm || dm->FThreadDatenAusCloud || FLaufStartWartet || windowCloses()
                || QCoreApplication::closingDown())
                return;
            start(true);
            // A run that could not be started is tried again by the timer.
            if (dm && !dm->FThreadDatenAusCloud && !FLaufStartWartet && !dm->FMeinTimer)
                startTimer();
        });
    }
    if (!FKettenStart->isActive())
        FKettenStart->start(static_cast<int>(abstand - seit));
}

void RunControl::terminate()
{
    if (!dm)
        return;
    try {
        dm->LogZeile(QStringLiteral("ThreadDatenAusCloud Terminieren ? "));
        FLaufStartWartet = false; // a start that waited is called off too
        if (FKettenStart)
            FKettenStart->stop();
        if (dm->FThreadDatenAusCloud) {
            if (TDatenAusCloudThread *lauf = registeredRun())
                lauf->Terminate();
            dm->FThreadDatenAusCloud = nullptr;
            // Its upload reports are ignored from now on, the closing one too.
            emit runTerminated();
            dm->LogZeile(QStringLiteral("ThreadDatenAusCloud terminiert ! "));
        }
        if (windowCloses())
            FSyncBegleiter->AlleBeenden(kCloseWaitMs);
    } catch (...) {
        qCWarning(lcSync) << "ThreadDatenAusCloudTerminieren failed:" << platform::logging::currentExceptionText();
    }
}

void RunControl::runFinished(QObject *Lauf)
{
    forgetRunWithoutStop(Lauf);
    // A start that waited for the earlier runs to end goes now.
    const bool schliesst = windowCloses() || QCoreApplication::closingDown();
    if (FLaufStartWartet && !schliesst && !(FSyncBegleiter && FSyncBegleiter->LaufLaeuft()))
        start(FLaufStartWartetAusblenden);
}

void RunControl::forgetRunWithoutStop(QObject *Lauf)
{
    // Still registered: the run ended without its stop report (server
    // version too old, or an error). It is forgotten, and the next run comes
    // from the timer: never at once, so a server that always ends runs early
    // is not asked again and again.
    if (!isRegistered(Lauf))
        return;
    auto *lauf = static_cast<TDatenAusCloudThread *>(Lauf);
    dm->FThreadDatenAusCloud = nullptr;
    qCWarning(lcSync) << "sync run ended without its stop report";
    dm->LogZeile(QStringLiteral("ThreadDatenAusCloud ohne Abschluss beendet"));
    emit indicatorVisible(false);
    if (lauf->Terminated() || windowCloses() || QCoreApplication::closingDown())
        return;
    if (!dm->FMeinTimer)
        startTimer();
}

void RunControl::afterRunStop()
{
    terminate();
    if (editWindowOpen())
        startChainedRun();
    // Also when the next run could not be started: the timer tries again.
    if (!dm->FThreadDatenAusCloud && !FLaufStartWartet && !dm->FMeinTimer
        && !(FKettenStart && FKettenStart->isActive()))
        startTimer();
}

void RunControl::restart(bool bIsRestart, int position, int total)
{
    FSession.SyncIstRestart = bIsRestart;
    FSession.SyncRestartPos = position;
    FSession.SyncRestartGesamt = total;
    terminate();
    start(false);
}

void RunControl::forgetRestart()
{
    FSession.SyncIstRestart = false;
    FSession.SyncRestartPos = 0;
    FSession.SyncRestartGesamt = 0;
}

// the timer

void RunControl::startTimer()
{
    if (!dm)
        return;
    bool alle30Sekunden = true;
    try {
        alle30Sekunden = dm->InternalLeseBool(Schluessel::AktualisiereAlle30Sekunden, true);
    } catch (...) {
        qCWarning(lcSync) << "ThreadMeinTimerStarten: reading AktualisiereAlle30Sekunden failed, the timer runs:"
                          << platform::logging::currentExceptionText();
    }
    if (!alle30Sekunden)
        return;
    if (dm->FMeinTimer)
        terminateTimer();

    TMeinTimer *timer = TMeinTimer::CreateTimer(kTimerPeriodMs, true, {}, FWindow);
    // A tick queued just before the timer was terminated is dropped.
    const QPointer<QObject> wer(timer);
    timer->SetACallBack([this, wer] {
        if (wer && dm && dm->FMeinTimer == wer.data())
            timerTick();
    });
    connect(
        timer, &QThread::finished, timer,
        [timer] {
            if (dm && dm->FMeinTimer == timer)
                dm->FMeinTimer = nullptr;
            timer->deleteLater();
        },
        Qt::QueuedConnection);
    SyncBegleiter()->Aufnehmen(timer, [timer] { timer->Terminate(); });
    dm->FMeinTimer = timer;
    timer->start();
}

void RunControl::terminateTimer()
{
    if (!dm)
        return;
    try {
        dm->LogZeile(QStringLiteral("MeinTimer Terminieren ?"));
        if (dm->FMeinTimer) {
            if (auto *timer = qobject_cast<TMeinTimer *>(dm->FMeinTimer))
                timer->Terminate();
            dm->FMeinTimer = nullptr;
            dm->LogZeile(QStringLiteral("MeinTimer terminiert !"));
        }
        if (windowCloses())
            FSyncBegleiter->AlleBeenden(kCloseWaitMs);
    } catch (const std::exception &e) {
        qCWarning(lcSync) << "ThreadMeinTimerTerminieren failed:" << QString::fromUtf8(e.what());
        dm->LogZeile(QStringLiteral("ThreadMeinTimerTerminieren: ") + QString::fromUtf8(e.what()));
    }
}

void RunControl::timerTick()
{
    if (!dm)
        return;
    dm->LogZeile(QStringLiteral("MeinTimer Callback"));
    if (QDateTime::currentDateTime() > dm->FTimeStampEditAbholen && !dm->FThreadDatenAusCloud && !FLaufStartWartet) {
        start(false);
        dm->LogZeile(QStringLiteral("MeinTimer Callback Thread gestartet !"));
    }
}
