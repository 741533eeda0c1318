// The main window's side of the sync runs: the fronts of the run control
// (app/RunControl.h) and the handlers of the run's reports.

#include "app/MainForm1.h"
#include "app/RunControl.h"

#include "platform/logging.h"
#include "store/dm1.h"

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <climits>
#include <exception>
#include <optional>

namespace {

// Upload progress is shown in units of 10240 bytes.
constexpr qint64 kUploadUnit = 10240;

} // namespace

// the run and the timer

void TMainForm::VerbindeRunControl()
{
    // Every front below dereferences FRunControl, so this has to run before any of them; the run
    // control gets the window as its parent and the session of dm.
    FRunControl = new RunControl(this, dm->session);
    connect(FRunControl, &RunControl::indicatorVisible, this, &TMainForm::SyncAnzeigeSichtbar);
    // When a run terminates, the progress state is reset and the bar is hidden, without touching
    // the indicator or the label.
    connect(FRunControl, &RunControl::runTerminated, this, [this] { LaufBalkenAus(); });
    connect(FRunControl, &RunControl::runStatus, this, &TMainForm::GetThreadStatus);
    connect(FRunControl, &RunControl::runProgress, this, &TMainForm::GetThreadFortschritt);
    connect(FRunControl, &RunControl::uploadProgress, this, &TMainForm::ZeigeFileUploadFortschritt);
    connect(FRunControl, &RunControl::uploadFileCount, this, &TMainForm::ZeigeAnzahlDateienUpload);
}

void TMainForm::ThreadDatenAusCloudStarten(bool bAniIndikatorAusblenden)
{
    // The flag is passed through unchanged; the run control decides whether the animated indicator
    // stays hidden.
    FRunControl->start(bAniIndikatorAusblenden);
}

void TMainForm::ThreadDatenAusCloudTerminieren()
{
    FRunControl->terminate();
}

void TMainForm::ThreadMeinTimerStarten()
{
    FRunControl->startTimer();
}

void TMainForm::ThreadMeinTimerTerminieren()
{
    FRunControl->terminateTimer();
}

void TMainForm::MeinTimerCallback()
{
    FRunControl->timerTick();
}

bool TMainForm::LaufStartWartet() const
{
    return FRunControl->startWaits();
}

// reports

void TMainForm::GetThreadFortschritt(QObject *Sender, const QString &sFortschritt)
{
    // Reports from a sender that RunControl::isRegistered does not accept are dropped, so they
    // change neither the label nor the bar.
    if (!RunControl::isRegistered(Sender))
        return;
    LabelSyncFortschritt->setText(sFortschritt);
    // The bar follows the rows while no file is under way, in a run that
    // shows its progress (a quiet run of the timer shows none).
    if (const std::optional<double> anteil = RunProgress::rowShare(sFortschritt);
        anteil && !FLaufFortschritt.uploadGoesOn() && !LabelSyncFortschritt->isHidden())
        LaufBalkenZeigen(*anteil);
}

void TMainForm::SyncAnzeigeSichtbar(bool bAnzeigen)
{
    Image_Synch->setVisible(bAnzeigen);
    // The label is cleared whether it is shown or hidden, so a new run never starts with the
    // previous run's text.
    LabelSyncFortschritt->clear();
    LabelSyncFortschritt->setVisible(bAnzeigen);
    // Hiding the indicator also resets the progress state and hides the bar.
    if (!bAnzeigen)
        LaufBalkenAus();
}

void TMainForm::LaufBalkenZeigen(double Anteil)
{
    // Either widget may be missing; then nothing is drawn.
    if (!TMSFMXProgressBar1 || !Layout_ProgressBarMain)
        return;
    TMSFMXProgressBar1->setRange(0, RunProgress::kSkala);
    // RunProgress::barValue maps the share onto the range 0 to kSkala set just above.
    TMSFMXProgressBar1->setValue(RunProgress::barValue(Anteil));
    Layout_ProgressBarMain->show();
}

void TMainForm::LaufBalkenAus()
{
    // The state is reset before hiding, so the next run's first report starts from zero.
    FLaufFortschritt.reset();
    if (Layout_ProgressBarMain)
        Layout_ProgressBarMain->hide();
}

void TMainForm::GetThreadStatus(QObject *Sender, TSyncStatus Status, bool bIstRestart, int iWertPosition,
                                int iWertGesamt)
{
    // Forgetting the restart state happens for every status from a registered sender, before the
    // switch, so only the first report after a restart can see it.
    if (!RunControl::isRegistered(Sender))
        return;
    // The resume state is handed to one run only.
    FRunControl->forgetRestart();

    // The handler runs inside the run's report; nothing may escape into the
    // event loop.
    try {
        switch (Status) {
        case SyncStatusNone:
        case SyncStatusUserdaten:
            break;

        case SyncStatusStart:
            // A start that is a restart leaves the indicator as it is.
            if (!bIstRestart)
                SyncAnzeigeSichtbar(true);
            break;

        case SyncStatusStop: {
            // Stopping hides the indicator and bar first, then notifies the list form (only when
            // dm->Fqxu is set) and the run control.
            SyncAnzeigeSichtbar(false);
            if (dm->Fqxu)
                FListenform.afterRunStop();
            FRunControl->afterRunStop();
            // When the changed flag is set, the FTP data are refreshed (again only with dm->Fqxu)
            // and the flag is cleared, so the change is applied once.
            if (dm->GrundlagenLeseBool(dm->session.LoginMandantID, Schluessel::GrundlagenChanged, false)) {
                if (dm->Fqxu) {
                    dm->DokumenteSetFTPDaten();
                    FListenform.setFtpAccount();
                }
                dm->GrundlagenSchreibeBool(dm->session.LoginMandantID, Schluessel::GrundlagenChanged, false);
            }
            break;
        }

        case SyncStatusListen:
            if (dm->Fqxu)
                FListenform.afterListsLoaded();
            break;

        case SyncRestart:
            // The restart gets the flag and the position and total reported with it.
            FRunControl->restart(bIstRestart, iWertPosition, iWertGesamt);
            break;

        case SyncEditDatenUpLoaded:
            MQTTSenden(QStringLiteral("EditDatenUploadedVomDevice"));
            break;
        }
    } catch (const std::exception &e) {
        // A failure is written both to the sync log category and to dm's log line.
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
        // Bytes become whole units clamped to the int range: 25600 bytes give 25600 / 10240 = 2
        // units, and a negative count gives 0.
        return static_cast<int>(qBound(qint64(0), bytes / kUploadUnit, qint64(INT_MAX)));
    };
    // UploadFortschrittPos counts the file's units; the bar shows the whole
    // upload, byte by byte, so that a small file moves it smoothly too.
    switch (Status) {
    // Status 1 resets the unit position and starts a new file with Counter; status 2 stores the
    // units and the byte count.
    case 1:
        dm->session.UploadFortschrittPos = 0;
        FLaufFortschritt.fileStarted(Counter);
        LaufBalkenZeigen(FLaufFortschritt.uploadShare());
        break;
    case 2:
        dm->session.UploadFortschrittPos = static_cast<float>(einheiten(Counter));
        FLaufFortschritt.fileBytes(Counter);
        LaufBalkenZeigen(FLaufFortschritt.uploadShare());
        break;
    case 3:
    // Statuses 3 and 4 both end the file; the bar stays only while the upload goes on. Any other
    // status is ignored.
    case 4:
        FLaufFortschritt.fileEnded();
        if (FLaufFortschritt.uploadGoesOn())
            LaufBalkenZeigen(FLaufFortschritt.uploadShare());
        else
            LaufBalkenAus();
        break;
    default:
        break;
    }
}

void TMainForm::ZeigeAnzahlDateienUpload(int iAnzahl)
{
    Label_AnzahlDateienUpload->setText(QString::number(iAnzahl) + QStringLiteral(" Fotos"));
    // The waiting count feeds the same rule: the bar shows the upload share while it goes on,
    // otherwise it is turned off.
    FLaufFortschritt.filesWaiting(iAnzahl);
    if (FLaufFortschritt.uploadGoesOn())
        LaufBalkenZeigen(FLaufFortschritt.uploadShare());
    else
        LaufBalkenAus();
}
