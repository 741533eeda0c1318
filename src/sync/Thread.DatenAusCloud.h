#pragma once
// One sync run: wait for the remote-database service, upload the local edits
// and the pending files, read the server version, download the eight
// definition tables and the data rows, clean up local files and record the
// end state. The run works on its own clone of the SQLite connection and its
// own remote-database client; it reads and writes no state of the main window
// or of the data module and reaches the main thread only through its four
// reports.
//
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

#include "platform/TransactionHolder.h"
#include "platform/remotedb.h"
#include "platform/sql.h"
#include "store/FTPKonto.h"
#include "store/SQLiteTurnMarks.h"
#include "store/SyncTypes.h"
#include "sync/SyncSeitenQuelle.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

class TVerschluesseln;
class KeyValueStores;
struct TSyncSeite;
namespace platform::ftp {
class Client;
}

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

class TDatenAusCloudThread : public QThread, public SQLiteTurnMarks, public TFTPKontoEigenschaften {
    Q_OBJECT
public:
    // Page size and restart threshold of the data download.
    static constexpr int kSeitenGroesse = 2000;
    static constexpr int kRestartNachZeilen = 10000;

    // queries
    // The run's own query class: every instance counts itself on the run;
    // when the last one is freed the run lets go of the file at once (its
    // connection stays open, with cache and parsed schema), so the main
    // thread gets its turn on the exclusively locked file. While
    // the run holds one (or waits to take the file back) it sets
    // bSQLiteAngefordert, so the main-thread connection closes as soon as it
    // is idle. It never waits on bSQLiteGesperrt.
    class TMeineFDQuery : public platform::sql::Query {
    public:
        explicit TMeineFDQuery(TDatenAusCloudThread *run);
        ~TMeineFDQuery() override;

    protected:
        void beforeOpen() override;
        void beforeExecute() override;
        // Outside a transaction a busy file is waited for in short attempts;
        // between them the run lets go of the file (a main thread inside its
        // own transaction may be waiting for this run's read lock) and leaves
        // it to the main thread for a moment.
        bool retryAfterBusy(int attempt) override;
        int busyAttemptMs() const override { return 200; }

    private:
        TDatenAusCloudThread *FRun;
        QElapsedTimer FBusySeit;
    };

    // A dataset on the run's remote-database client.
    class TRemoteDataset : public platform::remotedb::Query {
    public:
        explicit TRemoteDataset(TDatenAusCloudThread *run);
        // Hide the base operations so that the run's statement hook sees them.
        void open();
        void execSql();

    private:
        TDatenAusCloudThread *FRun;
    };

    // construction
    // Arguments in the order of the main window's call. FDConnClone is a
    // closed clone of the shared connection; the run owns it. ReportReceiver
    // is the object (in the main thread) in whose thread the reports run;
    // nullptr runs them on the run's thread. Created stopped: set the
    // properties, then start(). Stopped only by Terminate().
    TDatenAusCloudThread(std::unique_ptr<platform::sql::Connection> FDConnClone, TSyncStart Start);
    static std::unique_ptr<TDatenAusCloudThread> CreateWithSync(std::unique_ptr<platform::sql::Connection> FDConnClone,
                                                                TSyncStart Start);
    ~TDatenAusCloudThread() override;

    // termination
    // Thread-safe. Every later step returns at once; a report the run is
    // waiting on is given up.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    // Thread-safe. The run has posted a report to its receiver's thread and
    // waits until that thread has handled it.
    bool WartetAufBericht() const { return FWartetAufBericht.load(); }
    // Thread-safe. The download waits for a page its fetcher has not got yet.
    bool WartetAufSeite() const { return FWartetAufSeite.load(); }

    // properties
    // Set before start(); bSQLiteGesperrt / bSQLiteInVerwendung come from
    // SQLiteTurnMarks (written by the main-thread connection).
    bool bAniIndikatorAusblenden() const { return FbAniIndikatorAusblenden; }
    void SetbAniIndikatorAusblenden(bool v) { FbAniIndikatorAusblenden = v; }
    const QString &DateienPfad() const { return FDateienPfad; }
    // Also sets the "Unterschriften" and "Dokumente" sub-folders and creates
    // them when missing.
    void SetDateienPfad(const QString &v);
    const QString &DateienPfadUnterschriften() const { return FDateienPfadUnterschriften; }
    const QString &DateienPfadDokumente() const { return FDateienPfadDokumente; }
    void SetNotifyFileUpload(TNotifyFileUpload v) { FNotifyFileUpload = std::move(v); }
    void SetNotifyFileUplaodAnzDateien(TNotifyFileUplaodAnzDateien v) { FNotifyFileUplaodAnzDateien = std::move(v); }


    // Restart state as it stands (after a SyncRestart report: the values the
    // next run continues with).
    bool IstRestart() const { return FIstRestart; }
    int RestartPos() const { return FRestartPos; }
    int RestartGesamt() const { return FRestartGesamt; }
    // True once the run has sent SyncStatusStop.
    bool Abgeschlossen() const { return FAbgeschlossen.load(); }

    // Test hook: called before every local and remote statement of the run
    // with the SQL text; it may throw platform::sql::SqlError or
    // platform::remotedb::RemoteError. The data pages are asked on the page
    // fetcher's thread, and a fetcher handed over to the next run of the
    // chain keeps calling the hook it was made with after its run is gone:
    // what the hook captures must outlive the chain.
    using TStatementHook = std::function<void(const QString &Sql, bool bRemote)>;
    void SetStatementHook(TStatementHook h) { FStatementHook = std::move(h); }

    // A file name that may be combined with a folder: not empty, no path
    // separator or drive colon, not "." or "..", no control character.
    static bool IstSichererDateiname(const QString &Name);

    // date texts
    static QString DatumAlsText(const QDateTime &dt);
    static QDateTime TextAlsDatum(const QString &s, const QDateTime &standard);

protected:
    void run() override; // Execute

public:
    // The operations below run on the run's own thread only. They are public
    // so that tests can drive single steps on a run that was not started.

    // server connection
    bool RemoteDBVerbinden();
    void WarteAufRemoteDB();
    QString GibSparkleURL();
    int GetSyncVersionOnServer();
    void ServerVersionLaden();
    void Execute();

    // reports
    void SendeStatus();
    void SendeFortschritt();
    void DateienFTPSendSynchronice();
    void DateienFTPSendAnzahlSynchronice();

    // store access
    std::unique_ptr<TMeineFDQuery> GibQuery();
    std::unique_ptr<TRemoteDataset> GibRemoteDataset();
    // How every transaction on the run's connection is held, with a query
    // of GibQuery: the statement hook sees BEGIN and COMMIT, and BEGIN never
    // waits while the run keeps its lock on the file (it lets go and leaves
    // the file to the main thread, then tries again).
    platform::sql::TransactionHolder::Options transactionOptions();
    int AnzahlQueries() const { return FAnzahlQueries; }
    // Turn-taking with the main thread, which marks the run (bSQLiteGesperrt)
    // while it has queries alive. SQLiteAbgeben: when the main thread waits
    // and no transaction is open, the run lets go of the exclusively held
    // file (its queries keep their rows and statements) and leaves the
    // file to the main thread for a bounded time. WarteAufHauptthread: only
    // the bounded wait, before the run takes the file again.
    void SQLiteAbgeben();
    void WarteAufHauptthread();
    // Whether the run has had the file for its turn since it last took it
    // (see SyncPauses::fileTurnMs).
    bool ZugVorbei() const;
    // Lets go of the file's lock without closing the connection (see
    // platform::sql::Connection::releaseLock); the run's next query waits
    // for the main thread before it takes the file again.
    void DateiLoslassen();
    // Lets go of the file before a report waits for the window's thread
    // (outside a transaction; see RufeImEmpfaengerAuf).
    void DateiFuerBerichtLoslassen();
    platform::sql::Connection *Verbindung() const { return Fcon_sqlite.get(); }

    int GrundlagenLeseINT(int MandantID, const QString &keyname, int standard);
    QString GrundlagenLeseTXT(int MandantID, const QString &keyname, const QString &standard);
    bool GrundlagenLeseBool(int MandantID, const QString &keyname, bool standard);
    QDateTime GrundlagenLeseDT(int MandantID, const QString &keyname, const QDateTime &standard);
    void GrundlagenSchreiben(int MandantID, const QString &keyname, const QString &spalte, const QVariant &wert);
    bool EigeneSchreibtransaktion() const;
    void GrundlagenSchreibeINT(int MandantID, const QString &keyname, int IntValue);
    void GrundlagenSchreibeTXT(int MandantID, const QString &keyname, const QString &TxtValue);
    void GrundlagenSchreibeBool(int MandantID, const QString &keyname, bool BoolValue);
    void GrundlagenSchreibeDT(int MandantID, const QString &keyname, const QDateTime &DTValue);
    int InternalLeseINT(const QString &keyname, int standard);
    QString InternalLeseTXT(const QString &keyname, const QString &standard);
    void InternalSchreibeINT(const QString &keyname, int IntValue);

    // definition download
    void ListenDefLaden();
    void FelderDefLaden();
    void FilterDefLaden();
    void UserLaden();
    void UserGruppenLaden();
    void UserListenLaden();
    void UserFilterLaden();
    void ParentDefLaden();

    // data download
    void SyncTabelleLaden();
    struct TDownloadStand;
    void DownloadVorbereiten(TDownloadStand &st);
    int ZeilenAufDemServer(qint64 ab);
    qint64 NachlaufStart();
    void RestartstandSichern(TDownloadStand &st);
    void SyncSeiteSchreiben(TDownloadStand &st, const TSyncSeite &seite, TMeineFDQuery &einfuegen);
    void ScheibeMitWiederholung(TDownloadStand &st, const TSyncSeite &seite, size_t &k, TMeineFDQuery &einfuegen);
    void ScheibeSchreiben(TDownloadStand &st, const TSyncSeite &seite, size_t &k, TMeineFDQuery &q);
    std::set<std::tuple<int, int, int>> LoeschungenImJournal();
    TSyncSeitenQuelle::TDaten SeitenQuelle(const TDownloadStand &st) const;
    bool KetteGehtWeiter(TDownloadStand &st, bool hatteZeilen);
    void DownloadAbschliessen(const TDownloadStand &st);
    qint64 GibLastSyncTimeStamp();
    void LastSyncTimeStampSpeichern(qint64 V);

    // upload
    // Edit upload (Thread.DatenAusCloud_Upload.cpp): the run's own company's
    // finished journal rows go up once each; a change whose insert failed
    // stays pending and is looked up by its GUID before it is sent again.
    void EditDatenHochladen();
    // The company's three scrambling numbers; throws when one cannot be read.
    std::array<int, 3> Schluesselzahlen();
    // One file upload pass; answers whether it got at least one file out
    // (sent and registered), so a repeat stops once a pass sends nothing.
    bool DateienHochladen();
    bool DateiFTPSenden(const QString &LokalerPfad, const QString &DateinameCloud, bool &DateiExistiert);
    // Progress handler of a store; answers False to abort it (run terminated).
    bool DateiUebertragen(platform::ftp::Client &FTP, const QString &LokalerPfad, const QString &temp,
                          const QString &DateinameCloud);
    bool FTPWork(qint64 AWorkCount);
    // Clean-ups after the data download. DateienAufraeumen keeps every file
    // that the register or a row of the file table names.
    void DateienAufraeumen();
    void DateienUploadsBereinigen();

public:
    // fields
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

private:
    friend class TMeineFDQuery;
    friend class TRemoteDataset;

    // Runs fn in the receiver's thread and waits for it, giving up when the
    // run is terminated, the receiver is gone or the program shuts down.
    void RufeImEmpfaengerAuf(std::function<void()> fn);
    void RufeStatementHook(const QString &sql, bool bRemote);
    // Reads whose wrong default would do harm (the company, the cipher
    // numbers): an error ends the run instead of answering the default.
    int GrundlagenLeseINTStrikt(int MandantID, const QString &keyname, int standard);
    int InternalLeseINTStrikt(const QString &keyname, int standard);
    KeyValueStores Speicher();
    // One definition table (see DefinitionLaden in the .cpp).
    struct TDefTabelle;
    void DefinitionLaden(const TDefTabelle &t);
    void DefinitionZeilenSchreiben(const TDefTabelle &t, platform::remotedb::Query &r);
    void DefinitionenBereinigen(const TDefTabelle &t);
    void VollabgleichPruefen();
    void VollabgleichBeginnen(const QDateTime &jetzt);
    // Flags the company's rows from the row id the company key names on, in
    // slices that give a waiting main thread its turn; each slice commits
    // its flags with the row id the next one starts from.
    void VollabgleichMarkieren();
    bool MarkierScheibe(qint64 &ab);
    void AlleDefinitionenLaden();
    void DefinitionsversionSichern(int V);
    void LaufAbschliessen();

    int FAnzahlQueries = 0;
    // The run let go of the file and has not taken it back since.
    bool FDateiLos = false;
    // Since when the run has the file (restarted whenever it takes it back).
    QElapsedTimer FDateiSeit;
    // How long the last commits of data slices took (a ring).
    std::array<qint64, 4> FLetzteCommitsMs{};
    size_t FNaechsterCommit = 0;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FAbgeschlossen{false};
    QPointer<QObject> FReportReceiver;
    std::shared_ptr<std::atomic<bool>> FReceiverWeg;
    bool FHatReceiver = false;
    std::atomic<bool> FWartetAufBericht{false};
    std::atomic<bool> FWartetAufSeite{false};
    TStatementHook FStatementHook;

    // Wakes a report wait on Terminate().
    std::mutex FWarteMutex;
    std::condition_variable FWarteCond;
};
