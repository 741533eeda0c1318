#include "sync/Thread.DatenAusCloud.h"
#include "sync/SyncPauses.h"

#include "platform/config.h"
#include "platform/http.h"
#include "platform/logging.h"
#include "store/SyncTabelle.h"
#include "store/classMeineVerschluesselung.h"
#include "store/dm1.h"

#include <QCoreApplication>
#include <sqlite3.h>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <exception>
#include <future>
#include <optional>
#include <thread>

using platform::sql::SqlError;

namespace {

// A full resynchronisation is due this long after the last one.
constexpr qint64 kStundenBisVollsync = 2160;
// The file upload pass is repeated while files were pending, at most this often
// per run; a file that cannot be sent waits for the next run.
constexpr int kMaxUploadDurchlaeufe = 3;
// A page whose writes found the file locked is tried again this often.
constexpr int kSeitenVersuche = 10;
// A page's inserts are committed in one slice unless the main thread asks
// for the file (then at once) or the slice has held the file this long
// (every commit costs a sync of the file, so slices are not cut shorter).
constexpr int kScheibeMs = 250;
// How long the run leaves the file to a waiting main thread at most (the
// main connection closes 100 ms after its last query).
constexpr int kAbgabeMaxMs = 150;
// A page's cells are converted (unscrambled) by at most this many threads.
constexpr size_t kWandelThreads = 4;
// Pages fetched ahead of the one being written, at most.
constexpr size_t kVorausSeiten = 2;

bool istBusy(const SqlError &e) { return e.isBusy(); }

// The message of the exception being handled (call inside a catch block only).
QString aktuellerFehler()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unbekannter Fehler");
    }
}

// A row refused for its own values; every other write error (full disk, I/O
// error, read-only file, busy) says nothing about the row and must not let
// the watermark pass it.
bool istZeilenFehler(const SqlError &e)
{
    const int primaer = e.code() & 0xff;
    return primaer == SQLITE_CONSTRAINT || primaer == SQLITE_MISMATCH || primaer == SQLITE_TOOBIG;
}

QVariant textOderNull(const platform::Field &f, const TVerschluesseln &c)
{
    if (f.isNull())
        return QVariant();
    return c.Entschluesseln(f.asString());
}

QVariant floatOderNull(const platform::Field &f)
{
    return f.isNull() ? QVariant() : QVariant(f.asFloat());
}

// "yyyy-MM-dd hh:mm:ss.zzz" with a valid date and time, as the host sends
// dates: kept as the text it is bound as anyway, without a parse.
bool istDatumstext(const QVariant &v)
{
    if (v.typeId() != QMetaType::QString)
        return false;
    const QString s = v.toString();
    if (s.size() != 23)
        return false;
    static const char muster[] = "dddd-dd-dd dd:dd:dd.ddd";
    int z[7] = {0, 0, 0, 0, 0, 0, 0};
    int feld = 0;
    for (int i = 0; i < 23; ++i) {
        const char16_t c = s[i].unicode();
        if (muster[i] == 'd') {
            if (c < u'0' || c > u'9')
                return false;
            z[feld] = z[feld] * 10 + (c - u'0');
        } else {
            if (c != static_cast<char16_t>(muster[i]))
                return false;
            ++feld;
        }
    }
    return QDate(z[0], z[1], z[2]).isValid() && QTime::isValid(z[3], z[4], z[5], z[6]);
}

QVariant datumOderNull(const platform::Field &f)
{
    if (f.isNull())
        return QVariant();
    if (istDatumstext(f.value()))
        return f.value();
    const QDateTime dt = f.asDateTime();
    return dt.isValid() ? QVariant(dt) : QVariant();
}

} // namespace

// A transaction on the run's connection. It holds a query of the run for its
// lifetime so that the connection cannot close under it; a transaction that
// is not committed is rolled back when it goes out of scope.
class TTransaktion {
public:
    // exklusiv takes the write lock at the start: a reader that came in
    // between would otherwise hold up the commit until its connection closes.
    explicit TTransaktion(TDatenAusCloudThread *run, bool exklusiv = false)
        : FHalter(run->GibQuery()),
          FGuard(*run->Fcon_sqlite,
                 exklusiv ? platform::sql::Transaction::Lock::Exclusive : platform::sql::Transaction::Lock::Immediate,
                 [run](const QString &sql) { run->RufeStatementHook(sql, false); })
    {
    }
    void Commit() { FGuard.commit(); }

private:
    std::unique_ptr<TDatenAusCloudThread::TMeineFDQuery> FHalter; // before FGuard: outlives it
    platform::sql::Transaction FGuard;
};

// ------------------------------------------------------------------ queries

TDatenAusCloudThread::TMeineFDQuery::TMeineFDQuery(TDatenAusCloudThread *run)
    : platform::sql::Query(run->Fcon_sqlite.get()), FRun(run)
{
    ++FRun->FAnzahlQueries;
}

TDatenAusCloudThread::TMeineFDQuery::~TMeineFDQuery()
{
    close();
    if (--FRun->FAnzahlQueries <= 0) {
        FRun->FAnzahlQueries = 0;
        try {
            if (FRun->Fcon_sqlite && FRun->Fcon_sqlite->connected())
                FRun->Fcon_sqlite->close();
        } catch (...) {
            qCWarning(lcSync) << "Schliessen der Verbindung des Laufs fehlgeschlagen:" << aktuellerFehler();
        }
        FRun->setbSQLiteAngefordert(false);
    }
}

bool TDatenAusCloudThread::TMeineFDQuery::retryAfterBusy(int attempt)
{
    auto *c = FRun->Fcon_sqlite.get();
    if (!c || FRun->Terminated())
        return false;
    if (attempt == 1)
        FBusySeit.start();
    if (FBusySeit.elapsed() >= c->busyTimeoutMs())
        return false;
    c->close();
    FRun->setbSQLiteAngefordert(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    FRun->WarteAufHauptthread();
    return true;
}

void TDatenAusCloudThread::TMeineFDQuery::beforeOpen()
{
    FRun->RufeStatementHook(sql(), false);
}

void TDatenAusCloudThread::TMeineFDQuery::beforeExecute()
{
    FRun->RufeStatementHook(sql(), false);
}

TDatenAusCloudThread::TRemoteDataset::TRemoteDataset(TDatenAusCloudThread *run)
    : platform::remotedb::Query(&run->FRemoteDBDatabase1), FRun(run)
{
}

void TDatenAusCloudThread::TRemoteDataset::open()
{
    FRun->RufeStatementHook(sql(), true);
    platform::remotedb::Query::open();
}

void TDatenAusCloudThread::TRemoteDataset::execSql()
{
    FRun->RufeStatementHook(sql(), true);
    platform::remotedb::Query::execSql();
}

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
    if (!Fcon_sqlite->connected())
        WarteAufHauptthread();
    try {
        Fcon_sqlite->ensureOpen();
    } catch (const std::exception &e) {
        // surfaces at the first statement
        qCWarning(lcSql) << "Verbindung des Laufs nicht geoeffnet:" << e.what();
    }
    return std::make_unique<TMeineFDQuery>(this);
}

void TDatenAusCloudThread::WarteAufHauptthread()
{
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

void TDatenAusCloudThread::SQLiteAbgeben()
{
    if (!bSQLiteGesperrt() || Terminated() || !Fcon_sqlite || !Fcon_sqlite->connected()
        || Fcon_sqlite->inTransaction())
        return;
    Fcon_sqlite->close();
    WarteAufHauptthread();
}

std::unique_ptr<TDatenAusCloudThread::TRemoteDataset> TDatenAusCloudThread::GibRemoteDataset()
{
    return std::make_unique<TRemoteDataset>(this);
}

// ------------------------------------------------------------- construction

TDatenAusCloudThread::TDatenAusCloudThread(std::unique_ptr<platform::sql::Connection> FDConnClone,
                                           const QString &RemoteDBURLa, const QString &RemoteDBURLb,
                                           const QString &RemoteSparkleURLa, const QString &RemoteSparkleURLb,
                                           int MandantPin, const QString &MandantKennwort, int LPE_ID,
                                           TNotifySync NotifyStatus, TNotifyFortschritt NotifyFortschritt,
                                           bool bIstRestart, int iRestartPos, int iRestartGesamt,
                                           QObject *ReportReceiver)
    : QThread(nullptr)
{
    Fcon_sqlite = std::move(FDConnClone);
    FRemoteDBURLa = RemoteDBURLa;
    FRemoteDBURLb = RemoteDBURLb;
    FRemoteSparkleURLa = RemoteSparkleURLa;
    FRemoteSparkleURLb = RemoteSparkleURLb;
    FMandantPIN = MandantPin;
    FMandantKennwort = MandantKennwort;
    FLPE_ID = LPE_ID;
    FNotifyStatus = std::move(NotifyStatus);
    FNotifyFortschritt = std::move(NotifyFortschritt);
    FIstRestart = bIstRestart;
    FRestartPos = iRestartPos;
    FRestartGesamt = iRestartGesamt;
    FAnzahlQueries = 0;
    FRemoteDBDatabase1.setUserName(QString::fromLatin1(platform::config::kRemoteDbUser));
    FRemoteDBDatabase1.setPassword(QString::fromLatin1(platform::config::kRemoteDbPassword));
    // Pages are also fetched on a helper thread: Terminate ends its wait too.
    FRemoteDBDatabase1.setAbortCheck([this] { return Terminated(); });
    setbSQLiteGesperrt(false);
    setbSQLiteInVerwendung(false);
    setObjectName(QStringLiteral("TDatenAusCloudThread"));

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
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, [this] { Terminate(); }, Qt::DirectConnection);
}

std::unique_ptr<TDatenAusCloudThread> TDatenAusCloudThread::CreateWithSync(
    std::unique_ptr<platform::sql::Connection> FDConnClone, const QString &RemoteDBURLa,
    const QString &RemoteDBURLb, const QString &RemoteSparkleURLa, const QString &RemoteSparkleURLb, int MandantPin,
    const QString &MandantKennwort, int LPE_ID, TNotifySync NotifyStatus, TNotifyFortschritt NotifyFortschritt,
    bool bIstRestart, int iRestartPos, int iRestartGesamt, QObject *ReportReceiver)
{
    return std::make_unique<TDatenAusCloudThread>(std::move(FDConnClone), RemoteDBURLa, RemoteDBURLb,
                                                  RemoteSparkleURLa, RemoteSparkleURLb, MandantPin, MandantKennwort,
                                                  LPE_ID, std::move(NotifyStatus), std::move(NotifyFortschritt),
                                                  bIstRestart, iRestartPos, iRestartGesamt, ReportReceiver);
}

TDatenAusCloudThread::~TDatenAusCloudThread()
{
    Terminate();
    wait();
    try {
        if (Fcon_sqlite)
            Fcon_sqlite->close();
        Fcon_sqlite.reset();
    } catch (...) {
        qCWarning(lcSync) << "Freigeben der Verbindung des Laufs fehlgeschlagen:" << aktuellerFehler();
    }
    try {
        FRemoteDBDatabase1.disconnect();
    } catch (...) {
        qCWarning(lcSync) << "Trennen vom Server fehlgeschlagen:" << aktuellerFehler();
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

void TDatenAusCloudThread::SetDateienPfad(const QString &v)
{
    FDateienPfad = v;
    FDateienPfadUnterschriften = QDir(v).filePath(QStringLiteral("Unterschriften"));
    FDateienPfadDokumente = QDir(v).filePath(QStringLiteral("Dokumente"));
    if (v.isEmpty())
        return;
    QDir().mkpath(FDateienPfadUnterschriften);
    QDir().mkpath(FDateienPfadDokumente);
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

// --------------------------------------------------------------- date texts

QString TDatenAusCloudThread::DatumAlsText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QDateTime TDatenAusCloudThread::TextAlsDatum(const QString &s, const QDateTime &standard)
{
    if (s.size() != 23)
        return standard;
    auto zahl = [&s](int von, int len, bool &ok) {
        bool z = false;
        const int v = s.mid(von, len).toInt(&z);
        ok = ok && z;
        return v;
    };
    bool ok = true;
    const int y = zahl(0, 4, ok), mo = zahl(5, 2, ok), d = zahl(8, 2, ok);
    const int h = zahl(11, 2, ok), mi = zahl(14, 2, ok), se = zahl(17, 2, ok), ms = zahl(20, 3, ok);
    if (!ok)
        return standard;
    const QDate date(y, mo, d);
    const QTime time(h, mi, se, ms);
    if (!date.isValid() || !time.isValid())
        return standard;
    return QDateTime(date, time);
}

// ------------------------------------------------------------------ reports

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

    // Shared with the posted call: the run may give up and go on (or be
    // freed) while the call is still queued; then the call does nothing. The
    // call touches nothing but this state and the values it captured.
    struct Warte {
        std::mutex m;
        std::condition_variable cv;
        bool fertig = false;
        bool aufgegeben = false;
    };
    auto w = std::make_shared<Warte>();
    const bool gepostet = QMetaObject::invokeMethod(
        receiver,
        [w, fn = std::move(fn)] {
            {
                std::lock_guard<std::mutex> lock(w->m);
                if (w->aufgegeben)
                    return;
            }
            fn();
            std::lock_guard<std::mutex> lock(w->m);
            w->fertig = true;
            w->cv.notify_all();
        },
        Qt::QueuedConnection);
    if (!gepostet)
        return;

    // Waits in short slices so that a termination, a receiver that is gone
    // or a program that is shutting down is seen at once.
    std::unique_lock<std::mutex> lock(w->m);
    while (!w->fertig) {
        if (Terminated() || FReceiverWeg->load() || QCoreApplication::closingDown()) {
            w->aufgegeben = true;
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
        QMetaObject::invokeMethod(receiver, [cb, s, c] { cb(s, c); }, Qt::QueuedConnection);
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
        QMetaObject::invokeMethod(receiver, [cb, n] { cb(n); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------- store accessors

int TDatenAusCloudThread::GrundlagenLeseINTStrikt(int MandantID, const QString &keyname, int standard)
{
    auto q = GibQuery();
    q->setSql(QStringLiteral(" SELECT INTVALUE FROM ") + QXU_Grundlagen
              + QStringLiteral(" WHERE MandantID = :MandantID and KEYVALUE = :KEYVALUE"));
    q->setParam(QStringLiteral("MandantID"), MandantID);
    q->setParam(QStringLiteral("KEYVALUE"), keyname);
    q->open();
    if (!q->eof() && !q->fields(0).isNull())
        return q->fields(0).asInteger();
    return standard;
}

int TDatenAusCloudThread::GrundlagenLeseINT(int MandantID, const QString &keyname, int standard)
{
    try {
        return GrundlagenLeseINTStrikt(MandantID, keyname, standard);
    } catch (...) {
        qCWarning(lcSync) << "Firmenschluessel nicht gelesen:" << aktuellerFehler();
        return standard;
    }
}

QString TDatenAusCloudThread::GrundlagenLeseTXT(int MandantID, const QString &keyname, const QString &standard)
{
    try {
        auto q = GibQuery();
        q->setSql(QStringLiteral(" SELECT TXTVALUE from ") + QXU_Grundlagen
                  + QStringLiteral(" WHERE MandantID = :MandantID and KEYVALUE = :KEYVALUE"));
        q->setParam(QStringLiteral("MandantID"), MandantID);
        q->setParam(QStringLiteral("KEYVALUE"), keyname);
        q->open();
        if (!q->eof() && !q->fields(0).isNull())
            return q->fields(0).asString();
    } catch (...) {
        qCWarning(lcSync) << "Textschluessel nicht gelesen:" << aktuellerFehler();
    }
    return standard;
}

bool TDatenAusCloudThread::GrundlagenLeseBool(int MandantID, const QString &keyname, bool standard)
{
    return GrundlagenLeseINT(MandantID, keyname, standard ? 1 : 0) != 0;
}

QDateTime TDatenAusCloudThread::GrundlagenLeseDT(int MandantID, const QString &keyname, const QDateTime &standard)
{
    return TextAlsDatum(GrundlagenLeseTXT(MandantID, keyname, DatumAlsText(standard)), standard);
}

void TDatenAusCloudThread::GrundlagenSchreibeINT(int MandantID, const QString &keyname, int IntValue)
{
    try {
        auto q = GibQuery();
        q->setSql(QStringLiteral(" INSERT OR REPLACE into ") + QXU_Grundlagen
                  + QStringLiteral(" (MandantID, KEYVALUE, INTVALUE) ") + QStringLiteral(" VALUES ")
                  + QStringLiteral(" (:MandantID, :KEYVALUE, :INTVALUE)"));
        q->setParam(QStringLiteral("MandantID"), MandantID);
        q->setParam(QStringLiteral("KEYVALUE"), keyname);
        q->setParam(QStringLiteral("INTVALUE"), IntValue);
        q->execSql();
    } catch (...) {
        qCWarning(lcSync) << "Zahlenschluessel nicht geschrieben:" << aktuellerFehler();
    }
}

void TDatenAusCloudThread::GrundlagenSchreibeTXT(int MandantID, const QString &keyname, const QString &TxtValue)
{
    try {
        auto q = GibQuery();
        q->setSql(QStringLiteral(" INSERT OR REPLACE into ") + QXU_Grundlagen
                  + QStringLiteral(" (MandantID, KEYVALUE, TXTVALUE) ") + QStringLiteral(" VALUES ")
                  + QStringLiteral(" (:MandantID, :KEYVALUE, :TXTVALUE)"));
        q->setParam(QStringLiteral("MandantID"), MandantID);
        q->setParam(QStringLiteral("KEYVALUE"), keyname);
        q->setParam(QStringLiteral("TXTVALUE"), TxtValue);
        q->execSql();
    } catch (...) {
        qCWarning(lcSync) << "Textschluessel nicht geschrieben:" << aktuellerFehler();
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
    auto q = GibQuery();
    q->setSql(QStringLiteral(" SELECT INTVALUE FROM ") + TabINTERNAL + QStringLiteral(" WHERE KEYVALUE = :KEYVALUE"));
    q->setParam(QStringLiteral("KEYVALUE"), keyname);
    q->open();
    if (!q->eof() && !q->fields(0).isNull())
        return q->fields(0).asInteger();
    return standard;
}

int TDatenAusCloudThread::InternalLeseINT(const QString &keyname, int standard)
{
    try {
        return InternalLeseINTStrikt(keyname, standard);
    } catch (...) {
        qCWarning(lcSync) << "Geraeteschluessel nicht gelesen:" << aktuellerFehler();
        return standard;
    }
}

QString TDatenAusCloudThread::InternalLeseTXT(const QString &keyname, const QString &standard)
{
    try {
        auto q = GibQuery();
        q->setSql(QStringLiteral("select TXTVALUE from ") + TabINTERNAL + QStringLiteral(" WHERE KEYVALUE = :KEYVALUE"));
        q->setParam(QStringLiteral("KEYVALUE"), keyname);
        q->open();
        if (!q->eof() && !q->fields(0).isNull())
            return q->fields(0).asString();
    } catch (...) {
        qCWarning(lcSync) << "Geraeteschluessel nicht gelesen:" << aktuellerFehler();
    }
    return standard;
}

void TDatenAusCloudThread::InternalSchreibeINT(const QString &keyname, int IntValue)
{
    try {
        auto q = GibQuery();
        q->setSql(QStringLiteral(" SELECT * FROM ") + TabINTERNAL + QStringLiteral(" WHERE KEYVALUE = :KEYVALUE"));
        q->setParam(QStringLiteral("KEYVALUE"), keyname);
        q->open();
        const bool vorhanden = !q->eof();
        q->close();
        // Only INTVALUE changes; the key's text stays.
        if (vorhanden)
            q->setSql(QStringLiteral(" UPDATE ") + TabINTERNAL
                      + QStringLiteral(" SET INTVALUE = :INTVALUE WHERE KEYVALUE = :KEYVALUE"));
        else
            q->setSql(QStringLiteral(" INSERT INTO ") + TabINTERNAL
                      + QStringLiteral(" (KEYVALUE, INTVALUE) VALUES (:KEYVALUE, :INTVALUE)"));
        q->setParam(QStringLiteral("KEYVALUE"), keyname);
        q->setParam(QStringLiteral("INTVALUE"), IntValue);
        q->execSql();
    } catch (...) {
        qCWarning(lcSync) << "Geraeteschluessel nicht geschrieben:" << aktuellerFehler();
    }
}

// --------------------------------------------------------- server connection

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
                qCWarning(lcSync) << "Verbindung zum Server fehlgeschlagen:" << aktuellerFehler();
            }
        }
        if (!FRemoteDBDatabase1.connected() && !Terminated()) {
            FRemoteDBDatabase1.setServerUri(FRemoteDBURLa);
            try {
                FRemoteDBDatabase1.connect();
            } catch (...) {
                qCWarning(lcSync) << "Verbindung zum Server fehlgeschlagen:" << aktuellerFehler();
            }
        }
        return FRemoteDBDatabase1.connected();
    } catch (...) {
        qCWarning(lcSync) << "Verbindung zum Server fehlgeschlagen:" << aktuellerFehler();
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
        qCWarning(lcSync) << "Version des Servers nicht gelesen:" << aktuellerFehler();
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
        q->setSql(QStringLiteral(" SELECT   Mandant_ServerVersion, LastServerDT   FROM  Mandant  WHERE Mandant_ID = :Mandant_ID"));
        q->setParam(QStringLiteral("Mandant_ID"), FmandantID);
        q->open();
        if (!q->eof()) {
            FServerVersionCloud = q->fields(0).asInteger();
            GrundlagenSchreibeINT(FmandantID, Schluessel::ServerVersion, FServerVersionCloud);
            GrundlagenSchreibeTXT(FmandantID, Schluessel::DTLastServerSync, DatumAlsText(q->fields(1).asDateTime()));
        }
    } catch (...) {
        qCWarning(lcSync) << "Serverversion nicht gelesen:" << aktuellerFehler();
    }
}

// -------------------------------------------------------------------- run

void TDatenAusCloudThread::run()
{
    try {
        Execute();
    } catch (...) {
        qCWarning(lcSync) << "Lauf beendet durch Fehler:" << aktuellerFehler();
        // An error that escapes a step ends the run quietly.
    }
    try {
        if (FAnzahlQueries == 0 && Fcon_sqlite)
            Fcon_sqlite->close();
    } catch (...) {
        qCWarning(lcSync) << "Schliessen der Verbindung des Laufs fehlgeschlagen:" << aktuellerFehler();
    }
}

void TDatenAusCloudThread::Execute()
{
    // 1. Company and full resynchronisation.
    if (!Terminated()) {
        FmandantID = InternalLeseINTStrikt(Schluessel::Mandant_ID, 0);
        const QDateTime jetzt = QDateTime::currentDateTime();
        const QDateTime letzteVolle = GrundlagenLeseDT(FmandantID, Schluessel::LastFullSyncDate, jetzt.addDays(-100));
        if (letzteVolle <= jetzt.addSecs(-kStundenBisVollsync * 3600) && !FIstRestart) {
            // Flagging every row and resetting the watermark belong together:
            // flagged rows that are not fetched again are deleted at the end
            // of the download, so a reset that did not stick would lose them.
            TTransaktion t(this);
            auto q = GibQuery();
            q->setSql(QStringLiteral(" Update ") + QXU_SyncTabelle + QStringLiteral(" SET FlagGeloescht = 1 ")
                      + QStringLiteral(" Where MandantID = ") + QString::number(FmandantID));
            q->execSql();
            auto setze = [&](const QString &key, const QString &spalte, const QVariant &v) {
                q->setSql(QStringLiteral(" INSERT OR REPLACE into ") + QXU_Grundlagen
                          + QStringLiteral(" (MandantID, KEYVALUE, %1) VALUES (:MandantID, :KEYVALUE, :WERT)")
                                .arg(spalte));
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
            t.Commit();
            FFlagGeloeschtNichtLaden = true;
        } else {
            FFlagGeloeschtNichtLaden = GrundlagenLeseBool(FmandantID, Schluessel::threadFlagGeloeschtNichtLaden, false);
        }
    }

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

    // 12. Data rows and clean-ups.
    if (!Terminated())
        SyncTabelleLaden();
    if (!Terminated())
        DateienAufraeumen();
    if (!Terminated())
        DateienUploadsBereinigen();

    // 13. End state.
    if (Terminated())
        return;
    // A definition download that was skipped (no connection) would be lost
    // for good if the version moved on.
    if (FDefinitionenVollstaendig)
        GrundlagenSchreibeINT(FmandantID, Schluessel::SyncVersion, V);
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

// ------------------------------------------------------ definition download

struct TDatenAusCloudThread::TDefTabelle {
    QString Tabelle;
    QString Schluessel;
    // column name and type: 'I' integer, 'T' text, 'B' Boolean
    std::vector<std::pair<QString, char>> Spalten;
    bool Gezaehlt;
    bool Meldet;
    bool Erste;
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
    r->setSql(QStringLiteral(" select * from  ") + t.Tabelle
              + QStringLiteral(" where MandantID = :MandantID and SyncVersion > :SyncVersion "));
    r->setParam(QStringLiteral("MandantID"), FmandantID);
    r->setParam(QStringLiteral("SyncVersion"), FStartFromSyncVersion);
    r->open();

    if (!r->eof() && (t.Erste || !Terminated())) {
        if (t.Gezaehlt)
            FZaehler += r->recordCount();
        {
            std::optional<TTransaktion> tr;
            tr.emplace(this);
            auto q = GibQuery();
            QString spalten = QStringLiteral("MandantID");
            QString params = QStringLiteral(":MandantID");
            for (const auto &s : t.Spalten) {
                spalten += QStringLiteral(", ") + s.first;
                params += QStringLiteral(", :") + s.first;
            }
            q->setSql(QStringLiteral(" INSERT OR REPLACE into ") + t.Tabelle + QStringLiteral("   (") + spalten
                      + QStringLiteral(")") + QStringLiteral("  VALUES (") + params + QStringLiteral(")"));
            for (; !r->eof() && !Terminated(); r->next()) {
                q->setParam(QStringLiteral("MandantID"), r->fieldByName(QStringLiteral("MandantID")).asInteger());
                for (const auto &s : t.Spalten) {
                    const platform::Field f = r->fieldByName(s.first);
                    switch (s.second) {
                    case 'I':
                        q->setParam(s.first, f.isNull() ? QVariant() : QVariant(f.asInteger()));
                        break;
                    case 'B':
                        q->setParam(s.first, f.isNull() ? QVariant() : QVariant(f.asBoolean()));
                        break;
                    default:
                        q->setParam(s.first, f.isNull() ? QVariant() : QVariant(f.asString()));
                        break;
                    }
                }
                try {
                    q->execSql();
                } catch (const SqlError &e) {
                    // Only a row refused for its own values is skipped; any
                    // other error ends the run and the version stays, so the
                    // next run fetches the table again.
                    if (!istZeilenFehler(e))
                        throw;
                    qCWarning(lcSync) << "Definitionszeile uebersprungen:" << t.Tabelle << t.Schluessel
                                      << r->fieldByName(t.Schluessel).asLargeInt() << e.what();
                }
                // A main thread that waits for the file gets it between
                // rows; the rows so far are kept (the version moves only
                // when every table is through).
                if (bSQLiteGesperrt()) {
                    tr->Commit();
                    tr.reset();
                    SQLiteAbgeben();
                    tr.emplace(this);
                }
            }
            tr->Commit();
        }
        if (t.Meldet) {
            FAktuellerSyncStatus = SyncStatusListen;
            SendeStatus();
        }
    }
    r->close();

    if (Terminated())
        return;
    QString K = QStringLiteral("0");
    auto rk = GibRemoteDataset();
    rk->setSql(QStringLiteral(" select ") + t.Schluessel + QStringLiteral(" from ") + t.Tabelle
               + QStringLiteral(" where MandantID = :MandantID "));
    rk->setParam(QStringLiteral("MandantID"), FmandantID);
    rk->open();
    for (; !rk->eof(); rk->next())
        K += QStringLiteral(",") + QString::number(rk->fields(0).asLargeInt());
    rk->close();

    if (Terminated())
        return;
    auto q = GibQuery();
    q->setSql(QStringLiteral(" delete from ") + t.Tabelle + QStringLiteral(" where MandantID = ")
              + QString::number(FmandantID) + QStringLiteral(" AND ") + t.Schluessel + QStringLiteral(" not in(") + K
              + QStringLiteral(")"));
    q->execSql();
}

void TDatenAusCloudThread::ListenDefLaden()
{
    DefinitionLaden({QXU_ListenDef,
                     QStringLiteral("PLD_ID"),
                     {{QStringLiteral("PLD_ID"), 'I'},
                      {QStringLiteral("PLD_Parent"), 'I'},
                      {QStringLiteral("PLD_Bezeichnung"), 'T'},
                      {QStringLiteral("PLD_KeldObjektTyp"), 'I'},
                      {QStringLiteral("PLD_KeldIDSpalte"), 'T'},
                      {QStringLiteral("PLD_SQLInsert"), 'T'},
                      {QStringLiteral("PLD_SQLUpdate"), 'T'},
                      {QStringLiteral("PLD_SQLDelete"), 'T'},
                      {QStringLiteral("PLD_ZusatzFeld"), 'T'},
                      {QStringLiteral("PLD_FarbeFeld"), 'T'},
                      {QStringLiteral("PLD_BelegTyp"), 'T'},
                      {QStringLiteral("PLD_Unterschrift"), 'I'},
                      {QStringLiteral("PLD_Dokumente"), 'I'},
                      {QStringLiteral("PLD_SQLSign"), 'T'},
                      {QStringLiteral("PLD_ErlaubeEditNachSign"), 'I'},
                      {QStringLiteral("PLD_OrderBy"), 'I'},
                      {QStringLiteral("PLD_DokumentePfad"), 'T'},
                      {QStringLiteral("PLD_DokNurAnzeige"), 'I'}},
                     true,
                     true,
                     true});
}

void TDatenAusCloudThread::FelderDefLaden()
{
    DefinitionLaden({QXU_FelderDef,
                     QStringLiteral("PFD_KEY"),
                     {{QStringLiteral("PFD_KEY"), 'I'},
                      {QStringLiteral("PFD_PLD_ID"), 'I'},
                      {QStringLiteral("PFD_Bezeichnung"), 'T'},
                      {QStringLiteral("PFD_FeldName"), 'T'},
                      {QStringLiteral("PFD_Reihenfolge"), 'I'},
                      {QStringLiteral("PFD_FeldTyp"), 'I'},
                      {QStringLiteral("PFD_TextFarbe"), 'T'},
                      {QStringLiteral("PFD_AnzDezStellen"), 'I'},
                      {QStringLiteral("PFD_DropDownKey"), 'I'},
                      {QStringLiteral("PFD_DDerlaubeEdit"), 'I'},
                      {QStringLiteral("PFD_NurFuerEdit"), 'I'}},
                     true,
                     false,
                     false});
}

void TDatenAusCloudThread::FilterDefLaden()
{
    DefinitionLaden({QXU_FilterDef,
                     QStringLiteral("PFI_ID"),
                     {{QStringLiteral("PFI_ID"), 'I'},
                      {QStringLiteral("PFI_PLD_ID"), 'I'},
                      {QStringLiteral("PFI_Name"), 'T'},
                      {QStringLiteral("PFI_SQL"), 'T'},
                      {QStringLiteral("PFI_Standard"), 'B'}},
                     false,
                     false,
                     false});
}

void TDatenAusCloudThread::UserLaden()
{
    DefinitionLaden({QXU_User,
                     QStringLiteral("USR_UserID"),
                     {{QStringLiteral("USR_UserID"), 'I'},
                      {QStringLiteral("USR_UserName"), 'T'},
                      {QStringLiteral("USR_Kurz"), 'T'},
                      {QStringLiteral("USR_UserPW"), 'T'},
                      {QStringLiteral("USR_BER_ID"), 'I'},
                      {QStringLiteral("USR_UserBO"), 'I'}},
                     true,
                     true,
                     false});
}

void TDatenAusCloudThread::UserGruppenLaden()
{
    DefinitionLaden({QXU_UserGruppen,
                     QStringLiteral("BER_ID"),
                     {{QStringLiteral("BER_ID"), 'I'},
                      {QStringLiteral("BER_Bezeichnung"), 'T'},
                      {QStringLiteral("BER_AlleListen"), 'I'},
                      {QStringLiteral("BER_ImmerAnmelden"), 'I'},
                      {QStringLiteral("BER_DataNEU"), 'I'},
                      {QStringLiteral("BER_DataEDIT"), 'I'},
                      {QStringLiteral("BER_DataDelete"), 'I'},
                      {QStringLiteral("BER_ScanAktivListe"), 'I'},
                      {QStringLiteral("BER_ScanAktivAuswahl"), 'I'}},
                     true,
                     true,
                     false});
}

void TDatenAusCloudThread::UserListenLaden()
{
    DefinitionLaden({QXU_UserListen,
                     QStringLiteral("BLI_ID"),
                     {{QStringLiteral("BLI_ID"), 'I'}, {QStringLiteral("BLI_BER_ID"), 'I'}, {QStringLiteral("BLI_PLD_ID"), 'I'}},
                     true,
                     true,
                     false});
}

void TDatenAusCloudThread::UserFilterLaden()
{
    DefinitionLaden({QXU_UserFilter,
                     QStringLiteral("UFI_ID"),
                     {{QStringLiteral("UFI_ID"), 'I'},
                      {QStringLiteral("UFI_BER_ID"), 'I'},
                      {QStringLiteral("UFI_PLD_ID"), 'I'},
                      {QStringLiteral("UFI_PFI_ID"), 'I'}},
                     true,
                     true,
                     false});
}

void TDatenAusCloudThread::ParentDefLaden()
{
    DefinitionLaden({QXU_ParentDef,
                     QStringLiteral("PAR_ID"),
                     {{QStringLiteral("PAR_ID"), 'I'},
                      {QStringLiteral("PAR_PLD_ID"), 'I'},
                      {QStringLiteral("PAR_PLD_ID_PAR"), 'I'},
                      {QStringLiteral("PAR_FeldBez"), 'T'},
                      {QStringLiteral("PAR_FeldBezChild"), 'T'}},
                     false,
                     false,
                     false});
}

// ------------------------------------------------------------ data download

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

void TDatenAusCloudThread::SyncTabelleLaden()
{
    if (!RemoteDBVerbinden())
        return;
    // Unscrambling with default numbers would store garbage past the
    // watermark, so a failed read ends the run.
    const int c1 = GrundlagenLeseINTStrikt(FmandantID, Schluessel::Crypto1, 0);
    const int c2 = GrundlagenLeseINTStrikt(FmandantID, Schluessel::Crypto2, 0);
    const int c3 = GrundlagenLeseINTStrikt(FmandantID, Schluessel::Crypto3, 0);
    qint64 W = FStartFromSyncTimeStamp;
    qint64 H = W;
    InternalSchreibeINT(Schluessel::LastMandantID, FmandantID);

    const QString F = FFlagGeloeschtNichtLaden ? QStringLiteral(" AND FlagGeloescht = 0 ") : QStringLiteral(" ");

    int P = 0;
    int G = 0;
    if (FIstRestart) {
        G = FRestartGesamt;
        P = FRestartPos;
    } else {
        auto q = GibRemoteDataset();
        q->setSql(QStringLiteral(" select count(*) Anzahl from  ") + QXU_SyncTabelle
                  + QStringLiteral(" where MandantID = :MandantID and MUTZahl > :MUTZahl ") + F);
        q->setParam(QStringLiteral("MandantID"), FmandantID);
        q->setParam(QStringLiteral("MUTZahl"), W);
        q->open();
        G = q->eof() ? 0 : q->fields(0).asInteger();
    }

    auto fortschrittText = [&P, &G] {
        return QStringLiteral("  ") + QString::number(P) + QStringLiteral(" / ") + QString::number(G);
    };
    if (G > 0) {
        FNotifyFortschrittText = fortschrittText();
        SendeFortschritt();
    }
    int N = 0;
    QElapsedTimer letzteMeldung;
    letzteMeldung.start();

    // A full resynchronisation asks for the rows without the deleted ones.
    // A row that it brought down and that is deleted on the server before
    // the chain ends would stay here, so the chain remembers the server's
    // highest change counter at its start (S) and, when it has run through,
    // fetches everything changed after S again, deletion flags included.
    qint64 S = -1;
    std::atomic<bool> nachlauf{false}; // the pass from S with the deleted rows (read by the page fetcher too)
    if (FFlagGeloeschtNichtLaden) {
        bool ok = false;
        S = GrundlagenLeseTXT(FmandantID, Schluessel::threadVollabgleichAbMUT, QString()).trimmed().toLongLong(&ok);
        if (!ok) {
            auto q = GibRemoteDataset();
            q->setSql(QStringLiteral(" select max(MUTZahl) m from ") + QXU_SyncTabelle
                      + QStringLiteral(" where MandantID = :MandantID "));
            q->setParam(QStringLiteral("MandantID"), FmandantID);
            q->open();
            S = q->eof() || q->fields(0).isNull() ? -1 : q->fields(0).asLargeInt();
            GrundlagenSchreibeTXT(FmandantID, Schluessel::threadVollabgleichAbMUT, QString::number(S));
        }
    }
    const QString QOhne =
        QStringLiteral(" dbo.SF_TARN_GibDatenSynctabelleOhneGeloeschte(:Top, :MandantID, :MutZahl)");
    const QString QAlle = QStringLiteral(" dbo.SF_TARN_GibDatenSynctabelle(:Top, :MandantID, :MutZahl)");

    static const QStringList &spalten = QXU_SyncTabelleSpalten();
    static const QString einfuegen = [] {
        QString params;
        for (const QString &c : spalten)
            params += (params.isEmpty() ? QStringLiteral(":") : QStringLiteral(", :")) + c;
        return QStringLiteral(" INSERT OR REPLACE into ") + QXU_SyncTabelle + QStringLiteral(" ( ")
               + spalten.join(QStringLiteral(", ")) + QStringLiteral(" )VALUES( ") + params + QStringLiteral(")");
    }();

    // One page as the server sent it: its cells taken over as they came, its
    // change counters and its rows of list 99995 read. wandleSeite turns the
    // cells into the values that are bound (texts unscrambled, dates checked).
    struct Seite {
        qint64 ab = 0; // the watermark it was asked from
        bool zeilen = false;
        std::vector<std::array<QVariant, 43>> werte;
        std::vector<qint64> muts;
        std::vector<char> grundlagen;
    };
    auto holeSeite = [this, QOhne, QAlle, &nachlauf](qint64 ab) {
        Seite s;
        s.ab = ab;
        auto r = GibRemoteDataset();
        r->setSql(QStringLiteral(" select *  from ") + (FFlagGeloeschtNichtLaden && !nachlauf.load() ? QOhne : QAlle));
        r->setParam(QStringLiteral("Top"), kSeitenGroesse);
        r->setParam(QStringLiteral("MandantID"), FmandantID);
        r->setParam(QStringLiteral("MutZahl"), ab);
        if (Terminated())
            return s;
        r->open();
        s.zeilen = r->active() && !r->eof();
        if (!s.zeilen)
            return s;
        const int idxSub = r->fieldIndex(QStringLiteral("SUB_ID"));
        const int idxMut = r->fieldIndex(QStringLiteral("MUTZahl"));
        if (idxMut < 0)
            throw platform::remotedb::RemoteError(QStringLiteral("page without MUTZahl"));
        const size_t n = static_cast<size_t>(r->recordCount());
        s.werte.resize(n);
        s.muts.resize(n);
        s.grundlagen.resize(n);
        r->first();
        for (size_t k = 0; !r->eof(); r->next(), ++k) {
            auto &w = s.werte[k];
            for (int i = 0; i < 42; ++i)
                w[static_cast<size_t>(i)] = r->fields(i).value();
            w[42] = idxSub >= 0 ? r->fields(idxSub).value() : QVariant(0);
            s.muts[k] = r->fields(idxMut).asLargeInt();
            s.grundlagen[k] = r->fields(1).asInteger() == 99995;
        }
        return s;
    };
    auto wandleSeite = [c1, c2, c3](Seite &s) {
        auto wandle = [c1, c2, c3, &s](size_t von, size_t bis) {
            const TVerschluesseln cipher(c1, c2, c3, false);
            auto feld = [](const QVariant &v) { return platform::Field(QString(), v); };
            for (size_t k = von; k < bis; ++k) {
                auto &w = s.werte[k];
                for (size_t i = 0; i < 4; ++i)
                    w[i] = feld(w[i]).asInteger();
                for (size_t i = 4; i < 26; ++i)
                    w[i] = textOderNull(feld(w[i]), cipher);
                for (size_t i = 26; i < 36; ++i)
                    w[i] = floatOderNull(feld(w[i]));
                for (size_t i = 36; i < 39; ++i)
                    w[i] = datumOderNull(feld(w[i]));
                for (size_t i = 39; i < 41; ++i)
                    w[i] = textOderNull(feld(w[i]), cipher);
                w[41] = feld(w[41]).asBoolean();
                w[42] = feld(w[42]).asInteger();
            }
        };
        // The unscrambling is shared out to a few threads.
        const size_t n = s.werte.size();
        const size_t teile = std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, kWandelThreads);
        const size_t je = (n + teile - 1) / teile;
        std::vector<std::future<void>> helfer;
        for (size_t t = 1; t < teile && t * je < n; ++t)
            helfer.push_back(std::async(std::launch::async, wandle, t * je, std::min(n, (t + 1) * je)));
        wandle(0, std::min(n, je));
        for (auto &h : helfer)
            h.get();
    };

    // The pages are fetched on a helper thread, each from the last change
    // counter of the page before, while the run converts and writes the
    // earlier ones. It fetches no more rows than this run writes before it
    // hands over, and at most kVorausSeiten pages ahead; an error of a page
    // query reaches the run when it takes that page.
    struct Abholer {
        std::mutex m;
        std::condition_variable cv;
        std::deque<Seite> fertig;
        std::exception_ptr fehler;
        bool ende = false;
        bool aufhoeren = false;
        std::thread t;
        ~Abholer()
        {
            {
                std::lock_guard g(m);
                aufhoeren = true;
            }
            cv.notify_all();
            if (t.joinable())
                t.join();
        }
    } abholer;
    abholer.t = std::thread([this, &abholer, &holeSeite, ab = W, rest = kRestartNachZeilen - N]() mutable {
        for (;;) {
            {
                std::unique_lock lock(abholer.m);
                abholer.cv.wait(lock, [&] { return abholer.aufhoeren || abholer.fertig.size() < kVorausSeiten; });
                if (abholer.aufhoeren)
                    break;
            }
            if (Terminated())
                break;
            Seite s;
            try {
                s = holeSeite(ab);
            } catch (...) {
                std::lock_guard g(abholer.m);
                abholer.fehler = std::current_exception();
                break;
            }
            rest -= static_cast<int>(s.werte.size());
            const bool weiter = s.zeilen && rest > 0;
            ab = s.zeilen ? s.muts.back() : ab;
            {
                std::lock_guard g(abholer.m);
                abholer.fertig.push_back(std::move(s));
            }
            abholer.cv.notify_all();
            if (!weiter)
                break;
        }
        {
            std::lock_guard g(abholer.m);
            abholer.ende = true;
        }
        abholer.cv.notify_all();
    });
    // The page from watermark ab: the fetched one when it is that, else
    // fetched here (a run that goes on after its hand-over report).
    auto nimmSeite = [&abholer, &holeSeite](qint64 ab) {
        std::unique_lock lock(abholer.m);
        abholer.cv.wait(lock, [&] { return abholer.ende || !abholer.fertig.empty(); });
        if (!abholer.fertig.empty()) {
            Seite s = std::move(abholer.fertig.front());
            abholer.fertig.pop_front();
            lock.unlock();
            abholer.cv.notify_all();
            if (s.ab == ab)
                return s;
        } else if (abholer.fehler) {
            std::rethrow_exception(abholer.fehler);
        }
        lock.unlock();
        return holeSeite(ab);
    };

    // The restart keys as last committed; the keys of a page's end are
    // committed with its last rows, so they are not written again when the
    // next round finds them unchanged.
    struct Restartstand {
        bool geschrieben = false;
        bool flag = false, restart = false;
        int pos = 0, gesamt = 0;
        bool operator==(const Restartstand &) const = default;
    } zuletzt;
    auto restartstand = [&] { return Restartstand{true, FFlagGeloeschtNichtLaden, FIstRestart || P < G, P, G}; };
    auto schreibeRestartstand = [&](const Restartstand &r) {
        GrundlagenSchreibeBool(FmandantID, Schluessel::threadFlagGeloeschtNichtLaden, r.flag);
        GrundlagenSchreibeBool(FmandantID, Schluessel::threadIstRestart, r.restart);
        GrundlagenSchreibeINT(FmandantID, Schluessel::threadRestartPos, r.pos);
        GrundlagenSchreibeINT(FmandantID, Schluessel::threadRestartGesamt, r.gesamt);
    };

    bool hatteZeilen = false;
    do {
        // 5.1 restart state of this moment, the four keys in one commit.
        if (const Restartstand jetzt = restartstand(); !(jetzt == zuletzt)) {
            try {
                TTransaktion tr(this);
                schreibeRestartstand(jetzt);
                tr.Commit();
                zuletzt = jetzt;
            } catch (const std::exception &e) {
                // as each single write: errors are ignored
                qCWarning(lcSync) << "Fortsetzungsstand nicht gespeichert:" << e.what();
            }
        }

        // 5.2 hand over to a fresh run.
        if (N >= kRestartNachZeilen) {
            FRestartPos = P;
            FRestartGesamt = G;
            FIstRestart = true;
            FAktuellerSyncStatus = SyncRestart;
            SendeStatus();
        }
        if (Terminated())
            break;

        Seite seite = nimmSeite(W);
        hatteZeilen = seite.zeilen;

        if (hatteZeilen && !Terminated()) {
            if (!FIstRestart && FAktuellerSyncStatus != SyncStatusStart) {
                FAktuellerSyncStatus = SyncStatusStart;
                SendeStatus();
            }
            wandleSeite(seite);
            const auto &werte = seite.werte;
            const auto &muts = seite.muts;
            const auto &grundlagen = seite.grundlagen;
            const int n = static_cast<int>(werte.size());

            // Rows are written in slices, each committed with the watermark
            // that covers it (and the last with the restart keys of the
            // page's end); a locked file rolls the slice back and it is
            // tried again. A slice ends early when the main thread waits for
            // the file, which is then left to it until it closes.
            int k = 0;
            QString aufgeschoben;
            auto halter = GibQuery(); // keeps the connection open between slices
            while (k < n && !Terminated()) {
                const int P0 = P, N0 = N, k0 = k;
                for (int versuch = 1;; ++versuch) {
                    P = P0;
                    N = N0;
                    k = k0;
                    try {
                        TTransaktion tr(this);
                        auto q = GibQuery();
                        q->setSql(einfuegen);
                        std::array<int, 43> slot;
                        for (int i = 0; i < 43; ++i)
                            slot[static_cast<size_t>(i)] = q->paramSlot(spalten[i]);
                        QElapsedTimer scheibe;
                        scheibe.start();
                        qint64 letzteMut = 0;
                        bool geschrieben = false;
                        while (k < n) {
                            if (Terminated())
                                break;
                            const auto &w = werte[static_cast<size_t>(k)];
                            for (size_t i = 0; i < 43; ++i)
                                q->setParamAt(slot[i], w[i]);
                            try {
                                q->execSql();
                            } catch (const SqlError &e) {
                                // A row refused for its own values is skipped;
                                // any other error rolls the slice back and
                                // ends the page (and, unless busy, the run).
                                if (!istZeilenFehler(e))
                                    throw;
                                qCWarning(lcSync)
                                    << "Datenzeile uebersprungen: MandantID" << w[0].toInt() << "PLD_ID"
                                    << w[1].toInt() << "OBJ_ID" << w[2].toInt() << "SUB_ID" << w[42].toInt()
                                    << "MUTZahl" << muts[static_cast<size_t>(k)] << e.what();
                            }
                            ++P;
                            ++N;
                            letzteMut = muts[static_cast<size_t>(k)];
                            geschrieben = true;
                            if (letzteMeldung.elapsed() >= 1000) {
                                aufgeschoben = fortschrittText();
                                GrundlagenSchreibeINT(FmandantID, Schluessel::threadRestartPos, P);
                                letzteMeldung.restart();
                            }
                            if (grundlagen[static_cast<size_t>(k)])
                                GrundlagenSchreibeBool(FmandantID, Schluessel::GrundlagenChanged, true);
                            ++k;
                            // A main thread waiting for the file ends the slice.
                            if (bSQLiteGesperrt() || scheibe.elapsed() >= kScheibeMs)
                                break;
                        }
                        if (geschrieben)
                            LastSyncTimeStampSpeichern(letzteMut);
                        const Restartstand ende = restartstand();
                        if (k == n)
                            schreibeRestartstand(ende);
                        tr.Commit();
                        zuletzt = k == n ? ende : Restartstand{};
                        break;
                    } catch (const SqlError &e) {
                        zuletzt = Restartstand{};
                        if (!istBusy(e) || versuch >= kSeitenVersuche || Terminated())
                            throw;
                    }
                    // The slice is rolled back; the file goes to the main
                    // thread that holds it (closing lets go of this run's
                    // read lock, which the main thread's write may wait for).
                    halter.reset();
                    Fcon_sqlite->close();
                    WarteAufHauptthread();
                    halter = GibQuery();
                }
                if (k < n)
                    SQLiteAbgeben();
            }
            const bool letzteZeileGanz = k == n;
            halter.reset();
            // Reports only now, with the file given back.
            if (!aufgeschoben.isEmpty()) {
                FNotifyFortschrittText = aufgeschoben;
                SendeFortschritt();
            }

            // 5.6 next page from the last row of this one.
            if (!Terminated() && letzteZeileGanz) {
                W = muts.back();
                if (W > H) {
                    H = W;
                    LastSyncTimeStampSpeichern(W);
                }
            }
        }

        // The chain has run through: once more from S, deleted rows included
        // (the progress is reported after that pass).
        const bool inDenNachlauf = !hatteZeilen && FFlagGeloeschtNichtLaden && !nachlauf.load() && !Terminated();
        if (G > 0 && !inDenNachlauf) {
            FNotifyFortschrittText = fortschrittText();
            SendeFortschritt();
        }
        if (inDenNachlauf) {
            nachlauf.store(true);
            hatteZeilen = true;
            W = std::min(W, S);
        }
        if (P > G)
            G = P;
    } while (hatteZeilen && !Terminated());

    if (!Terminated())
        LastSyncTimeStampSpeichern(W);
    if (!Terminated()) {
        auto q = GibQuery();
        q->setSql(QStringLiteral(" delete from ") + QXU_SyncTabelle + QStringLiteral(" where MandantID = ")
                  + QString::number(FmandantID) + QStringLiteral(" and FlagGeloescht <> 0"));
        q->execSql();
    }
}
