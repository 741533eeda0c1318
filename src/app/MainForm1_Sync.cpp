// The main window's chaining of sync runs: starting and terminating a run and
// the 30-second timer, and the handlers of the run's reports.
//
// Ownership: the window registers the current run in dm->FThreadDatenAusCloud
// and the timer in dm->FMeinTimer and forgets them when it terminates them.
// Every run and timer releases itself (deleteLater) once its thread has ended,
// so nothing is freed while its thread runs or while one of its reports may
// still be delivered. TSyncBegleiter keeps track of the threads that are still
// running so that closing the window can wait for them a bounded time.

#include "app/MainForm1.h"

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
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>

#include <climits>
#include <exception>
#include <functional>

namespace {

constexpr int kTimerPeriodeMs = 30000;
// How long closing the window waits for the run and the timer together. A
// terminated run leaves its waits at once; the timer sees the termination
// within one sleep slice (1 s). A run stuck in a network call may take longer;
// closing goes on without it.
constexpr int kWarteBeimSchliessenMs = 3000;
// Upload progress is shown in units of 10240 bytes.
constexpr qint64 kUploadEinheit = 10240;

TDatenAusCloudThread *registrierterLauf()
{
    return dm ? dynamic_cast<TDatenAusCloudThread *>(dm->FThreadDatenAusCloud) : nullptr;
}

bool istRegistriert(const QObject *lauf)
{
    const auto *run = qobject_cast<const TDatenAusCloudThread *>(lauf);
    return run && dm && dm->FThreadDatenAusCloud == static_cast<const SQLiteTurnMarks *>(run);
}

bool editFensterOffen()
{
    return dm && dm->FTimeStampEditAbholen > QDateTime::currentDateTime();
}

} // namespace

// TSyncBegleiter

class TMainForm::TSyncBegleiter : public QObject {
public:
    explicit TSyncBegleiter(TMainForm *fenster) : QObject(fenster)
    {
        // Closing the window saves the state (FormSaveState), which
        // terminates the run and the timer; from then on they are awaited.
        fenster->installEventFilter(this);
        if (auto *app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, this, [this] { AlleBeenden(kWarteBeimSchliessenMs); });
    }

    ~TSyncBegleiter() override
    {
        const QList<Eintrag> alle = FThreads;
        AlleBeenden(kWarteBeimSchliessenMs);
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

TMainForm::TSyncBegleiter *TMainForm::SyncBegleiter()
{
    if (!FSyncBegleiter)
        FSyncBegleiter = new TSyncBegleiter(this);
    return FSyncBegleiter;
}

// the run

void TMainForm::ThreadDatenAusCloudStarten(bool bAniIndikatorAusblenden)
{
    if (!dm)
        return;
    try {
        // Never two runs side by side: one still registered is let go first,
        // and the new one starts only when every earlier run has ended. A
        // terminated run may still have a server statement in flight (a
        // change or file insert); a new run that looked for it meanwhile
        // would send it a second time.
        if (dm->FThreadDatenAusCloud)
            ThreadDatenAusCloudTerminieren();
        if (FSyncBegleiter && FSyncBegleiter->LaufLaeuft()) {
            FLaufStartWartet = true;
            FLaufStartWartetAusblenden = bAniIndikatorAusblenden;
            dm->LogZeile(QStringLiteral("ThreadDatenAusCloud wartet auf das Ende des vorigen Laufs"));
            return;
        }
        FLaufStartWartet = false;
        if (FKettenStart)
            FKettenStart->stop(); // this run is the one it waited for

        if (!SyncIstRestart) {
            const QDateTime jetzt = QDateTime::currentDateTime();
            const QDateTime letzterLauf = dm->GrundlagenLeseDT(LoginMandantID, Schluessel::LastSyncDate, jetzt.addDays(-90));
            if (letzterLauf < jetzt.addSecs(-1440LL * 3600)) {
                SyncIstRestart = dm->GrundlagenLeseBool(LoginMandantID, Schluessel::threadIstRestart, false);
                SyncRestartPos = dm->GrundlagenLeseINT(LoginMandantID, Schluessel::threadRestartPos, 0);
                SyncRestartGesamt = dm->GrundlagenLeseINT(LoginMandantID, Schluessel::threadRestartGesamt, 0);
                SyncAnzeigeSichtbar(SyncIstRestart);
            }
        }

        auto *verbindung = TMeineFDConnection::getInstance();
        if (!verbindung)
            return;

        auto lauf = TDatenAusCloudThread::CreateWithSync(
            verbindung->clone(),
            {.RemoteDBURLa = platform::config::remoteDbUrlA(),
             .RemoteDBURLb = platform::config::remoteDbUrlB(),
             .RemoteSparkleURLa = platform::config::sparkleUrlA(),
             .RemoteSparkleURLb = platform::config::sparkleUrlB(),
             .MandantPin = LoginFirmaPin.toInt(),
             .MandantKennwort = LoginFirmaPW,
             .LPE_ID = LoginPersonalID,
             .NotifyStatus =
                 [this](QObject *Sender, TSyncStatus Status, bool bIstRestart, int iWertPosition, int iWertGesamt) {
                     GetThreadStatus(Sender, Status, bIstRestart, iWertPosition, iWertGesamt);
                 },
             .NotifyFortschritt = [this](QObject *Sender,
                                         const QString &Status) { GetThreadFortschritt(Sender, Status); },
             .IstRestart = SyncIstRestart,
             .RestartPos = SyncRestartPos,
             .RestartGesamt = SyncRestartGesamt,
             .ReportReceiver = this});

        // File reports are queued; one that arrives after its run has been
        // forgotten is dropped (the pointer is empty once the run is freed).
        const QPointer<QThread> wer(lauf.get());
        lauf->SetbAniIndikatorAusblenden(bAniIndikatorAusblenden);
        lauf->SetDateienPfad(dm->GetDateienPfad());
        lauf->SetNotifyFileUpload([this, wer](int Status, qint64 Counter) {
            if (wer && istRegistriert(wer.data()))
                ZeigeFileUploadFortschritt(Status, Counter);
        });
        lauf->SetNotifyFileUplaodAnzDateien([this, wer](int iAnzahl) {
            if (wer && istRegistriert(wer.data()))
                ZeigeAnzahlDateienUpload(iAnzahl);
        });
        lauf->SetFTPKonto(dm->FTPKonto());

        // Every run tells the window that it has ended and is then released;
        // both happen on the main thread after its last report.
        TDatenAusCloudThread *run = lauf.release();
        const QPointer<TMainForm> fenster(this);
        connect(
            run, &QThread::finished, run,
            [fenster, run] {
                if (fenster)
                    fenster->ThreadDatenAusCloudBeendet(run);
                else if (istRegistriert(run))
                    dm->FThreadDatenAusCloud = nullptr;
                run->deleteLater();
            },
            Qt::QueuedConnection);
        SyncBegleiter()->Aufnehmen(run, [run] { run->Terminate(); });

        dm->FThreadDatenAusCloud = run;
        qCDebug(lcSync) << "sync run starts" << (SyncIstRestart ? "(restart)" : "");
        FLetzterLaufStart.start();
        run->start();
        dm->LogZeile(QStringLiteral("ThreadDatenAusCloud gestartet "));
    } catch (const std::exception &e) {
        qCWarning(lcSync) << "ThreadDatenAusCloudStarten failed:" << QString::fromUtf8(e.what());
        dm->LogZeile(QStringLiteral("ThreadDatenAusCloudStarten: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        qCWarning(lcSync) << "ThreadDatenAusCloudStarten failed: unknown error";
        dm->LogZeile(QStringLiteral("ThreadDatenAusCloudStarten: unbekannter Fehler"));
    }
}

void TMainForm::KettenLaufStarten()
{
    const qint64 abstand = syncPauses().chainedRunGapMs.load();
    const qint64 seit = FLetzterLaufStart.isValid() ? FLetzterLaufStart.elapsed() : abstand;
    if (seit >= abstand) {
        ThreadDatenAusCloudStarten(true);
        return;
    }
    if (!FKettenStart) {
        FKettenStart = new QTimer(this);
        FKettenStart->setSingleShot(true);
        connect(FKettenStart, &QTimer::timeout, this, [this] {
            // The start was owed when the window was open; a run that began
            // meanwhile (or a closing window) has taken its place.
            if (!dm || dm->FThreadDatenAusCloud || FLaufStartWartet
                || (FSyncBegleiter && FSyncBegleiter->FensterSchliesst) || QCoreApplication::closingDown())
                return;
            ThreadDatenAusCloudStarten(true);
            // A run that could not be started is tried again by the timer.
            if (dm && !dm->FThreadDatenAusCloud && !FLaufStartWartet && !dm->FMeinTimer)
                ThreadMeinTimerStarten();
        });
    }
    if (!FKettenStart->isActive())
        FKettenStart->start(static_cast<int>(abstand - seit));
}

void TMainForm::ThreadDatenAusCloudTerminieren()
{
    if (!dm)
        return;
    try {
        dm->LogZeile(QStringLiteral("ThreadDatenAusCloud Terminieren ? "));
        FLaufStartWartet = false; // a start that waited is called off too
        if (FKettenStart)
            FKettenStart->stop();
        if (dm->FThreadDatenAusCloud) {
            if (TDatenAusCloudThread *lauf = registrierterLauf())
                lauf->Terminate();
            dm->FThreadDatenAusCloud = nullptr;
            // Its upload reports are ignored from now on, the closing one too.
            if (Layout_ProgressBarMain)
                Layout_ProgressBarMain->hide();
            dm->LogZeile(QStringLiteral("ThreadDatenAusCloud terminiert ! "));
        }
        if (FSyncBegleiter && FSyncBegleiter->FensterSchliesst)
            FSyncBegleiter->AlleBeenden(kWarteBeimSchliessenMs);
    } catch (...) {
        qCWarning(lcSync) << "ThreadDatenAusCloudTerminieren failed:" << platform::logging::currentExceptionText();
    }
}

void TMainForm::ThreadDatenAusCloudBeendet(QObject *Lauf)
{
    LaufOhneAbschlussVergessen(Lauf);
    // A start that waited for the earlier runs to end goes now.
    const bool schliesst = (FSyncBegleiter && FSyncBegleiter->FensterSchliesst) || QCoreApplication::closingDown();
    if (FLaufStartWartet && !schliesst && !(FSyncBegleiter && FSyncBegleiter->LaufLaeuft()))
        ThreadDatenAusCloudStarten(FLaufStartWartetAusblenden);
}

void TMainForm::LaufOhneAbschlussVergessen(QObject *Lauf)
{
    // Still registered: the run ended without its stop report (server
    // version too old, or an error). It is forgotten, and the next run comes
    // from the timer: never at once, so a server that always ends runs early
    // is not asked again and again.
    if (!istRegistriert(Lauf))
        return;
    auto *lauf = static_cast<TDatenAusCloudThread *>(Lauf);
    dm->FThreadDatenAusCloud = nullptr;
    qCWarning(lcSync) << "sync run ended without its stop report";
    dm->LogZeile(QStringLiteral("ThreadDatenAusCloud ohne Abschluss beendet"));
    SyncAnzeigeSichtbar(false);
    if (lauf->Terminated() || (FSyncBegleiter && FSyncBegleiter->FensterSchliesst)
        || QCoreApplication::closingDown())
        return;
    if (!dm->FMeinTimer)
        ThreadMeinTimerStarten();
}

// the timer

void TMainForm::ThreadMeinTimerStarten()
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
        ThreadMeinTimerTerminieren();

    TMeinTimer *timer = TMeinTimer::CreateTimer(kTimerPeriodeMs, true, {}, this);
    // A tick queued just before the timer was terminated is dropped.
    const QPointer<QObject> wer(timer);
    timer->SetACallBack([this, wer] {
        if (wer && dm && dm->FMeinTimer == wer.data())
            MeinTimerCallback();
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

void TMainForm::ThreadMeinTimerTerminieren()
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
        if (FSyncBegleiter && FSyncBegleiter->FensterSchliesst)
            FSyncBegleiter->AlleBeenden(kWarteBeimSchliessenMs);
    } catch (const std::exception &e) {
        qCWarning(lcSync) << "ThreadMeinTimerTerminieren failed:" << QString::fromUtf8(e.what());
        dm->LogZeile(QStringLiteral("ThreadMeinTimerTerminieren: ") + QString::fromUtf8(e.what()));
    }
}

void TMainForm::MeinTimerCallback()
{
    if (!dm)
        return;
    dm->LogZeile(QStringLiteral("MeinTimer Callback"));
    if (QDateTime::currentDateTime() > dm->FTimeStampEditAbholen && !dm->FThreadDatenAusCloud && !FLaufStartWartet) {
        ThreadDatenAusCloudStarten(false);
        dm->LogZeile(QStringLiteral("MeinTimer Callback Thread gestartet !"));
    }
}

// reports

void TMainForm::GetThreadFortschritt(QObject *Sender, const QString &sFortschritt)
{
    if (!istRegistriert(Sender))
        return;
    LabelSyncFortschritt->setText(sFortschritt);
}

void TMainForm::SyncAnzeigeSichtbar(bool bAnzeigen)
{
    Image_Synch->setVisible(bAnzeigen);
    LabelSyncFortschritt->clear();
    LabelSyncFortschritt->setVisible(bAnzeigen);
}

void TMainForm::GetThreadStatus(QObject *Sender, TSyncStatus Status, bool bIstRestart, int iWertPosition,
                                int iWertGesamt)
{
    if (!istRegistriert(Sender))
        return;
    // The resume state is handed to one run only.
    SyncIstRestart = false;
    SyncRestartPos = 0;
    SyncRestartGesamt = 0;

    // The handler runs inside the run's report; nothing may escape into the
    // event loop.
    try {
        switch (Status) {
        case SyncStatusNone:
        case SyncStatusUserdaten:
            break;

        case SyncStatusStart:
            if (!bIstRestart)
                SyncAnzeigeSichtbar(true);
            break;

        case SyncStatusStop: {
            SyncAnzeigeSichtbar(false);
            if (dm->Fqxu)
                ListenformNachSyncStop();
            ThreadDatenAusCloudTerminieren();
            if (editFensterOffen())
                KettenLaufStarten();
            // Also when the next run could not be started: the timer tries again.
            if (!dm->FThreadDatenAusCloud && !FLaufStartWartet && !dm->FMeinTimer
                && !(FKettenStart && FKettenStart->isActive()))
                ThreadMeinTimerStarten();
            if (dm->GrundlagenLeseBool(LoginMandantID, Schluessel::GrundlagenChanged, false)) {
                if (dm->Fqxu) {
                    dm->DokumenteSetFTPDaten();
                    ListenformFTPDatenUebernehmen();
                }
                dm->GrundlagenSchreibeBool(LoginMandantID, Schluessel::GrundlagenChanged, false);
            }
            break;
        }

        case SyncStatusListen:
            if (dm->Fqxu)
                ListenformNachListenLaden();
            break;

        case SyncRestart:
            SyncIstRestart = bIstRestart;
            SyncRestartPos = iWertPosition;
            SyncRestartGesamt = iWertGesamt;
            ThreadDatenAusCloudTerminieren();
            ThreadDatenAusCloudStarten(false);
            break;

        case SyncEditDatenUpLoaded:
            MQTTSenden(QStringLiteral("EditDatenUploadedVomDevice"));
            break;
        }
    } catch (const std::exception &e) {
        qCWarning(lcSync) << "GetThreadStatus failed:" << QString::fromUtf8(e.what());
        dm->LogZeile(QStringLiteral("GetThreadStatus: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        qCWarning(lcSync) << "GetThreadStatus failed: unknown error";
        dm->LogZeile(QStringLiteral("GetThreadStatus: unbekannter Fehler"));
    }
}

void TMainForm::ZeigeFileUploadFortschritt(int Status, qint64 Counter)
{
    const auto einheiten = [](qint64 bytes) {
        return static_cast<int>(qBound(qint64(0), bytes / kUploadEinheit, qint64(INT_MAX)));
    };
    switch (Status) {
    case 1:
        UploadFortschrittPos = 0;
        TMSFMXProgressBar1->setRange(0, einheiten(Counter));
        TMSFMXProgressBar1->setValue(0);
        Layout_ProgressBarMain->show();
        break;
    case 2: {
        const int pos = einheiten(Counter);
        UploadFortschrittPos = static_cast<float>(pos);
        // A bar ignores values beyond its range; the last step stays on the end.
        TMSFMXProgressBar1->setValue(qMin(pos, TMSFMXProgressBar1->maximum()));
        break;
    }
    case 3:
    case 4:
        Layout_ProgressBarMain->hide();
        break;
    default:
        break;
    }
}

void TMainForm::ZeigeAnzahlDateienUpload(int iAnzahl)
{
    Label_AnzahlDateienUpload->setText(QString::number(iAnzahl) + QStringLiteral(" Fotos"));
}

// list form hooks
// Called only while a list form is hosted (dm->Fqxu); the list form parts
// are in MainForm1_ListHost.cpp.

void TMainForm::ListenformNachSyncStop()
{
    // A record asked for by a calling app is opened once it has arrived; until
    // then every stop tries again.
    if (AufrufStartListenID > 0 && AufrufStartObjektID > 0) {
        const int parent = dm->GibStartExistiertDatensatz(LoginMandantID, AufrufStartListenID, AufrufStartObjektID);
        if (parent >= 0) {
            QXUstarteAnsicht(AufrufStartListenID, AufrufStartObjektID, parent, false);
            AufrufStartListenID = 0;
            AufrufStartObjektID = 0;
        }
        return;
    }
    ListenformNeuZeichnen();
}

void TMainForm::ListenformNachListenLaden()
{
    if (dm->InternalLeseBool(Schluessel::IstFirstLoad, true)) {
        QXUstarteAnsicht(0, 0, 0, true);
        dm->InternalSchreibeBool(Schluessel::IstFirstLoad, false);
        return;
    }
    ListenformRechteSetzen(true);
    ListenformNeuZeichnen();
}

void TMainForm::ListenformFTPDatenUebernehmen()
{
    ListenformFTPDatenSetzen();
}
