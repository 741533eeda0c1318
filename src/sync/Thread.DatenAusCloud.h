#pragma once
// One sync run: wait for the remote-database service, upload the local edits
// and the pending files, read the server version, download the eight
// definition tables and the data rows, clean up local files and record the
// end state. The run works on its own clone of the SQLite connection and its
// own remote-database client; it reads and writes no state of the main window
// or of the data module and reaches the main thread only through its four
// reports.

#include "platform/TransactionHolder.h"
#include "platform/remotedb.h"
#include "platform/sql.h"
#include "store/DataTable.h"
#include "store/FTPKonto.h"
#include "store/SQLiteTurnMarks.h"
#include "store/SyncTypes.h"
#include "sync/SyncRunDataset.h"
#include "sync/SyncRunQuery.h"
#include "sync/SyncRunState.h"
#include "sync/SyncSeite.h"
#include "sync/SyncSeitenQuelle.h"
#include "sync/TSyncStart.h"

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
#include <vector>

class TVerschluesseln;
class KeyValueStores;
struct TSyncSeite;
namespace platform::ftp {
class Client;
}

class TDatenAusCloudThread : public QThread,
                             public SQLiteTurnMarks,
                             public TFTPKontoEigenschaften,
                             public SyncRunState {
    Q_OBJECT
public:
    // Page size and restart threshold of the data download.
    static constexpr int kSeitenGroesse = 2000;
    static constexpr int kRestartNachZeilen = 10000;

    using TMeineFDQuery = SyncRunQuery;
    using TRemoteDataset = SyncRunDataset;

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
    void run() override;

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
    // The data table on the run's queries.
    DataTable Daten();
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
    void SyncSeiteSchreiben(TDownloadStand &st, const TSyncSeite &seite, DataTable::RowInsert &einfuegen);
    void ScheibeMitWiederholung(TDownloadStand &st, const TSyncSeite &seite, size_t &k,
                                DataTable::RowInsert &einfuegen);
    void ScheibeSchreiben(TDownloadStand &st, const TSyncSeite &seite, size_t &k, DataTable::RowInsert &q);
    std::set<std::tuple<int, int, int>> WartendeAenderungen();
    // Data rows written in one transaction, by a page's slice or by the
    // catch-up of held-back records (see the .cpp).
    struct TZeilenSchreiber;
    void SchreibenBeginnen(TZeilenSchreiber &z, DataTable::RowInsert &einfuegen);
    void ZeileSchreiben(TZeilenSchreiber &z, const TSyncZeile &w, qint64 mut);
    void SchreibenAbschliessen(TZeilenSchreiber &z);
    // The held-back records whose change is done, asked for again: the
    // record, its held-back counter and the row that came.
    using TNachgeholt = std::vector<std::tuple<std::tuple<int, int, int>, qint64, TSyncSeite>>;
    void ZurueckgehalteneNachholen(const TDownloadStand &st);
    void NachgeholteSchreiben(const TNachgeholt &geholt, DataTable::RowInsert &einfuegen);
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
    bool DateiUebertragen(platform::ftp::Client &FTP, const QString &LokalerPfad, const QString &temp,
                          const QString &DateinameCloud);
    // Progress handler of a store; answers False to abort it (run terminated).
    bool FTPWork(qint64 AWorkCount);
    // Clean-ups after the data download. DateienAufraeumen keeps every file
    // that the register or a row of the file table names.
    void DateienAufraeumen();
    void DateienUploadsBereinigen();

private:
    friend class SyncRunQuery;
    friend class SyncRunDataset;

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
    QPointer<QObject> FReportReceiver;
    std::shared_ptr<std::atomic<bool>> FReceiverWeg;
    bool FHatReceiver = false;
    TStatementHook FStatementHook;

    // Wakes a report wait on Terminate().
    std::mutex FWarteMutex;
    std::condition_variable FWarteCond;
};
