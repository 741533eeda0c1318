#pragma once
// What a sync run is set up with and where it stands: the company and its
// login, the report callbacks, the remote database, the file folders, the
// restart position and the file-upload counters. The run's steps (and tests)
// read and write them as members of the run.

#include "platform/remotedb.h"
#include "platform/sql.h"
#include "store/SyncTypes.h"
#include "sync/TSyncStart.h"

#include <QString>

#include <atomic>
#include <memory>

class SyncRunState {
public:
    // Thread-safe, as the three after it. The run was told to stop (see
    // TDatenAusCloudThread::Terminate).
    bool Terminated() const { return FTerminated.load(); }
    // The run has posted a report to its receiver's thread and waits until
    // that thread has handled it.
    bool WartetAufBericht() const { return FWartetAufBericht.load(); }
    // The download waits for a page its fetcher has not got yet.
    bool WartetAufSeite() const { return FWartetAufSeite.load(); }
    // True once the run has sent SyncStatusStop.
    bool Abgeschlossen() const { return FAbgeschlossen.load(); }

    // Set before start().
    bool bAniIndikatorAusblenden() const { return FbAniIndikatorAusblenden; }
    void SetbAniIndikatorAusblenden(bool v) { FbAniIndikatorAusblenden = v; }
    const QString &DateienPfad() const { return FDateienPfad; }
    // Also sets the "Unterschriften" and "Dokumente" sub-folders and creates
    // them when missing.
    void SetDateienPfad(const QString &v);
    const QString &DateienPfadDokumente() const { return FDateienPfadDokumente; }
    void SetNotifyFileUpload(TNotifyFileUpload v) { FNotifyFileUpload = std::move(v); }
    void SetNotifyFileUplaodAnzDateien(TNotifyFileUplaodAnzDateien v) { FNotifyFileUplaodAnzDateien = std::move(v); }

    // Restart state as it stands (after a SyncRestart report: the values the
    // next run continues with).
    bool IstRestart() const { return FIstRestart; }
    int RestartPos() const { return FRestartPos; }
    int RestartGesamt() const { return FRestartGesamt; }

    std::unique_ptr<platform::sql::Connection> Fcon_sqlite;
    int FMandantPIN = 0;
    QString FMandantKennwort;
    int FmandantID = 0;
    int FLPE_ID = 0;
    int FServerVersionCloud = 0;
    TNotifyFortschritt FNotifyFortschritt;
    QString FNotifyFortschrittText;
    int FZaehler = 0;
    TNotifySync FNotifyStatus;
    TSyncStatus FAktuellerSyncStatus = SyncStatusNone;
    int FStartFromSyncVersion = 0;
    qint64 FStartFromSyncTimeStamp = 0;
    bool FIstRestart = false;
    int FRestartPos = 0;
    int FRestartGesamt = 0;
    bool FFlagGeloeschtNichtLaden = false;
    platform::remotedb::Database FRemoteDBDatabase1;
    QString FRemoteDBURLa, FRemoteSparkleURLa, FRemoteDBURLb, FRemoteSparkleURLb;
    bool FbAniIndikatorAusblenden = false;
    QString FDateienPfad, FDateienPfadUnterschriften, FDateienPfadDokumente;
    TNotifyFileUpload FNotifyFileUpload;
    int FTPSendStatus = 0;
    qint64 FTPSendCounter = 0;
    qint64 FTPZaehler = 0;
    int FTPAnzahlDateien = 0;
    TNotifyFileUplaodAnzDateien FNotifyFileUplaodAnzDateien;

    // Set False when a definition download was skipped for want of a
    // connection or failed; the definition version is stored only when all
    // eight ran.
    bool FDefinitionenVollstaendig = true;
    // Set when a file pass could not reach the FTP host; the run sends no
    // further file (they stay pending for the next run).
    bool FFTPVerbindungFehlt = false;

protected:
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FAbgeschlossen{false};
    std::atomic<bool> FWartetAufBericht{false};
    std::atomic<bool> FWartetAufSeite{false};
};
