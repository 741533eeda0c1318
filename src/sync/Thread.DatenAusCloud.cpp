#include "sync/Thread.DatenAusCloud.h"
#include "sync/SyncFehler.h"
#include "sync/SyncPauses.h"
#include "sync/SyncSeitenVorrat.h"

#include "platform/config.h"
#include "platform/field.h"
#include "platform/http.h"
#include "platform/logging.h"
#include "platform/tsan.h"
#include "store/KeyValueStores.h"
#include "store/StoreNames.h"
#include "tables/DefinitionTabellen.h"
#include "tables/SyncTabelle.h"
#include "tables/classMeineVerschluesselung.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <exception>
#include <future>
#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>

using platform::sql::SqlError;

namespace {

// A full resynchronisation is due this long after the last one.
constexpr qint64 kStundenBisVollsync = 2160;
// The file upload pass is repeated while files were pending, at most this often
// per run; a file that cannot be sent waits for the next run.
constexpr int kMaxUploadDurchlaeufe = 3;
// How long the run leaves the file to a waiting main thread at most (the
// main connection closes 100 ms after its last query).
constexpr int kAbgabeMaxMs = 150;
// What a main thread that asks for the file should wait at most (the rest
// of the run's turn and the commit after it), and the shortest turn.
constexpr qint64 kWarteZielMs = 60;
constexpr qint64 kZugMindestMs = 5;
// The run's page cache: a slice of a page's rows fits, so its changed pages
// reach the file once, at the commit, instead of being spilled before it.
constexpr int kLaufCacheKiB = 32 * 1024;
// A full resynchronisation flags the company's rows this many per statement
// (a few milliseconds each), in slices that end when a waiting main thread
// has let the run have its turn, or after this long.
constexpr int kMarkierZeilen = 500;
constexpr int kMarkierScheibeMs = 250;
// A slice that found the file locked is tried again this often.
constexpr int kMarkierVersuche = 10;

} // namespace

// queries

void TDatenAusCloudThread::RufeStatementHook(const QString &sql, bool bRemote)
{
    if (FStatementHook)
        FStatementHook(sql, bRemote);
}

std::unique_ptr<TDatenAusCloudThread::TMeineFDQuery> TDatenAusCloudThread::GibQuery()
{
    // While the run holds a query it asks for the file: the main-thread
    // connection then closes as soon as it is idle instead of 100 ms later.
    setbSQLiteAngefordert(true);
    // Taking the file back at once after giving it up would starve a main
    // thread that waits for it in short steps.
    if (FDateiLos || !Fcon_sqlite->connected())
        WarteAufHauptthread();
    FDateiLos = false;
    try {
        Fcon_sqlite->ensureOpen();
    } catch (const std::exception &e) {
        // surfaces at the first statement
        qCWarning(lcSql) << "cannot open the run's connection:" << e.what();
    }
    return std::make_unique<TMeineFDQuery>(this);
}

platform::sql::TransactionHolder::Options TDatenAusCloudThread::transactionOptions()
{
    platform::sql::TransactionHolder::Options o;
    o.hook = [this](const QString &sql) { RufeStatementHook(sql, false); };
    o.handOver = [this] {
        DateiLoslassen();
        WarteAufHauptthread();
    };
    o.giveUp = [this] { return Terminated(); };
    o.begun = [this] { FDateiLos = false; };
    return o;
}

void TDatenAusCloudThread::WarteAufHauptthread()
{
    // The run's turn counts from here: it takes the file right after.
    struct TurnStart {
        QElapsedTimer &seit;
        ~TurnStart() { seit.start(); }
    } zug{FDateiSeit};
    if (!bSQLiteGesperrt() || Terminated())
        return;
    // The main connection lifts the mark when it closes (at once, as this
    // run asks for the file); nothing signals that, so it is looked at in
    // short steps. The run is not starved either: after the bound it takes
    // its turn through the busy handler.
    setbSQLiteAngefordert(true);
    QElapsedTimer abgabe;
    abgabe.start();
    while (bSQLiteGesperrt() && !Terminated() && abgabe.elapsed() < kAbgabeMaxMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The connection stays open with its cache and parsed schema; only the lock
// on the file goes, as a close would let it go. A statement taken after
// this waits for the main thread first (GibQuery). No transaction is open
// here unless a rollback failed; closing then ends it, as it always did.
void TDatenAusCloudThread::DateiLoslassen()
{
    if (!Fcon_sqlite || !Fcon_sqlite->connected())
        return;
    if (!Fcon_sqlite->releaseLock()) {
        qCWarning(lcSync) << "the run's transaction is still open when the file is released: closing the connection";
        Fcon_sqlite->close();
    }
    FDateiLos = true;
}

void TDatenAusCloudThread::DateiFuerBerichtLoslassen()
{
    if (QThread::currentThread() != this || !Fcon_sqlite || !Fcon_sqlite->connected() || FDateiLos)
        return;
    if (Fcon_sqlite->inTransaction()) {
        qCWarning(lcSync) << "report to the window while the run's transaction is open";
        return;
    }
    DateiLoslassen();
}

bool TDatenAusCloudThread::ZugVorbei() const
{
    // A main thread that asks waits for the rest of the turn and then for
    // the commit of what was written in it. On a large file a commit takes
    // longer (its index pages lie further apart), and a disk that is slow
    // now stays slow for a while, so the turn shrinks by what the longest
    // of the last few commits took beyond the aim; a shorter turn writes
    // less and its commit is shorter again.
    const qint64 turn = syncPauses().fileTurnMs.load();
    const qint64 commit = *std::max_element(FLetzteCommitsMs.begin(), FLetzteCommitsMs.end());
    const qint64 bis = std::min(turn, std::max<qint64>(kZugMindestMs, kWarteZielMs - commit));
    return !FDateiSeit.isValid() || FDateiSeit.elapsed() >= bis;
}

void TDatenAusCloudThread::SQLiteAbgeben()
{
    // Already let go (a wait for a page asks every few milliseconds): the
    // bounded wait for the main thread was served then.
    if (!bSQLiteGesperrt() || Terminated() || !Fcon_sqlite || !Fcon_sqlite->connected() || Fcon_sqlite->inTransaction()
        || FDateiLos)
        return;
    DateiLoslassen();
    WarteAufHauptthread();
}

std::unique_ptr<TDatenAusCloudThread::TRemoteDataset> TDatenAusCloudThread::GibRemoteDataset()
{
    return std::make_unique<TRemoteDataset>(this);
}

DataTable TDatenAusCloudThread::Daten()
{
    return DataTable([this]() -> std::unique_ptr<platform::sql::Query> { return GibQuery(); });
}

// construction

TDatenAusCloudThread::TDatenAusCloudThread(std::unique_ptr<platform::sql::Connection> FDConnClone, TSyncStart Start)
    : QThread(nullptr)
{
    Fcon_sqlite = std::move(FDConnClone);
    if (Fcon_sqlite)
        Fcon_sqlite->setCacheKiB(kLaufCacheKiB);
    FRemoteDBURLa = Start.RemoteDBURLa;
    FRemoteDBURLb = Start.RemoteDBURLb;
    FRemoteSparkleURLa = Start.RemoteSparkleURLa;
    FRemoteSparkleURLb = Start.RemoteSparkleURLb;
    FMandantPIN = Start.MandantPin;
    FMandantKennwort = Start.MandantKennwort;
    FLPE_ID = Start.LPE_ID;
    FNotifyStatus = std::move(Start.NotifyStatus);
    FNotifyFortschritt = std::move(Start.NotifyFortschritt);
    FIstRestart = Start.IstRestart;
    FRestartPos = Start.RestartPos;
    FRestartGesamt = Start.RestartGesamt;
    FAnzahlQueries = 0;
    FRemoteDBDatabase1.setUserName(QString::fromLatin1(platform::config::kRemoteDbUser));
    FRemoteDBDatabase1.setPassword(QString::fromLatin1(platform::config::kRemoteDbPassword));
    // Pages are also fetched on a helper thread: Terminate ends its wait too.
    FRemoteDBDatabase1.setAbortCheck([this] { return Terminated(); });
    setbSQLiteGesperrt(false);
    setbSQLiteInVerwendung(false);
    setObjectName(QStringLiteral("TDatenAusCloudThread"));

    QObject *ReportReceiver = Start.ReportReceiver;
    FReportReceiver = ReportReceiver;
    FHatReceiver = ReportReceiver != nullptr;
    FReceiverWeg = std::make_shared<std::atomic<bool>>(false);
    if (ReportReceiver) {
        auto weg = FReceiverWeg;
        QObject::connect(ReportReceiver, &QObject::destroyed, [weg] { weg->store(true); });
    }
    // A program that is quitting gives up every run, so no report waits on a
    // main thread that no longer handles events.
    if (auto *app = QCoreApplication::instance())
        QObject::connect(
            app, &QCoreApplication::aboutToQuit, this,
            [this] {
                Terminate();
                TSeitenVorrat::Verwerfen();
            },
            Qt::DirectConnection);
}

std::unique_ptr<TDatenAusCloudThread>
TDatenAusCloudThread::CreateWithSync(std::unique_ptr<platform::sql::Connection> FDConnClone, TSyncStart Start)
{
    return std::make_unique<TDatenAusCloudThread>(std::move(FDConnClone), std::move(Start));
}

TDatenAusCloudThread::~TDatenAusCloudThread()
{
    Terminate();
    wait();
    TSAN_ACQUIRE(this); // all that run() did
    try {
        if (Fcon_sqlite)
            Fcon_sqlite->close();
        Fcon_sqlite.reset();
    } catch (...) {
        qCWarning(lcSync) << "cannot release the run's connection:" << AktuellerFehler();
    }
    try {
        FRemoteDBDatabase1.disconnect();
    } catch (...) {
        qCWarning(lcSync) << "cannot disconnect from the server:" << AktuellerFehler();
    }
}

void TDatenAusCloudThread::Terminate()
{
    FTerminated.store(true);
    requestInterruption();
    {
        std::lock_guard<std::mutex> lock(FWarteMutex);
    }
    FWarteCond.notify_all();
}

bool TDatenAusCloudThread::IstSichererDateiname(const QString &Name)
{
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return false;
    for (const QChar ch : Name) {
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') || ch.unicode() < 0x20
            || ch.unicode() == 0x7f)
            return false;
    }
    return !Name.contains(QLatin1String(".."));
}

// date texts

QString TDatenAusCloudThread::DatumAlsText(const QDateTime &dt)
{
    return platform::dateTimeToSqlText(dt);
}

QDateTime TDatenAusCloudThread::TextAlsDatum(const QString &s, const QDateTime &standard)
{
    return platform::dateTimeFromSqlText(s, standard);
}

// reports

void TDatenAusCloudThread::RufeImEmpfaengerAuf(std::function<void()> fn)
{
    if (Terminated())
        return;
    if (!FHatReceiver) {
        fn();
        return;
    }
    if (FReceiverWeg->load() || QCoreApplication::closingDown())
        return;
    QObject *receiver = FReportReceiver.data();
    if (!receiver)
        return;
    if (receiver->thread() == QThread::currentThread()) {
        fn();
        return;
    }
    // The receiver's thread may be waiting for the file right now: a run that
    // held it while waiting for that thread would wait for itself.
    DateiFuerBerichtLoslassen();

    // Shared with the posted call: the run may give up and go on (or be
    // freed) while the call is still queued; then the call does nothing. The
    // call touches nothing but this state and the values it captured.
    struct ReportWait {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        bool givenUp = false;
    };
    auto w = std::make_shared<ReportWait>();
    auto bericht = TSAN_HANDOFF([w, fn = std::move(fn)] {
        {
            std::lock_guard<std::mutex> lock(w->m);
            if (w->givenUp)
                return;
        }
        fn();
        std::lock_guard<std::mutex> lock(w->m);
        w->done = true;
        w->cv.notify_all();
    });
    const bool gepostet = QMetaObject::invokeMethod(receiver, std::move(bericht), Qt::QueuedConnection);
    if (!gepostet)
        return;

    // Waits in short slices so that a termination, a receiver that is gone
    // or a program that is shutting down is seen at once.
    std::unique_lock<std::mutex> lock(w->m);
    FWartetAufBericht = true;
    struct ClearOnExit {
        std::atomic<bool> &flag;
        ~ClearOnExit() { flag = false; }
    } warteEnde{FWartetAufBericht};
    while (!w->done) {
        if (Terminated() || FReceiverWeg->load() || QCoreApplication::closingDown()) {
            w->givenUp = true;
            return;
        }
        w->cv.wait_for(lock, std::chrono::milliseconds(20));
    }
}

void TDatenAusCloudThread::SendeStatus()
{
    if (!FNotifyStatus)
        return;
    auto cb = FNotifyStatus;
    const TSyncStatus s = FAktuellerSyncStatus;
    const bool r = FIstRestart;
    const int p = FRestartPos, g = FRestartGesamt;
    QObject *sender = this;
    RufeImEmpfaengerAuf([cb, sender, s, r, p, g] { cb(sender, s, r, p, g); });
}

void TDatenAusCloudThread::SendeFortschritt()
{
    if (!FNotifyFortschritt)
        return;
    auto cb = FNotifyFortschritt;
    const QString text = FNotifyFortschrittText;
    QObject *sender = this;
    RufeImEmpfaengerAuf([cb, sender, text] { cb(sender, text); });
}

void TDatenAusCloudThread::DateienFTPSendSynchronice()
{
    if (!FNotifyFileUpload)
        return;
    // Values of this moment; the queued call never touches the run.
    auto cb = FNotifyFileUpload;
    const int s = FTPSendStatus;
    const qint64 c = FTPSendCounter;
    if (!FHatReceiver) {
        cb(s, c);
        return;
    }
    QObject *receiver = FReportReceiver.data();
    if (receiver && !FReceiverWeg->load())
        QMetaObject::invokeMethod(receiver, TSAN_HANDOFF([cb, s, c] { cb(s, c); }), Qt::QueuedConnection);
}

void TDatenAusCloudThread::DateienFTPSendAnzahlSynchronice()
{
    if (!FNotifyFileUplaodAnzDateien)
        return;
    auto cb = FNotifyFileUplaodAnzDateien;
    const int n = FTPAnzahlDateien;
    if (!FHatReceiver) {
        cb(n);
        return;
    }
    QObject *receiver = FReportReceiver.data();
    if (receiver && !FReceiverWeg->load())
        QMetaObject::invokeMethod(receiver, TSAN_HANDOFF([cb, n] { cb(n); }), Qt::QueuedConnection);
}

// store accessors

KeyValueStores TDatenAusCloudThread::Speicher()
{
    return KeyValueStores([this]() -> std::unique_ptr<platform::sql::Query> { return GibQuery(); });
}

int TDatenAusCloudThread::GrundlagenLeseINTStrikt(int MandantID, const QString &keyname, int standard)
{
    return KeyValueStores::toInt(Speicher().company(MandantID, keyname, KeyValueStores::IntColumn), standard);
}

int TDatenAusCloudThread::GrundlagenLeseINT(int MandantID, const QString &keyname, int standard)
{
    try {
        return GrundlagenLeseINTStrikt(MandantID, keyname, standard);
    } catch (...) {
        qCWarning(lcSync) << "cannot read the company keys:" << AktuellerFehler();
        return standard;
    }
}

QString TDatenAusCloudThread::GrundlagenLeseTXT(int MandantID, const QString &keyname, const QString &standard)
{
    try {
        return KeyValueStores::toText(Speicher().company(MandantID, keyname, KeyValueStores::TextColumn), standard);
    } catch (...) {
        qCWarning(lcSync) << "cannot read a text key:" << AktuellerFehler();
        return standard;
    }
}

bool TDatenAusCloudThread::GrundlagenLeseBool(int MandantID, const QString &keyname, bool standard)
{
    return GrundlagenLeseINT(MandantID, keyname, standard ? 1 : 0) != 0;
}

QDateTime TDatenAusCloudThread::GrundlagenLeseDT(int MandantID, const QString &keyname, const QDateTime &standard)
{
    return TextAlsDatum(GrundlagenLeseTXT(MandantID, keyname, DatumAlsText(standard)), standard);
}

bool TDatenAusCloudThread::EigeneSchreibtransaktion() const
{
    return !Fcon_sqlite || !Fcon_sqlite->inTransaction();
}

// A key written alone is a write transaction of its own, with the journal's
// and the file's fsyncs; every run of a chain writes the same server version,
// definition version and company again. A key that already holds the value
// is therefore left alone: the file stays exactly as the write would leave
// it. Inside a transaction the write costs nothing extra and is just done.
void TDatenAusCloudThread::GrundlagenSchreiben(int MandantID, const QString &keyname, const QString &spalte,
                                               const QVariant &wert)
{
    // One query held across the check and the write, so the file is not
    // given away between them.
    const auto halter = GibQuery();
    const KeyValueStores s = Speicher();
    if (EigeneSchreibtransaktion() && s.companyUnchanged(MandantID, keyname, spalte, wert))
        return;
    s.setCompany(MandantID, keyname, spalte, wert);
}

void TDatenAusCloudThread::GrundlagenSchreibeINT(int MandantID, const QString &keyname, int IntValue)
{
    try {
        GrundlagenSchreiben(MandantID, keyname, KeyValueStores::IntColumn, IntValue);
    } catch (...) {
        qCWarning(lcSync) << "cannot write a number key:" << AktuellerFehler();
    }
}

void TDatenAusCloudThread::GrundlagenSchreibeTXT(int MandantID, const QString &keyname, const QString &TxtValue)
{
    try {
        GrundlagenSchreiben(MandantID, keyname, KeyValueStores::TextColumn, TxtValue);
    } catch (...) {
        qCWarning(lcSync) << "cannot write a text key:" << AktuellerFehler();
    }
}

void TDatenAusCloudThread::GrundlagenSchreibeBool(int MandantID, const QString &keyname, bool BoolValue)
{
    GrundlagenSchreibeINT(MandantID, keyname, BoolValue ? 1 : 0);
}

void TDatenAusCloudThread::GrundlagenSchreibeDT(int MandantID, const QString &keyname, const QDateTime &DTValue)
{
    GrundlagenSchreibeTXT(MandantID, keyname, DatumAlsText(DTValue));
}

int TDatenAusCloudThread::InternalLeseINTStrikt(const QString &keyname, int standard)
{
    return KeyValueStores::toInt(Speicher().device(keyname, KeyValueStores::IntColumn), standard);
}

int TDatenAusCloudThread::InternalLeseINT(const QString &keyname, int standard)
{
    try {
        return InternalLeseINTStrikt(keyname, standard);
    } catch (...) {
        qCWarning(lcSync) << "cannot read a device key:" << AktuellerFehler();
        return standard;
    }
}

QString TDatenAusCloudThread::InternalLeseTXT(const QString &keyname, const QString &standard)
{
    try {
        return KeyValueStores::toText(Speicher().device(keyname, KeyValueStores::TextColumn), standard);
    } catch (...) {
        qCWarning(lcSync) << "cannot read a device key:" << AktuellerFehler();
        return standard;
    }
}

// Only INTVALUE changes; the key's text stays.
void TDatenAusCloudThread::InternalSchreibeINT(const QString &keyname, int IntValue)
{
    try {
        const auto halter = GibQuery();
        const KeyValueStores s = Speicher();
        if (EigeneSchreibtransaktion() && s.deviceUnchanged(keyname, KeyValueStores::IntColumn, IntValue))
            return;
        s.setDevice(keyname, KeyValueStores::IntColumn, IntValue);
    } catch (...) {
        qCWarning(lcSync) << "cannot write a device key:" << AktuellerFehler();
    }
}

// server connection

bool TDatenAusCloudThread::RemoteDBVerbinden()
{
    if (Terminated())
        return false;
    try {
        if (!FRemoteDBDatabase1.connected()) {
            FRemoteDBDatabase1.setServerUri(FRemoteDBURLb);
            try {
                FRemoteDBDatabase1.connect();
            } catch (...) {
                qCWarning(lcSync) << "cannot connect to the server:" << AktuellerFehler();
            }
        }
        if (!FRemoteDBDatabase1.connected() && !Terminated()) {
            FRemoteDBDatabase1.setServerUri(FRemoteDBURLa);
            try {
                FRemoteDBDatabase1.connect();
            } catch (...) {
                qCWarning(lcSync) << "cannot connect to the server:" << AktuellerFehler();
            }
        }
        return FRemoteDBDatabase1.connected();
    } catch (...) {
        qCWarning(lcSync) << "cannot connect to the server:" << AktuellerFehler();
        return false;
    }
}

void TDatenAusCloudThread::WarteAufRemoteDB()
{
    while (!Terminated() && !RemoteDBVerbinden()) {
        std::unique_lock<std::mutex> lock(FWarteMutex);
        // 51 slices of 100 ms; Terminate() wakes the wait at once.
        FWarteCond.wait_for(lock, std::chrono::milliseconds(syncPauses().hostRetryMs.load()),
                            [this] { return Terminated(); });
    }
}

QString TDatenAusCloudThread::GibSparkleURL()
{
    platform::http::Request r;
    r.method = QStringLiteral("POST");
    r.url = FRemoteSparkleURLb + QStringLiteral("ping/");
    r.body = QByteArrayLiteral("ping");
    r.timeoutMs = 5000;
    const platform::http::Response a = platform::http::send(r);
    QString text;
    if (a.transportOk && a.status == 200)
        text = QString::fromUtf8(a.body);
    // A "b" service that does not answer at all falls back to "a" as well.
    return text == QLatin1String("OK") ? FRemoteSparkleURLb : FRemoteSparkleURLa;
}

int TDatenAusCloudThread::GetSyncVersionOnServer()
{
    try {
        platform::http::Request r;
        r.method = QStringLiteral("GET");
        r.url = GibSparkleURL() + QStringLiteral("GetSyncVersionOnServer/");
        r.timeoutMs = 5000;
        r.headers.clear();
        r.headers.append({QByteArrayLiteral("MandantID"), QByteArray::number(FmandantID)});
        r.headers.append({QByteArrayLiteral("KEY"), QByteArray(platform::config::kSyncVersionKey)});
        const platform::http::Response a = platform::http::send(r);
        if (!a.transportOk || a.status != 200)
            return 0;
        // A missing or damaged "iResult" counts as 0: the next run fetches
        // every definition again, which loses nothing.
        bool ok = false;
        const int v = QString::fromLatin1(a.header(QByteArrayLiteral("iResult"))).trimmed().toInt(&ok);
        return ok ? v : 0;
    } catch (...) {
        qCWarning(lcSync) << "cannot read the server's version:" << AktuellerFehler();
        return 0;
    }
}

void TDatenAusCloudThread::ServerVersionLaden()
{
    FServerVersionCloud = 0;
    if (Terminated() || !RemoteDBVerbinden())
        return;
    try {
        auto q = GibRemoteDataset();
        q->setSql(QStringLiteral(
            " SELECT   Mandant_ServerVersion, LastServerDT   FROM  Mandant  WHERE Mandant_ID = :Mandant_ID"));
        q->setParam(QStringLiteral("Mandant_ID"), FmandantID);
        q->open();
        if (!q->eof()) {
            FServerVersionCloud = q->fields(0).asInteger();
            GrundlagenSchreibeINT(FmandantID, Schluessel::ServerVersion, FServerVersionCloud);
            GrundlagenSchreibeTXT(FmandantID, Schluessel::DTLastServerSync, DatumAlsText(q->fields(1).asDateTime()));
        }
    } catch (...) {
        qCWarning(lcSync) << "cannot read the server version:" << AktuellerFehler();
    }
}

// run

void TDatenAusCloudThread::run()
{
    try {
        Execute();
    } catch (...) {
        qCWarning(lcSync) << "run ended by an error:" << AktuellerFehler();
        // An error that escapes a step ends the run quietly.
    }
    try {
        if (FAnzahlQueries == 0 && Fcon_sqlite)
            Fcon_sqlite->close();
    } catch (...) {
        qCWarning(lcSync) << "cannot close the run's connection:" << AktuellerFehler();
    }
    TSAN_RELEASE(this); // for whoever waits for the thread's end
}

void TDatenAusCloudThread::Execute()
{
    // 1. Company and full resynchronisation.
    if (!Terminated())
        VollabgleichPruefen();

    // 2.-4. Server, edits, files.
    WarteAufRemoteDB();
    if (!Terminated())
        EditDatenHochladen();
    for (int durchlauf = 0; !Terminated() && durchlauf < kMaxUploadDurchlaeufe; ++durchlauf) {
        if (!DateienHochladen())
            break;
    }

    // 5.-6. Server version.
    ServerVersionLaden();
    if (Terminated() || FServerVersionCloud <= 2)
        return;

    // 7.-9. Download phase.
    if (!FbAniIndikatorAusblenden) {
        FAktuellerSyncStatus = SyncStatusStart;
        SendeStatus();
    }
    const int V = GetSyncVersionOnServer();
    FStartFromSyncVersion = GrundlagenLeseINT(FmandantID, Schluessel::SyncVersion, 0);
    FStartFromSyncTimeStamp = GibLastSyncTimeStamp();
    FZaehler = 0;
    FDefinitionenVollstaendig = true;

    // 10.-11. Definitions.
    AlleDefinitionenLaden();
    DefinitionsversionSichern(V);

    // 12. Data rows and clean-ups.
    if (!Terminated())
        SyncTabelleLaden();
    if (!Terminated())
        DateienAufraeumen();
    if (!Terminated())
        DateienUploadsBereinigen();

    // 13. End state.
    LaufAbschliessen();
}

// The company of this run, and whether a full resynchronisation is due (or
// still running from an earlier run). A full resynchronisation whose
// flagging was cut short (killed, terminated, failed) finishes it before
// anything else: its download deletes every flagged row that does not come
// again, so a row left unflagged would survive although the server has
// dropped it.
void TDatenAusCloudThread::VollabgleichPruefen()
{
    FmandantID = InternalLeseINTStrikt(Schluessel::Mandant_ID, 0);
    const QDateTime jetzt = QDateTime::currentDateTime();
    const QDateTime letzteVolle = GrundlagenLeseDT(FmandantID, Schluessel::LastFullSyncDate, jetzt.addDays(-100));
    // A row held back by an earlier build is known only by its counter, not
    // by its record, so it cannot be asked for alone: the whole company is
    // fetched again once, and the full resynchronisation keeps whatever
    // still waits for a change of the user.
    const bool altZurueckgehalten =
        !GrundlagenLeseTXT(FmandantID, Schluessel::ZurueckgehaltenAbMUT, QString()).isEmpty();
    if ((letzteVolle <= jetzt.addSecs(-kStundenBisVollsync * 3600) || altZurueckgehalten) && !FIstRestart) {
        VollabgleichBeginnen(jetzt);
        FFlagGeloeschtNichtLaden = true;
    } else {
        FFlagGeloeschtNichtLaden = GrundlagenLeseBool(FmandantID, Schluessel::threadFlagGeloeschtNichtLaden, false);
    }
    VollabgleichMarkieren();
}

// The keys of a full resynchronisation go first, in one commit, with the
// row id from which the company's rows are to be flagged; the flags follow
// in slices (VollabgleichMarkieren). Flagging every row and resetting the
// watermark belong together: flagged rows that are not fetched again are
// deleted at the end of the download, so a reset that did not stick would
// lose them, and the download does not begin before the flagging is done.
void TDatenAusCloudThread::VollabgleichBeginnen(const QDateTime &jetzt)
{
    platform::sql::TransactionHolder t(GibQuery(), transactionOptions());
    auto q = GibQuery();
    auto setze = [&](const QString &key, const QString &spalte, const QVariant &v) {
        q->setSql(QStringLiteral(" INSERT OR REPLACE into ") + QXU_Grundlagen
                  + QStringLiteral(" (MandantID, KEYVALUE, %1) VALUES (:MandantID, :KEYVALUE, :WERT)").arg(spalte));
        q->setParam(QStringLiteral("MandantID"), FmandantID);
        q->setParam(QStringLiteral("KEYVALUE"), key);
        q->setParam(QStringLiteral("WERT"), v);
        q->execSql();
    };
    const QString I = QStringLiteral("INTVALUE"), T = QStringLiteral("TXTVALUE");
    setze(Schluessel::SyncVersion, I, 0);
    setze(Schluessel::SyncTimeStamp, T, QString());
    setze(Schluessel::LastSyncDate, T, QString());
    setze(Schluessel::LastSyncVersion, I, 0);
    setze(Schluessel::LastSyncTimeStamp, T, QString());
    setze(Schluessel::threadFlagGeloeschtNichtLaden, I, 1);
    setze(Schluessel::LastFullSyncDate, T, DatumAlsText(jetzt));
    setze(Schluessel::threadVollabgleichAbMUT, T, QString());
    setze(Schluessel::threadVollabgleichMarkierenAb, T, QString::number(std::numeric_limits<qint64>::min()));
    setze(Schluessel::ZurueckgehaltenAbMUT, T, QString());
    t.commit();
}

void TDatenAusCloudThread::VollabgleichMarkieren()
{
    // Read strictly: a read error taken for "nothing to flag" would let the
    // download delete rows it should keep or keep rows it should delete.
    const QString stand =
        KeyValueStores::toText(
            Speicher().company(FmandantID, Schluessel::threadVollabgleichMarkierenAb, KeyValueStores::TextColumn),
            QString())
            .trimmed();
    if (stand.isEmpty())
        return;
    bool ok = false;
    qint64 ab = stand.toLongLong(&ok);
    if (!ok) {
        // Flagging again from the start costs time and changes nothing.
        qCWarning(lcSync) << "marking position unreadable, marking starts over:" << stand;
        ab = std::numeric_limits<qint64>::min();
    }
    QElapsedTimer dauer;
    dauer.start();
    int scheiben = 0;
    while (!Terminated()) {
        // A slice that found the file locked is rolled back, the file goes
        // to the main thread, and the slice is tried again.
        bool fertig = false;
        for (int versuch = 1;; ++versuch) {
            qint64 neu = ab;
            try {
                fertig = MarkierScheibe(neu);
                ab = neu;
                break;
            } catch (const SqlError &e) {
                if (!e.isBusy() || versuch >= kMarkierVersuche || Terminated())
                    throw;
            }
            DateiLoslassen();
            WarteAufHauptthread();
        }
        ++scheiben;
        if (fertig) {
            qCDebug(lcSync) << "full sync: rows marked in" << scheiben << "slices," << dauer.elapsed() << "ms";
            return;
        }
        SQLiteAbgeben();
    }
}

// One slice: rows in row id order, kMarkierZeilen per statement, until a
// main thread that waits has let the run have its turn (or the slice has
// held the file for kMarkierScheibeMs). The row id reached is committed with
// the flags, so a kill at any point leaves flags and key in step.
bool TDatenAusCloudThread::MarkierScheibe(qint64 &ab)
{
    DataTable::Change c = Daten().begin(FmandantID, transactionOptions());
    auto grenze = GibQuery();
    grenze->setSql(QStringLiteral(" SELECT rowid FROM ") + QXU_SyncTabelle
                   + QStringLiteral(" WHERE rowid >= :ab ORDER BY rowid LIMIT 1 OFFSET :n"));
    QElapsedTimer scheibe;
    scheibe.start();
    bool fertig = false;
    while (!Terminated()) {
        grenze->setParam(QStringLiteral("ab"), ab);
        grenze->setParam(QStringLiteral("n"), kMarkierZeilen);
        grenze->open();
        if (grenze->eof()) {
            c.flagRows(ab, -1);
            fertig = true;
            break;
        }
        const qint64 naechste = grenze->fields(0).asLargeInt();
        c.flagRows(ab, naechste);
        ab = naechste;
        if ((bSQLiteGesperrt() && ZugVorbei()) || scheibe.elapsed() >= kMarkierScheibeMs)
            break;
    }
    // Written strictly: flags committed without their key would be flagged
    // again by the next run, after its download, and then deleted.
    Speicher().setCompany(FmandantID, Schluessel::threadVollabgleichMarkierenAb, KeyValueStores::TextColumn,
                          fertig ? QString() : QString::number(ab));
    QElapsedTimer commit;
    commit.start();
    c.commit();
    FLetzteCommitsMs[FNaechsterCommit++ % FLetzteCommitsMs.size()] = commit.elapsed();
    return fertig;
}

void TDatenAusCloudThread::AlleDefinitionenLaden()
{
    for (auto laden : {&TDatenAusCloudThread::ListenDefLaden, &TDatenAusCloudThread::FelderDefLaden,
                       &TDatenAusCloudThread::FilterDefLaden, &TDatenAusCloudThread::UserLaden,
                       &TDatenAusCloudThread::UserGruppenLaden, &TDatenAusCloudThread::UserListenLaden,
                       &TDatenAusCloudThread::UserFilterLaden, &TDatenAusCloudThread::ParentDefLaden}) {
        if (!Terminated())
            (this->*laden)();
    }
    if (FZaehler > 0 && !Terminated()) {
        FAktuellerSyncStatus = SyncStatusListen;
        SendeStatus();
    }
}

// Once all eight definition downloads ran connected, their version is stored
// at once and not only at the run's end: the runs of a restart chain then do
// not download every definition again. V was asked before the downloads, so
// a definition changed meanwhile has a higher version and comes again. A
// download skipped for want of a connection keeps the version where it was:
// it would be lost for good if the version moved on.
void TDatenAusCloudThread::DefinitionsversionSichern(int V)
{
    if (Terminated() || !FDefinitionenVollstaendig)
        return;
    GrundlagenSchreibeINT(FmandantID, Schluessel::SyncVersion, V);
}

void TDatenAusCloudThread::LaufAbschliessen()
{
    if (Terminated())
        return;
    const QDateTime jetzt = QDateTime::currentDateTime();
    InternalSchreibeINT(Schluessel::LastMandantID, 0);
    GrundlagenSchreibeTXT(FmandantID, Schluessel::SyncTimeStamp, QString());
    GrundlagenSchreibeBool(FmandantID, Schluessel::threadFlagGeloeschtNichtLaden, false);
    GrundlagenSchreibeTXT(FmandantID, Schluessel::threadVollabgleichAbMUT, QString());
    GrundlagenSchreibeBool(FmandantID, Schluessel::threadIstRestart, false);
    GrundlagenSchreibeINT(FmandantID, Schluessel::threadRestartPos, 0);
    GrundlagenSchreibeINT(FmandantID, Schluessel::threadRestartGesamt, 0);
    GrundlagenSchreibeDT(FmandantID, Schluessel::DTLastLocalFullSync, jetzt);
    GrundlagenSchreibeDT(FmandantID, Schluessel::LastSyncDate, jetzt);
    FAktuellerSyncStatus = SyncStatusStop;
    FAbgeschlossen.store(true);
    SendeStatus();
}

// definition download

struct TDatenAusCloudThread::TDefTabelle {
    const tables::DefTabelle &Def;
    bool Gezaehlt; // its rows count towards the run's total
    bool Meldet;   // reports the lists status after its rows
    bool Erste;    // writes the rows it fetched even when the run is ending
};

void TDatenAusCloudThread::DefinitionLaden(const TDefTabelle &t)
{
    if (Terminated())
        return;
    if (!RemoteDBVerbinden()) {
        FDefinitionenVollstaendig = false;
        return;
    }
    auto r = GibRemoteDataset();
    r->setSql(QStringLiteral(" select * from  ") + t.Def.name
              + QStringLiteral(" where MandantID = :MandantID and SyncVersion > :SyncVersion "));
    r->setParam(QStringLiteral("MandantID"), FmandantID);
    r->setParam(QStringLiteral("SyncVersion"), FStartFromSyncVersion);
    r->open();

    if (!r->eof() && (t.Erste || !Terminated())) {
        if (t.Gezaehlt)
            FZaehler += r->recordCount();
        DefinitionZeilenSchreiben(t, *r);
        if (t.Meldet) {
            FAktuellerSyncStatus = SyncStatusListen;
            SendeStatus();
        }
    }
    r->close();
    DefinitionenBereinigen(t);
}

namespace {

QVariant definitionValue(const platform::Field &f, tables::Art art)
{
    if (f.isNull())
        return QVariant();
    switch (art) {
    case tables::Art::Ganzzahl:
        return f.asInteger();
    case tables::Art::Wahrheitswert:
        return f.asBoolean();
    default:
        return f.asString();
    }
}

const tables::DefTabelle &definitionTable(const QString &name)
{
    const tables::DefTabelle *t = tables::definitionsTabelle(name);
    if (!t)
        throw std::logic_error("not a definition table: " + name.toStdString());
    return *t;
}

} // namespace

void TDatenAusCloudThread::DefinitionZeilenSchreiben(const TDefTabelle &t, platform::remotedb::Query &r)
{
    std::optional<platform::sql::TransactionHolder> tr;
    tr.emplace(GibQuery(), transactionOptions());
    auto q = GibQuery();
    // The company column comes first, as on the host.
    const QList<tables::DefSpalte> spalten = t.Def.vomHost();
    QStringList namen, params;
    for (const tables::DefSpalte &s : spalten) {
        namen << s.nameAufHost();
        params << u':' + s.nameAufHost();
    }
    q->setSql(QStringLiteral(" INSERT OR REPLACE into ") + t.Def.name + QStringLiteral("   (")
              + namen.join(QStringLiteral(", ")) + QStringLiteral(")") + QStringLiteral("  VALUES (")
              + params.join(QStringLiteral(", ")) + QStringLiteral(")"));
    for (; !r.eof() && !Terminated(); r.next()) {
        for (const tables::DefSpalte &s : spalten)
            q->setParam(s.nameAufHost(), definitionValue(r.fieldByName(s.nameAufHost()), s.lokal.art));
        try {
            q->execSql();
        } catch (const SqlError &e) {
            // Only a row refused for its own values is skipped; any other
            // error ends the run and the version stays, so the next run
            // fetches the table again.
            if (!IstZeilenFehler(e))
                throw;
            qCWarning(lcSync) << "definition row skipped:" << t.Def.name << t.Def.schluessel
                              << r.fieldByName(t.Def.schluessel).asLargeInt() << e.what();
        }
        // A main thread that waits for the file gets it between rows; the
        // rows so far are kept (the version moves only when every table is
        // through).
        if (bSQLiteGesperrt()) {
            tr->commit();
            tr.reset();
            SQLiteAbgeben();
            tr.emplace(GibQuery(), transactionOptions());
        }
    }
    tr->commit();
}

// Rows the server no longer holds go here too.
void TDatenAusCloudThread::DefinitionenBereinigen(const TDefTabelle &t)
{
    if (Terminated())
        return;
    QString K = QStringLiteral("0");
    auto rk = GibRemoteDataset();
    rk->setSql(QStringLiteral(" select ") + t.Def.schluessel + QStringLiteral(" from ") + t.Def.name
               + QStringLiteral(" where MandantID = :MandantID "));
    rk->setParam(QStringLiteral("MandantID"), FmandantID);
    rk->open();
    for (; !rk->eof(); rk->next())
        K += QStringLiteral(",") + QString::number(rk->fields(0).asLargeInt());
    rk->close();

    if (Terminated())
        return;
    auto q = GibQuery();
    q->setSql(QStringLiteral(" delete from ") + t.Def.name + QStringLiteral(" where MandantID = ")
              + QString::number(FmandantID) + QStringLiteral(" AND ") + t.Def.schluessel + QStringLiteral(" not in(")
              + K + QStringLiteral(")"));
    q->execSql();
}

void TDatenAusCloudThread::ListenDefLaden()
{
    DefinitionLaden({.Def = definitionTable(QXU_ListenDef), .Gezaehlt = true, .Meldet = true, .Erste = true});
}

void TDatenAusCloudThread::FelderDefLaden()
{
    DefinitionLaden({.Def = definitionTable(QXU_FelderDef), .Gezaehlt = true, .Meldet = false, .Erste = false});
}

void TDatenAusCloudThread::FilterDefLaden()
{
    DefinitionLaden({.Def = definitionTable(QXU_FilterDef), .Gezaehlt = false, .Meldet = false, .Erste = false});
}

void TDatenAusCloudThread::UserLaden()
{
    DefinitionLaden({.Def = definitionTable(QXU_User), .Gezaehlt = true, .Meldet = true, .Erste = false});
}

void TDatenAusCloudThread::UserGruppenLaden()
{
    DefinitionLaden({.Def = definitionTable(QXU_UserGruppen), .Gezaehlt = true, .Meldet = true, .Erste = false});
}

void TDatenAusCloudThread::UserListenLaden()
{
    DefinitionLaden({.Def = definitionTable(QXU_UserListen), .Gezaehlt = true, .Meldet = true, .Erste = false});
}

void TDatenAusCloudThread::UserFilterLaden()
{
    DefinitionLaden({.Def = definitionTable(QXU_UserFilter), .Gezaehlt = true, .Meldet = true, .Erste = false});
}

void TDatenAusCloudThread::ParentDefLaden()
{
    DefinitionLaden({.Def = definitionTable(QXU_ParentDef), .Gezaehlt = false, .Meldet = false, .Erste = false});
}

// data download

qint64 TDatenAusCloudThread::GibLastSyncTimeStamp()
{
    const QString T = GrundlagenLeseTXT(FmandantID, Schluessel::LastSyncTimeStamp, QStringLiteral("-1"));
    // An empty watermark (written by a full resynchronisation) means "from
    // the start", like a missing one, so rows with change counter 0 come too.
    if (T.trimmed().isEmpty())
        return -1;
    bool ok = false;
    qint64 W = T.trimmed().toLongLong(&ok);
    if (!ok)
        W = 0;
    if (W == 0) {
        // An older form: the watermark as a date text.
        const QString alt = GrundlagenLeseTXT(FmandantID, Schluessel::LastSyncTimeStamp, QString());
        if (alt.trimmed().isEmpty())
            return -1;
        bool jok = false;
        const int jahr = alt.left(4).toInt(&jok);
        if (!jok || jahr <= 2000)
            return 0;
        QString ziffern = alt;
        ziffern.remove(QLatin1Char('.')).remove(QLatin1Char(':')).remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
        bool zok = false;
        const qint64 v = ziffern.toLongLong(&zok);
        return zok ? v : 0;
    }
    return W;
}

void TDatenAusCloudThread::LastSyncTimeStampSpeichern(qint64 V)
{
    if (V > GibLastSyncTimeStamp())
        GrundlagenSchreibeTXT(FmandantID, Schluessel::LastSyncTimeStamp, QString::number(V));
}
