// First-sync benchmark: a company with (by default) 100,000 data rows on the
// in-process cloud stand-in is mirrored over loopback HTTP into a fresh local
// database through the whole restart chain, driven as the main window drives
// it. In the same process it measures the bare insert of the same rows into
// the same schema (one transaction, one prepared statement: the physical
// limit of this machine; three times on fresh files, the median counted), the
// peak memory, the waits of main-thread queries that run every ~20 ms during
// the sync and how late the main thread's timers fire, the write transactions
// and fsyncs the sync costs (through a counting VFS), and where the time of
// one page goes.
//
//   sorvanto_bench_erstabgleich [--rows N] [--probe-ms MS] [--no-probe]
//                               [--no-phases] [--no-compress] [--json] [--keep DIR] [--trace RUN] [--disk SEC]
//                               [--turn-ms MS]
//
// Not a test: it asserts nothing about timing, it prints.

#include "BenchZeilen.h"
#include "ZaehlVfs.h"
#include "cloud/CloudJson.h"
#include "cloud/CloudServer.h"
#include "cloud/CloudStore.h"
#include "platform/config.h"
#include "platform/field.h"
#include "platform/remotedb.h"
#include "platform/remotedb_answer.h"
#include "platform/sql.h"
#include "store/DM_Sqlite1.h"
#include "store/dm1.h"
#include "support/StoreFixture.h"
#include "sync/SyncPauses.h"
#include "sync/Thread.DatenAusCloud.h"
#include "tables/classMeineVerschluesselung.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::ms;
using bench::zeile;

constexpr int kMandant = 42;
constexpr int kPin = 4242;
const QString kKennwort = QStringLiteral("bench");
constexpr int kCrypto1 = 8061, kCrypto2 = 7190, kCrypto3 = 6029;
constexpr int kListen = 5;

using bench::binde;
using bench::datenSpalten;
using bench::einfuegeSql;
using bench::Generator;
using bench::Roh;
using bench::Zeile;

double sekunden(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Max, median, 99th percentile and the count at or above 100 ms of a list of
// milliseconds.
struct Verteilung {
    double max = 0, p50 = 0, p99 = 0;
    long ueber100 = 0;
    size_t anzahl = 0;
};

Verteilung verteilung(std::vector<double> werte)
{
    Verteilung v;
    v.anzahl = werte.size();
    if (werte.empty())
        return v;
    std::sort(werte.begin(), werte.end());
    auto perz = [&werte](double p) { return werte[std::min(werte.size() - 1, size_t(p * werte.size()))]; };
    v.max = werte.back();
    v.p50 = perz(0.5);
    v.p99 = perz(0.99);
    v.ueber100 = std::count_if(werte.begin(), werte.end(), [](double x) { return x >= 100.0; });
    return v;
}

// How late a periodic main-thread timer fires against its schedule, per tick.
// The schedule is the one Qt keeps for a repeating timer: one interval on from
// the planned time of the tick before, or, when that is already past at a
// firing, one interval on from that firing. So a main thread blocked for
// 200 ms shows as one tick ~200 ms late, not as a debt every later tick carries.
struct Takt {
    explicit Takt(int intervallMs) : intervall(std::chrono::milliseconds(intervallMs)) {}
    void start() { geplant = Clock::now() + intervall; }
    void tick()
    {
        const auto jetzt = Clock::now();
        spaetMs.push_back(std::max(0.0, ms(jetzt - geplant))); // a tick a fraction early is on time
        geplant += intervall;
        if (geplant < jetzt)
            geplant = jetzt + intervall;
    }
    // For a timer armed anew at every tick: the lateness of this tick against
    // a fixed grid, and the time to the next grid point still ahead (ticks
    // that a blocked main thread missed are skipped, not made up). The grid
    // stays where it was started, whatever other timers do.
    Clock::duration tickImRaster()
    {
        const auto jetzt = Clock::now();
        spaetMs.push_back(std::max(0.0, ms(jetzt - geplant)));
        do
            geplant += intervall;
        while (geplant <= jetzt);
        return geplant - jetzt;
    }
    Clock::duration intervall;
    Clock::time_point geplant{};
    std::vector<double> spaetMs;
};

// memory

qint64 statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray k = QByteArray(key) + ':';
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(k))
            return l.mid(k.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Resets VmHWM to the current RSS, so the peak of the sync alone is seen.
bool hwmZuruecksetzen()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write("5") == 1;
}

// What the seed and the bare inserts wrote is written out before a
// measured phase starts, so that phase does not pay for the disk's writeback
// of the phase before (on this machine several GB are still dirty after the
// seed, and a commit's fsync then waits behind them).
// The disk alone, under a load like the sync's writes: 3 MB appended and
// flushed every 30 ms (about 90 MB/s), each fdatasync timed. A main-thread
// wait that sits on a run's commit can be no shorter than such a flush.
Verteilung messePlatte(const QString &pfad, int sekunden)
{
    std::vector<double> ms;
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    std::mt19937 zufall(7);
    QByteArray block(3 * 1024 * 1024, Qt::Uninitialized);
    for (char &c : block)
        c = static_cast<char>(zufall());
    const auto ende = Clock::now() + std::chrono::seconds(sekunden);
    while (Clock::now() < ende) {
        f.write(block);
        f.flush();
        const auto t = Clock::now();
        ::fdatasync(f.handle());
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    f.close();
    QFile::remove(pfad);
    return verteilung(ms);
}

void schreibeAusstehendes()
{
    ::sync();
}

// server seed

void seedeServer(const QString &pfad, int anzahl, const Generator &gen)
{
    {
        // The store creates the server tables; the company and its lists
        // go in through its own operations.
        cloud::CloudStore store(pfad);
        cloud::MandantInfo mi;
        mi.id = kMandant;
        mi.pin = kPin;
        mi.kennwort = kKennwort;
        mi.firma = QStringLiteral("Bench GmbH");
        mi.crypto1 = kCrypto1;
        mi.crypto2 = kCrypto2;
        mi.crypto3 = kCrypto3;
        store.addMandant(mi);
        int feldKey = 1;
        for (int l = 1; l <= kListen; ++l) {
            store.putDefinition(QStringLiteral("QXU_ListenDef"), kMandant,
                                {{"PLD_ID", l}, {"PLD_Bezeichnung", QStringLiteral("Liste %1").arg(l)}});
            for (int f = 1; f <= 6; ++f)
                store.putDefinition(
                    QStringLiteral("QXU_FelderDef"), kMandant,
                    {{"PFD_KEY", feldKey++},
                     {"PFD_PLD_ID", l},
                     {"PFD_Bezeichnung", QStringLiteral("Feld %1").arg(f)},
                     {"PFD_FeldName", f == 6 ? QStringLiteral("Memo1") : QStringLiteral("Text%1").arg(f)},
                     {"PFD_Reihenfolge", f},
                     {"PFD_FeldTyp", f == 6 ? 2 : 1}});
        }
    }
    // The rows, scrambled as the host holds them, each with its own MUTZahl.
    platform::sql::Connection con(pfad);
    con.open();
    const TVerschluesseln c(kCrypto1, kCrypto2, kCrypto3, false);
    con.startTransaction();
    {
        Roh st(con.handle(), einfuegeSql(true));
        for (int i = 0; i < anzahl; ++i) {
            const Zeile z = gen.zeile(i);
            binde(st, z, kMandant, 0, [&c](const QString &s) { return c.Verschluesseln(s); });
            st.zahl(44, i + 1);
            st.schritt();
        }
    }
    con.exec(QStringLiteral("UPDATE ServerZaehler SET Wert = %1 WHERE Name = 'MUTZahl'").arg(anzahl));
    con.commit();
}

// bare insert

QStringList schemaDerDatentabelle()
{
    QStringList ddl;
    auto q = TMeineFDQuery::getInstance();
    q->setSql(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = 'QXU_SyncTabelle' AND sql IS NOT NULL "
                             "AND type IN ('table', 'index') ORDER BY type DESC"));
    q->open();
    for (; !q->eof(); q->next())
        ddl << q->fields(0).asString();
    return ddl;
}

platform::sql::Connection *neueDatei(const QString &pfad, const QStringList &ddl)
{
    QFile::remove(pfad);
    auto *con = new platform::sql::Connection(pfad);
    con->open();
    for (const QString &s : ddl)
        con->exec(s);
    return con;
}

struct Blank {
    double sekundenEinfuegen = 0; // insert and commit only
    double sekundenErzeugen = 0;  // making the rows (not part of the rate)
};

Blank blankEinfuegen(const QString &pfad, const QStringList &ddl, int anzahl, const Generator &gen)
{
    std::unique_ptr<platform::sql::Connection> con(neueDatei(pfad, ddl));
    Blank b;
    constexpr int kBlock = 2000;
    std::vector<Zeile> block;
    Clock::duration einf{};
    Clock::duration erz{};
    auto t = Clock::now();
    con->startTransaction();
    einf += Clock::now() - t;
    {
        Roh st(con->handle(), einfuegeSql(false));
        for (int i = 0; i < anzahl;) {
            t = Clock::now();
            block.clear();
            for (int k = 0; k < kBlock && i < anzahl; ++k, ++i)
                block.push_back(gen.zeile(i));
            erz += Clock::now() - t;
            t = Clock::now();
            for (const Zeile &z : block) {
                binde(st, z, kMandant, 0, [](const QString &s) { return s; });
                st.schritt();
            }
            einf += Clock::now() - t;
        }
    }
    t = Clock::now();
    con->commit();
    einf += Clock::now() - t;
    b.sekundenEinfuegen = sekunden(einf);
    b.sekundenErzeugen = sekunden(erz);
    con.reset();
    QFile::remove(pfad);
    QFile::remove(pfad + QStringLiteral("-journal"));
    return b;
}

// the sync chain

struct Ereignis {
    Clock::time_point t;
    int lauf;
    char art;    // P page query, C count, R other remote, B begin, E commit, D first data row, L other local
    QString sql; // only for the traced run
};

struct LaufInfo {
    Clock::time_point start;
    Clock::time_point ende{};
    Clock::time_point restartBericht{};
    bool fertig = false;
    bool stop = false;
    bool restart = false;
    std::atomic<int> einfuegungen{0};
    // The run thread's writes to the local file and its journal, counted by
    // the VFS: a transaction or a statement outside one changed the file
    // when this grew while it ran. A DELETE that finds nothing, a COMMIT of
    // an empty slice cost no write transaction.
    std::atomic<long> schreibStand{0};
    // Written by the run's thread only, read after it ended.
    bool inTransaktion = false;
    enum { Keine, Transaktion, Anweisung } einheit = Keine; // waiting to learn whether it wrote
    long standBeiBeginn = 0;
    int commits = 0;        // COMMIT statements
    int schreibCommits = 0; // of them, commits that changed something
    int autocommits = 0;    // statements outside a transaction that changed something
    // The longest stretch between two of the run's own statements, and their
    // kinds ('I' for an insert after the first): where the run sat still.
    Clock::time_point letzteAnweisung{};
    char letzteArt = 0;
    double maxLueckeMs = 0;
    Clock::time_point maxLueckeAb{};
    char maxLueckeVon = 0, maxLueckeZu = 0;
    QString letzteSql, maxLueckeSql;
    void anweisung(char art, const QString &sql)
    {
        const auto jetzt = Clock::now();
        if (letzteArt != 0) {
            const double l = std::chrono::duration<double, std::milli>(jetzt - letzteAnweisung).count();
            if (l > maxLueckeMs) {
                maxLueckeMs = l;
                maxLueckeAb = letzteAnweisung;
                maxLueckeVon = letzteArt;
                maxLueckeZu = art;
                maxLueckeSql = letzteSql;
            }
        }
        letzteSql = sql;
        letzteAnweisung = jetzt;
        letzteArt = art;
    }

    // The unit before has ended (the next statement is being issued, or the
    // run is over): it counts if the file was written meanwhile.
    void einheitAbschliessen()
    {
        if (einheit != Keine && schreibStand.load(std::memory_order_relaxed) > standBeiBeginn)
            ++(einheit == Transaktion ? schreibCommits : autocommits);
        einheit = Keine;
    }
    void einheitBeginnen(decltype(einheit) art)
    {
        einheitAbschliessen();
        einheit = art;
        standBeiBeginn = schreibStand.load(std::memory_order_relaxed);
    }
};

struct Probe {
    std::vector<double> wartenMs;
    std::vector<double> spaetMs; // how late the probe's timer fired, per tick
    std::vector<Clock::time_point> beginn;
    int fehler = 0;
    int geoeffnet = 0; // probes that had to open the file again
};

struct KettenErgebnis {
    bool ok = false;
    qint64 anonSpitzeKb = 0; // largest RssAnon seen (sampled every 5 ms)
    double sekunden = 0;
    int laeufe = 0;
    int abgebrochen = 0;
    std::vector<Ereignis> ereignisse;
    std::vector<std::unique_ptr<LaufInfo>> infos;
    Clock::time_point t0;
    Probe probe;
    std::vector<double> pulsSpaetMs; // how late the idle timer fired, per tick
};

class Kette : public QObject {
public:
    Kette(const QString &basis, const QString &dateienPfad, int probeMs, int spur)
        : m_basis(basis), m_dateienPfad(dateienPfad), m_probeMs(probeMs), m_spur(spur),
          m_probeTakt(std::max(1, probeMs)), m_pulsTakt(probeMs > 0 ? probeMs : 20)
    {}

    KettenErgebnis &laufen(int zeitlimitSek)
    {
        e.t0 = Clock::now();
        starte(false, 0, 0);
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        if (m_probeMs > 0) {
            QObject::connect(&probe, &QTimer::timeout, this, [this] { pruefeAbfrage(); });
            m_probeTakt.start();
            probe.start(m_probeMs);
        }
        // A timer that does nothing but note how late it fires: the event
        // loop's own lateness, as an input event would meet it. Its ticks lie
        // on their own grid, half an interval after the probe's, and it is
        // armed anew at each tick for the next grid point: a repeating timer
        // would be moved by Qt onto the probe's ticks after the first late
        // one and then only repeat the probe's figures. With the probe on, a
        // probe query still running at a tick makes that tick late.
        const int pulsMs = m_probeMs > 0 ? m_probeMs : 20;
        QTimer puls;
        puls.setSingleShot(true);
        puls.setTimerType(Qt::PreciseTimer);
        QObject::connect(&puls, &QTimer::timeout, this, [this, &puls] {
            if (m_fertig)
                return;
            const auto bis = m_pulsTakt.tickImRaster();
            puls.start(std::chrono::round<std::chrono::milliseconds>(bis));
        });
        m_pulsTakt.start();
        m_pulsTakt.geplant -= m_pulsTakt.intervall / 2;
        puls.start(std::chrono::milliseconds(pulsMs / 2));
        QTimer warter;
        QObject::connect(&warter, &QTimer::timeout, this, [this] { schaueNachLaeufen(); });
        warter.start(5);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &m_schleife, [this] {
            zeile("!! time limit reached");
            m_schleife.quit();
        });
        limit.start(zeitlimitSek * 1000);
        m_schleife.exec();
        probe.stop();
        puls.stop();
        e.probe.spaetMs = m_probeTakt.spaetMs;
        e.pulsSpaetMs = m_pulsTakt.spaetMs;
        e.sekunden = sekunden(m_ende - e.t0);
        e.laeufe = static_cast<int>(m_laeufe.size());
        if (dm)
            dm->FThreadDatenAusCloud = nullptr;
        m_laeufe.clear(); // waits for each (all have ended)
        std::lock_guard g(m_evLock);
        e.ereignisse = m_ereignisse;
        return e;
    }

    KettenErgebnis e;

private:
    // As the main window starts a run (and its successor after SyncRestart).
    void starte(bool restart, int pos, int gesamt)
    {
        const int nr = static_cast<int>(m_laeufe.size());
        auto url = [this](const char *dienst, const char *version) {
            return m_basis + QStringLiteral("/sorvanto/%1/%2/").arg(QLatin1String(dienst), QLatin1String(version));
        };
        auto info = std::make_unique<LaufInfo>();
        LaufInfo *li = info.get();
        e.infos.push_back(std::move(info));
        auto lauf =
            TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(),
                                                 {.RemoteDBURLa = url("remotedb", "Version3a"),
                                                  .RemoteDBURLb = url("remotedb", "Version3b"),
                                                  .RemoteSparkleURLa = url("sparkle", "Version3a"),
                                                  .RemoteSparkleURLb = url("sparkle", "Version3b"),
                                                  .MandantPin = kPin,
                                                  .MandantKennwort = kKennwort,
                                                  .LPE_ID = 101,
                                                  .NotifyStatus =
                                                      [this, li](QObject *sender, TSyncStatus s, bool r, int p, int g) {
                                                          if (s == SyncRestart) {
                                                              li->restart = true;
                                                              li->restartBericht = Clock::now();
                                                              static_cast<TDatenAusCloudThread *>(sender)->Terminate();
                                                              starte(r, p, g);
                                                          } else if (s == SyncStatusStop) {
                                                              li->stop = true;
                                                              m_ende = Clock::now();
                                                              m_fertig = true;
                                                          }
                                                      },
                                                  .NotifyFortschritt = [](QObject *, const QString &) {},
                                                  .IstRestart = restart,
                                                  .RestartPos = pos,
                                                  .RestartGesamt = gesamt,
                                                  .ReportReceiver = this});
        lauf->SetDateienPfad(m_dateienPfad);
        TDatenAusCloudThread *selbst = lauf.get();
        lauf->SetStatementHook([this, nr, li, selbst](const QString &sql, bool remote) {
            char art;
            if (QThread::currentThread() != selbst) {
                art = 'p'; // a page fetched ahead on a helper thread
            } else {
                bench::zaehlVfsSchreibenDiesesThreads(&li->schreibStand);
                if (remote) {
                    if (!li->inTransaktion)
                        li->einheitAbschliessen();
                    art = sql.contains(QLatin1String("SF_TARN"))    ? 'P'
                          : sql.contains(QLatin1String("count(*)")) ? 'C'
                                                                    : 'R';
                } else if (sql.startsWith(QLatin1String("BEGIN"))) {
                    art = 'B';
                    if (li->inTransaktion)
                        li->einheit = LaufInfo::Keine; // the one before was rolled back
                    li->einheitBeginnen(LaufInfo::Transaktion);
                    li->inTransaktion = true;
                } else if (sql == QLatin1String("COMMIT")) {
                    art = 'E';
                    ++li->commits;
                    li->inTransaktion = false; // the unit ends with the run's next statement
                } else {
                    art = 'L';
                    if (!li->inTransaktion)
                        li->einheitBeginnen(LaufInfo::Anweisung);
                    if (sql.startsWith(QLatin1String(" INSERT OR REPLACE into QXU_SyncTabelle"))) {
                        // Only a run's first data row is an event: where its
                        // set-up ended (its pages may have been fetched by
                        // the fetcher the run before handed over).
                        if (li->einfuegungen.fetch_add(1, std::memory_order_relaxed) > 0) {
                            li->anweisung('I', sql);
                            return;
                        }
                        art = 'D';
                    }
                }
            }
            if (art != 'p')
                li->anweisung(art, sql);
            std::lock_guard g(m_evLock);
            m_ereignisse.push_back({Clock::now(), nr, art, nr + 1 == m_spur ? sql.simplified().left(90) : QString()});
        });
        li->start = Clock::now();
        if (dm)
            dm->FThreadDatenAusCloud = lauf.get();
        lauf->start();
        m_laeufe.push_back(std::move(lauf));
    }

    void schaueNachLaeufen()
    {
        // VmHWM also counts the pages of the stand-in's file that its SQLite
        // maps; the memory the process allocates is RssAnon.
        e.anonSpitzeKb = std::max(e.anonSpitzeKb, statusKb("RssAnon"));
        for (size_t i = 0; i < m_laeufe.size(); ++i) {
            LaufInfo *li = e.infos[i].get();
            if (li->fertig || !m_laeufe[i]->isFinished())
                continue;
            li->fertig = true;
            li->ende = Clock::now();
            if (!li->inTransaktion)
                li->einheitAbschliessen();
            // A run that ended without handing over or stopping (a busy file
            // past every retry, an error) would leave the window without a
            // sync; here the chain goes on from the stored position so the
            // measurement completes, and the break is reported.
            if (!li->stop && !li->restart && !m_fertig) {
                ++e.abgebrochen;
                zeile("!! run %zu ended without SyncRestart or SyncStatusStop", i + 1);
                if (e.abgebrochen > 5) {
                    m_schleife.quit();
                    return;
                }
                const bool r = dm->GrundlagenLeseBool(kMandant, QStringLiteral("threadIstRestart"), false);
                const int p = dm->GrundlagenLeseINT(kMandant, QStringLiteral("threadRestartPos"), 0);
                const int g = dm->GrundlagenLeseINT(kMandant, QStringLiteral("threadRestartGesamt"), 0);
                starte(r, p, g);
            }
        }
        if (m_fertig) {
            bool alle = true;
            for (auto &l : m_laeufe)
                alle = alle && l->isFinished();
            if (alle) {
                e.ok = true;
                m_schleife.quit();
            }
        }
    }

    // A main-thread query as the list form makes them: a new query on the
    // shared connection, opened, read, freed.
    void pruefeAbfrage()
    {
        if (m_fertig)
            return;
        m_probeTakt.tick();
        auto *con = TMeineFDConnection::getInstance();
        if (!con->connected())
            ++e.probe.geoeffnet;
        const auto t = Clock::now();
        e.probe.beginn.push_back(t);
        try {
            auto q = TMeineFDQuery::getInstance();
            q->setSql(QStringLiteral("SELECT OBJ_ID, Header FROM QXU_SyncTabelle WHERE MandantID = :m AND PLD_ID = :p "
                                     "AND OBJ_ID = :o"));
            q->setParam(QStringLiteral("m"), kMandant);
            q->setParam(QStringLiteral("p"), 1 + (m_probeNr % kListen));
            q->setParam(QStringLiteral("o"), 1 + (m_probeNr * 37) % 1000);
            q->open();
            ++m_probeNr;
        } catch (const std::exception &ex) {
            ++e.probe.fehler;
        }
        e.probe.wartenMs.push_back(ms(Clock::now() - t));
    }

    QString m_basis;
    QString m_dateienPfad;
    int m_probeMs;
    int m_spur; // the run whose statement texts are kept
    Takt m_probeTakt;
    Takt m_pulsTakt;
    int m_probeNr = 0;
    QEventLoop m_schleife;
    std::vector<std::unique_ptr<TDatenAusCloudThread>> m_laeufe;
    std::mutex m_evLock;
    std::vector<Ereignis> m_ereignisse;
    bool m_fertig = false;
    Clock::time_point m_ende{};
};

// Where the chain's wall-clock time went, from the run threads' statement
// timeline (events of helper threads that fetch ahead are not boundaries).
struct Aufteilung {
    double vorlauf = 0;    // run start to its first data page (connect, uploads, versions, definitions, count)
    double datei = 0;      // inside the run's transactions: the file is held (inserts, key writes, commits)
    double ausserhalb = 0; // between transactions: page fetch waits, unscrambling, conversion, reports
    double nachlauf = 0;   // after the run's last commit to its end (hand-over or end state)
    int seitenAnzahl = 0;
    int transaktionen = 0;
    double maxTransaktion = 0;
};

Aufteilung teileAuf(const KettenErgebnis &k)
{
    Aufteilung a;
    for (size_t nr = 0; nr < k.infos.size(); ++nr) {
        std::vector<Ereignis> ev;
        for (const Ereignis &x : k.ereignisse)
            if (x.lauf == static_cast<int>(nr)) {
                if (x.art == 'P' || x.art == 'p')
                    ++a.seitenAnzahl;
                if (x.art != 'p')
                    ev.push_back(x);
            }
        const LaufInfo &li = *k.infos[nr];
        // The first page query, on the run's thread or on its fetcher, or
        // the transaction of the first data row when the run took over the
        // fetcher of the run before with pages at hand.
        auto ersteP = std::find_if(ev.begin(), ev.end(), [](const Ereignis &x) { return x.art == 'P'; });
        for (const Ereignis &x : k.ereignisse)
            if (x.lauf == static_cast<int>(nr) && x.art == 'p') {
                ersteP = std::find_if(ev.begin(), ersteP, [&x](const Ereignis &y) { return y.t >= x.t; });
                break;
            }
        auto ersteD = std::find_if(ev.begin(), ersteP, [](const Ereignis &x) { return x.art == 'D'; });
        if (ersteD != ersteP) {
            auto b = ersteD;
            while (b != ev.begin() && b->art != 'B' && (b - 1)->art != 'E')
                --b;
            ersteP = b;
        }
        if (ersteP == ev.end()) {
            a.vorlauf += sekunden(li.ende - li.start);
            continue;
        }
        a.vorlauf += sekunden(ersteP->t - li.start);
        auto letzteE = ev.end();
        for (auto it = ev.begin(); it != ev.end(); ++it)
            if (it->art == 'E')
                letzteE = it;
        bool inTx = false;
        Clock::time_point txStart{};
        for (auto it = ersteP; it != ev.end(); ++it) {
            const auto naechst = it + 1;
            const Clock::time_point bis = naechst != ev.end() ? naechst->t : li.ende;
            const double d = sekunden(bis - it->t);
            if (it->art == 'B') {
                inTx = true;
                txStart = it->t;
            }
            if (inTx)
                a.datei += d;
            else if (letzteE != ev.end() && it >= letzteE)
                a.nachlauf += d;
            else
                a.ausserhalb += d;
            if (it->art == 'E' && inTx) {
                inTx = false;
                ++a.transaktionen;
                // the commit itself lies in the interval after it
                a.maxTransaktion = std::max(a.maxTransaktion, ms(bis - txStart));
            }
        }
    }
    return a;
}

// phase probes

struct Phasen {
    double serverSql = 0, serverJson = 0, serverDirekt = 0, rundreise = 0, clientDecode = 0;
    double entschluesseln = 0, schreibenSchicht = 0, schreibenRoh = 0;
    qint64 bytesJePage = 0;
    int seiten = 0, zeilen = 0;
};

// Takes some pages apart step by step: the server's SQL, its JSON, the whole
// round trip through the client, the client's JSON parse and cell decoding,
// the unscrambling, and the local insert through our SQL layer (as the run
// does it) against a prepared statement.
Phasen messePhasen(cloud::CloudServer &server, const QStringList &ddl, const QString &ordner, int anzahl, bool binaer)
{
    Phasen ph;
    const QString pageSql =
        QStringLiteral(" select *  from  dbo.SF_TARN_GibDatenSynctabelleOhneGeloeschte(:Top, :MandantID, :MutZahl)");
    platform::remotedb::Database db;
    db.setUserName(QString::fromLatin1(platform::config::kRemoteDbUser));
    db.setPassword(QString::fromLatin1(platform::config::kRemoteDbPassword));
    db.setServerUri(server.baseUrl() + QStringLiteral("/sorvanto/remotedb/Version3b/"));
    db.connect();
    const TVerschluesseln cipher(kCrypto1, kCrypto2, kCrypto3, false);
    std::unique_ptr<platform::sql::Connection> schicht(neueDatei(ordner + "/phase_schicht.sqlite", ddl));
    std::unique_ptr<platform::sql::Connection> roh(neueDatei(ordner + "/phase_roh.sqlite", ddl));
    const QStringList &spalten = datenSpalten();
    QString einfuegen;
    {
        QStringList p;
        for (const QString &c : spalten)
            p << ":" + c;
        einfuegen = QStringLiteral(" INSERT OR REPLACE into QXU_SyncTabelle ( %1 )VALUES( %2)")
                        .arg(spalten.join(", "), p.join(", "));
    }
    const int seiten = std::max(1, std::min(5, anzahl / 2000));
    for (int s = 0; s < seiten; ++s) {
        const qint64 mut = static_cast<qint64>(s) * (anzahl / seiten);
        const QVariantMap params{{"Top", 2000}, {"MandantID", kMandant}, {"MutZahl", mut}};
        auto t = Clock::now();
        const cloud::StatementResult res = server.store().execute(pageSql, params, true);
        ph.serverSql += sekunden(Clock::now() - t);
        t = Clock::now();
        const QByteArray ueberVarianten = QByteArray::fromStdString(cloud::ergebnisJson(res.columns, res.rows, 0));
        ph.serverJson += sekunden(Clock::now() - t);
        // What the stand-in answers this client with: the binary answer
        // (JSON with --json) written straight from SQLite.
        t = Clock::now();
        const std::optional<std::string> direkt = server.store().selectJson(pageSql, params, binaer);
        ph.serverDirekt += sekunden(Clock::now() - t);
        QByteArray body = direkt ? QByteArray::fromStdString(*direkt) : ueberVarianten;
        // As the HTTP client hands it over: grown by appending, with room
        // to spare at its end.
        body.reserve(body.size() + body.size() / 2);
        ph.bytesJePage += body.size();

        platform::remotedb::Query rq(&db);
        rq.setSql(pageSql);
        for (auto it = params.begin(); it != params.end(); ++it)
            rq.setParam(it.key(), it.value());
        t = Clock::now();
        rq.open();
        ph.rundreise += sekunden(Clock::now() - t);

        // The client reads the body straight into rows (parse and decode in one).
        t = Clock::now();
        platform::remotedb::wire::Result gelesen;
        platform::remotedb::wire::readResult(body, gelesen);
        std::vector<std::vector<QVariant>> zellen = std::move(gelesen.rows);
        ph.clientDecode += sekunden(Clock::now() - t);

        // Unscrambling the 24 text columns (positions 4..25, 39, 40).
        t = Clock::now();
        std::vector<std::vector<QVariant>> klar = zellen;
        for (auto &z : klar)
            for (int i = 4; i < 41; ++i)
                if ((i < 26 || i >= 39) && !platform::Field(QString(), z[i]).isNull())
                    z[i] = cipher.Entschluesseln(z[i].toString());
        ph.entschluesseln += sekunden(Clock::now() - t);

        // The run's write path: the values converted beforehand (on its helper
        // threads), then bound by slot on our query, one execute per row.
        const int idxSub = static_cast<int>(res.columns.indexOf(QStringLiteral("SUB_ID")));
        std::vector<std::array<QVariant, 43>> werte(klar.size());
        for (size_t k = 0; k < klar.size(); ++k) {
            const auto &z = klar[k];
            auto &w = werte[k];
            for (size_t i = 0; i < 4; ++i)
                w[i] = platform::Field(QString(), z[i]).asInteger();
            for (size_t i = 4; i < 26; ++i)
                w[i] = z[i];
            for (size_t i = 26; i < 36; ++i)
                w[i] = z[i].isNull() ? QVariant() : QVariant(z[i].toDouble());
            for (size_t i = 36; i < 39; ++i)
                w[i] = z[i]; // date texts are bound as they came
            for (size_t i = 39; i < 41; ++i)
                w[i] = z[i];
            w[41] = platform::Field(QString(), z[41]).asBoolean();
            w[42] = idxSub >= 0 ? platform::Field(QString(), z[static_cast<size_t>(idxSub)]).asInteger() : 0;
        }
        t = Clock::now();
        schicht->startTransaction();
        {
            platform::sql::Query q(schicht.get());
            q.setSql(einfuegen);
            std::array<int, 43> slot;
            for (int i = 0; i < 43; ++i)
                slot[static_cast<size_t>(i)] = q.paramSlot(spalten[i]);
            for (const auto &w : werte) {
                for (size_t i = 0; i < 43; ++i)
                    q.setParamAt(slot[i], w[i]);
                q.execSql();
            }
        }
        schicht->commit();
        ph.schreibenSchicht += sekunden(Clock::now() - t);

        // The same rows through one prepared statement.
        t = Clock::now();
        roh->startTransaction();
        {
            Roh st(roh->handle(), einfuegeSql(false));
            for (const auto &z : klar) {
                int p = 1;
                for (int i = 0; i < 4; ++i)
                    st.zahl(p++, z[i].toLongLong());
                for (int i = 4; i < 26; ++i)
                    st.text(p++, z[i].isNull() ? QString() : z[i].toString());
                for (int i = 26; i < 36; ++i)
                    st.dbl(p++, z[i].toDouble(), z[i].isNull());
                for (int i = 36; i < 39; ++i)
                    st.text(p++, z[i].isNull() ? QString() : z[i].toString());
                for (int i = 39; i < 41; ++i)
                    st.text(p++, z[i].isNull() ? QString() : z[i].toString());
                st.zahl(p++, z[41].toBool() ? 1 : 0);
                st.zahl(p++, idxSub >= 0 ? z[idxSub].toLongLong() : 0);
                st.schritt();
            }
        }
        roh->commit();
        ph.schreibenRoh += sekunden(Clock::now() - t);
        ph.zeilen += static_cast<int>(res.rows.size());
        ++ph.seiten;
    }
    return ph;
}

// disk

qint64 ordnerGroesse(const QString &ordner)
{
    qint64 summe = 0;
    QDirIterator it(ordner, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        summe += it.fileInfo().size();
    }
    return summe;
}

// checks

int pruefeStichproben(const Generator &gen, int anzahl)
{
    int fehler = 0;
    for (int i : {0, 1, anzahl / 3, anzahl / 2, anzahl - 1}) {
        const Zeile z = gen.zeile(i);
        auto q = TMeineFDQuery::getInstance();
        q->setSql(QStringLiteral("SELECT Header, Text1, Text7, Text20, Memo1, Memo2 FROM QXU_SyncTabelle "
                                 "WHERE MandantID = :m AND PLD_ID = :p AND OBJ_ID = :o"));
        q->setParam("m", kMandant);
        q->setParam("p", z.pld);
        q->setParam("o", z.obj);
        q->open();
        const int idx[] = {1, 2, 8, 21, 22, 23};
        if (q->eof()) {
            ++fehler;
            continue;
        }
        for (int k = 0; k < 6; ++k) {
            const platform::Field f = q->fields(k);
            const QString &soll = z.texte[idx[k]];
            if (soll.isNull() != f.isNull() || (!soll.isNull() && soll != f.asString()))
                ++fehler;
        }
    }
    return fehler;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int anzahl = 100000;
    int probeMs = 20;
    bool phasen = true;
    bool komprimieren = true;
    bool binaer = true; // the stand-in answers rows in the binary form
    int spur = 0;       // run whose statements are listed with their times
    QString behalten;
    int platteSek = 0; // seconds of the disk-alone measurement after the sync
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == "--rows" && i + 1 < args.size())
            anzahl = args[++i].toInt();
        else if (a == "--probe-ms" && i + 1 < args.size())
            probeMs = args[++i].toInt();
        else if (a == "--no-probe")
            probeMs = 0;
        else if (a == "--no-phases")
            phasen = false;
        else if (a == "--no-compress")
            komprimieren = false;
        else if (a == "--json")
            binaer = false;
        else if (a == "--trace" && i + 1 < args.size())
            spur = args[++i].toInt();
        else if (a == "--keep" && i + 1 < args.size())
            behalten = args[++i];
        else if (a == "--disk" && i + 1 < args.size())
            platteSek = args[++i].toInt();
        else if (a == "--turn-ms" && i + 1 < args.size())
            syncPauses().fileTurnMs = args[++i].toInt();
        else {
            std::fprintf(stderr,
                         "usage: %s [--rows N] [--probe-ms MS] [--no-probe] [--no-phases] [--no-compress] [--json] "
                         "[--keep DIR] [--trace RUN] [--disk SEC] [--turn-ms MS]\n",
                         argv[0]);
            return 2;
        }
    }
    anzahl = std::max(anzahl, kListen);
    // Before the first connection: every file SQLite opens from here goes
    // through the counting VFS.
    const bool vfsDa = bench::zaehlVfsEinrichten();
    if (!vfsDa)
        zeile("!! the counting VFS could not be registered: no fsync figures");

    QTemporaryDir tmp;
    const QString ordner = behalten.isEmpty() ? tmp.path() : behalten;
    QDir().mkpath(ordner);
    zeile("== first-sync benchmark: %d rows in %d lists, work folder %s", anzahl, kListen, qPrintable(ordner));

    const Generator gen(kListen);

    // Server.
    const QString serverPfad = ordner + "/cloud.sqlite";
    QFile::remove(serverPfad);
    auto t = Clock::now();
    seedeServer(serverPfad, anzahl, gen);
    zeile("seed: %d scrambled rows on the server in %.1f s (%.0f MB file)", anzahl, sekunden(Clock::now() - t),
          QFileInfo(serverPfad).size() / 1e6);
    cloud::CloudServer server(serverPfad);
    if (!server.start()) {
        zeile("!! the cloud stand-in did not start");
        return 1;
    }
    server.setCompression(komprimieren);
    server.setBinaryAnswers(binaer);

    // A fresh local database, logged in to the company.
    StoreFixture store(ordner + "/home");
    store.start();
    store.exec("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, INTVALUE) VALUES ('Mandant_ID', :m)", {{"m", kMandant}});
    store.exec("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, TXTVALUE) VALUES ('DeviceGuid', "
               "'{6F9619FF-8B86-D011-B42D-00C04FC964FF}')");
    for (auto [k, v] : {std::pair{"Crypto1", kCrypto1}, std::pair{"Crypto2", kCrypto2}, std::pair{"Crypto3", kCrypto3}})
        store.exec("INSERT OR REPLACE INTO QXU_Grundlagen (MandantID, KEYVALUE, INTVALUE) VALUES (:m, :k, :v)",
                   {{"m", kMandant}, {"k", QString::fromLatin1(k)}, {"v", v}});
    const QStringList ddl = schemaDerDatentabelle();

    // Bare insert: the same rows, the same table, one transaction; three
    // times on a fresh file each, as a single slow fsync on the shared
    // machine can halve one of them. The median is the machine's rate.
    constexpr int kBlankLaeufe = 3;
    std::vector<double> blankSek;
    for (int b = 0; b < kBlankLaeufe; ++b) {
        schreibeAusstehendes();
        const Blank blank = blankEinfuegen(ordner + "/blank.sqlite", ddl, anzahl, gen);
        blankSek.push_back(blank.sekundenEinfuegen);
        zeile("bare insert %d: %.2f s for %d rows = %.0f rows/s (making the rows took %.2f s more, not counted)", b + 1,
              blank.sekundenEinfuegen, anzahl, anzahl / blank.sekundenEinfuegen, blank.sekundenErzeugen);
    }
    std::vector<double> blankSortiert = blankSek;
    std::sort(blankSortiert.begin(), blankSortiert.end());
    const double blankMedian = blankSortiert[blankSortiert.size() / 2];
    const double blankRate = anzahl / blankMedian;
    zeile("bare insert median: %.2f s = %.0f rows/s (runs %.0f / %.0f / %.0f rows/s)", blankMedian, blankRate,
          anzahl / blankSek[0], anzahl / blankSek[1], anzahl / blankSek[2]);

    schreibeAusstehendes();
    // Let the shared connection close so the run finds the file free.
    QElapsedTimer w;
    w.start();
    while (TMeineFDConnection::getInstance()->connected() && w.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    const qint64 rssVor = statusKb("VmRSS");
    const qint64 hwmVor = statusKb("VmHWM");
    const bool hwmReset = hwmZuruecksetzen();
    // The counts belong to the sync alone.
    bench::zaehlVfsBeobachte(store.dbPath());
    bench::zaehlVfsZuruecksetzen();

    // The sync chain.
    Kette kette(server.baseUrl(), store.folder() + "/TARN_Files/Mandant_4242", probeMs, spur);
    KettenErgebnis &k = kette.laufen(3600);
    const qint64 hwmSync = statusKb("VmHWM");
    const qint64 bytesRoh = server.answerBytesRaw();
    const qint64 bytesGesendet = server.answerBytesSent();
    const bench::VfsZahlen vfs = bench::zaehlVfsStand();
    const int lokal =
        store.value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m", {{"m", kMandant}}).toInt();
    int eingefuegt = 0, commits = 0, schreibCommits = 0, autocommits = 0;
    for (auto &li : k.infos) {
        eingefuegt += li->einfuegungen.load();
        commits += li->commits;
        schreibCommits += li->schreibCommits;
        autocommits += li->autocommits;
    }
    const int schreibTx = schreibCommits + autocommits;
    const double rate = anzahl / k.sekunden;

    std::printf("\n");
    zeile("sync: %s in %.2f s over %d runs (%d broken), %d rows local, %d inserts",
          k.ok ? "completed" : "NOT COMPLETED", k.sekunden, k.laeufe, k.abgebrochen, lokal, eingefuegt);
    const int stich = pruefeStichproben(gen, anzahl);
    zeile("sample check: %s", stich == 0 ? "rows match the plain source" : "MISMATCH");
    const qint64 lokalBytes = QFileInfo(store.dbPath()).size();
    zeile("work folder: %.0f MB (server file %.0f MB, local file %.0f MB)", ordnerGroesse(ordner) / 1e6,
          QFileInfo(serverPfad).size() / 1e6, lokalBytes / 1e6);

    // What the sync cost the disk. A write transaction is a commit that
    // changed something (or a write outside a transaction); the fsyncs are
    // counted under SQLite, on the local file and its journal, from the
    // first run's start to the last run's end.
    std::printf("\n");
    zeile("== writes of the sync");
    zeile("  write transactions %d (%d of %d COMMITs changed something, %d writes outside a transaction)", schreibTx,
          schreibCommits, commits, autocommits);
    if (vfsDa) {
        zeile("  fsyncs             %ld on the local file, %ld on its journal (%ld on other files: the stand-in's)",
              vfs.syncDatei, vfs.syncJournal, vfs.syncAndere);
        zeile(
            "  their time        %.2f s in all, the longest %.1f ms, %ld of them 100 ms or more (the disk: a wait on a",
            vfs.syncSummeUs / 1e6, vfs.syncMaxUs / 1e3, vfs.syncUeber100);
        zeile("                    run's commit is no shorter than its fsyncs)");
        zeile("  opens of the file  %ld (%ld on the main thread; %d probes found the shared connection closed)",
              vfs.oeffnenDatei, vfs.oeffnenHaupt, k.probe.geoeffnet);
    }

    // Main-thread waits and lateness.
    const Verteilung warten = verteilung(k.probe.wartenMs);
    const Verteilung spaet = verteilung(k.probe.spaetMs);
    const Verteilung puls = verteilung(k.pulsSpaetMs);

    // The longest waits and what the runs did meanwhile.
    if (probeMs > 0 && warten.anzahl > 0) {
        std::vector<size_t> idx(k.probe.wartenMs.size());
        for (size_t i = 0; i < idx.size(); ++i)
            idx[i] = i;
        std::sort(idx.begin(), idx.end(),
                  [&k](size_t x, size_t y) { return k.probe.wartenMs[x] > k.probe.wartenMs[y]; });
        std::printf("\n");
        zeile("== longest main-thread waits (run statements issued meanwhile: B begin, E commit, D first data row, L "
              "local, P/p page, R remote)");
        for (size_t j = 0; j < std::min<size_t>(5, idx.size()); ++j) {
            const auto von = k.probe.beginn[idx[j]];
            const auto bis = von + std::chrono::microseconds(static_cast<qint64>(k.probe.wartenMs[idx[j]] * 1000));
            QString arten;
            for (const Ereignis &x : k.ereignisse)
                if (x.t >= von && x.t <= bis)
                    arten += QString::number(x.lauf + 1) + QLatin1Char(x.art) + u' ';
            zeile("  %.1f ms at +%.2f s: %s", k.probe.wartenMs[idx[j]], sekunden(von - k.t0),
                  qPrintable(arten.left(200)));
        }
    }

    // Where a run sat still between two of its own statements.
    {
        std::vector<const LaufInfo *> still;
        for (const auto &li : k.infos)
            still.push_back(li.get());
        std::sort(still.begin(), still.end(),
                  [](const LaufInfo *x, const LaufInfo *y) { return x->maxLueckeMs > y->maxLueckeMs; });
        std::printf("\n");
        zeile("== longest stretches between two statements of one run (I insert, others as above)");
        for (size_t j = 0; j < std::min<size_t>(5, still.size()); ++j) {
            const LaufInfo *li = still[j];
            const auto nr = std::find_if(k.infos.begin(), k.infos.end(), [li](const auto &p) { return p.get() == li; })
                            - k.infos.begin();
            zeile("  %.1f ms at +%.2f s in run %ld: %c then %c, after %s", li->maxLueckeMs,
                  sekunden(li->maxLueckeAb - k.t0), static_cast<long>(nr + 1), li->maxLueckeVon, li->maxLueckeZu,
                  qPrintable(li->maxLueckeSql.simplified().left(110)));
        }
    }

    // Breakdown.
    if (spur > 0 && spur <= static_cast<int>(k.infos.size())) {
        // One run's statements in order, with the time since the one before.
        std::printf("\n");
        zeile("== statements of run %d (ms since the previous one)", spur);
        Clock::time_point vorher = k.infos[static_cast<size_t>(spur - 1)]->start;
        for (const Ereignis &x : k.ereignisse)
            if (x.lauf == spur - 1) {
                zeile("  %c %7.1f  %s", x.art, ms(x.t - vorher), qPrintable(x.sql));
                vorher = x.t;
            }
    }

    const Aufteilung a = teileAuf(k);
    std::printf("\n");
    zeile("== timeline of the chain (wall clock, summed over %d runs)", k.laeufe);
    zeile("  run set-up to first page or row (connect, uploads, versions, definitions) %7.2f s", a.vorlauf);
    zeile("  file held by the run (%d transactions: inserts, key writes, commit)     %7.2f s   longest %.0f ms",
          a.transaktionen, a.datei, a.maxTransaktion);
    zeile("  run thread outside the file (%d page fetches or waits for them,        %7.2f s", a.seitenAnzahl,
          a.ausserhalb);
    zeile("    unscrambling, conversion, reports, file hand-backs)");
    zeile("  after each run's last commit (hand-over report, end state, clean-ups)    %7.2f s", a.nachlauf);
    zeile("  sum %.2f s of %.2f s end to end (runs overlap briefly at a hand-over)",
          a.vorlauf + a.datei + a.ausserhalb + a.nachlauf, k.sekunden);
    for (size_t i = 0; i < k.infos.size(); ++i) {
        const LaufInfo &li = *k.infos[i];
        zeile("  run %zu: start +%.2f s, %s +%.2f s, %d rows", i + 1, sekunden(li.start - k.t0),
              li.stop      ? "stop"
              : li.restart ? "restart report"
                           : "ended",
              sekunden((li.restart ? li.restartBericht : li.ende) - k.t0), li.einfuegungen.load());
    }

    if (phasen && k.ok) {
        const Phasen ph = messePhasen(server, ddl, ordner, anzahl, binaer);
        const double f = double(anzahl) / std::max(1, ph.zeilen); // scale to all rows
        const double transfer = ph.rundreise - ph.serverDirekt - ph.clientDecode;
        std::printf("\n");
        zeile("== one page taken apart (%d pages of %d rows, %.1f MB answer each; seconds scaled to %d rows)",
              ph.seiten, ph.zeilen / std::max(1, ph.seiten), ph.bytesJePage / 1e6 / std::max(1, ph.seiten), anzahl);
        zeile("  server SQL + answer, as it sends %7.2f s  (written straight from SQLite)", ph.serverDirekt * f);
        zeile("    for comparison: SQL to QVariants %5.2f s + JSON from them %.2f s", ph.serverSql * f,
              ph.serverJson * f);
        zeile("  HTTP transfer + copies (rest)    %7.2f s", transfer * f);
        zeile("  client read into rows (QVariant) %7.2f s", ph.clientDecode * f);
        zeile("   = page round trip as measured   %7.2f s", ph.rundreise * f);
        zeile("  unscrambling (24 text columns)   %7.2f s", ph.entschluesseln * f);
        zeile("  local writes, our SQL layer      %7.2f s  (kept statement, bound by slot, per row)",
              ph.schreibenSchicht * f);
        zeile("  local writes, prepared statement %7.2f s", ph.schreibenRoh * f);
    }

    std::printf("\n");
    zeile("== result");
    zeile("  end to end      %9.0f rows/s  (%d rows in %.2f s)", rate, anzahl, k.sekunden);
    zeile("  bare insert     %9.0f rows/s  (median of %d: %.2f s; runs %.0f / %.0f / %.0f rows/s)", blankRate,
          kBlankLaeufe, blankMedian, anzahl / blankSek[0], anzahl / blankSek[1], anzahl / blankSek[2]);
    zeile("  ratio           %9.3f        (target >= 0.333)", rate / blankRate);
    zeile("  answer bytes    %9.1f MB sent for %.1f MB of answers (%s)", bytesGesendet / 1e6, bytesRoh / 1e6,
          !binaer        ? (komprimieren ? "JSON only, gzipped" : "JSON only, compression off")
          : komprimieren ? "binary rows uncompressed, JSON gzipped when accepted"
                         : "compression off");
    zeile("  peak memory     %9.1f MB VmHWM during the sync%s (process before: RSS %.1f MB, HWM %.1f MB)",
          hwmSync / 1024.0, hwmReset ? "" : " (HWM not reset: whole process)", rssVor / 1024.0, hwmVor / 1024.0);
    zeile("  peak anonymous  %9.1f MB RssAnon during the sync (sampled every 5 ms; VmHWM includes mapped file pages)",
          k.anonSpitzeKb / 1024.0);
    if (probeMs > 0) {
        zeile("  main-thread wait max %.1f ms, p50 %.1f ms, p99 %.1f ms, %ld of %zu probes >= 100 ms, %d failed "
              "(target max < 100 ms)",
              warten.max, warten.p50, warten.p99, warten.ueber100, warten.anzahl, k.probe.fehler);
        zeile("  probe timer late max %.1f ms, p50 %.1f ms, p99 %.1f ms, %ld of %zu ticks >= 100 ms "
              "(every %d ms; fired against its schedule)",
              spaet.max, spaet.p50, spaet.p99, spaet.ueber100, spaet.anzahl, probeMs);
    } else {
        zeile("  main-thread probe off");
    }
    zeile("  idle timer late  max %.1f ms, p50 %.1f ms, p99 %.1f ms, %ld of %zu ticks >= 100 ms "
          "(runs no query; %s)",
          puls.max, puls.p50, puls.p99, puls.ueber100, puls.anzahl,
          probeMs > 0 ? "ticks between the probe's, late too when a probe query still runs" : "the event loop alone");
    zeile("  write transactions %7d         (%d COMMITs)", schreibTx, commits);
    if (vfsDa)
        zeile("  fsyncs          %9ld        (%ld local file + %ld journal; %ld opens of the file, %ld on the main "
              "thread)",
              vfs.syncDatei + vfs.syncJournal, vfs.syncDatei, vfs.syncJournal, vfs.oeffnenDatei, vfs.oeffnenHaupt);
    const qint64 ordnerBytes = ordnerGroesse(ordner);
    zeile("  work folder     %9.0f MB at the end", ordnerBytes / 1e6);
    Verteilung platte;
    if (platteSek > 0) {
        schreibeAusstehendes();
        platte = messePlatte(ordner + "/platte.bin", platteSek);
        zeile("  disk alone      %zu fdatasyncs of 3 MB every 30 ms: max %.1f ms, p50 %.1f ms, p99 %.1f ms, %ld >= 100 "
              "ms",
              platte.anzahl, platte.max, platte.p50, platte.p99, platte.ueber100);
    }
    zeile("RESULT rows=%d seconds=%.2f rate=%.0f bare_rate=%.0f ratio=%.3f vmhwm_mb=%.1f anon_mb=%.1f wait_max_ms=%.1f "
          "wait_p99_ms=%.1f runs=%d broken=%d ok=%d bare_rate1=%.0f bare_rate2=%.0f bare_rate3=%.0f bare_median_s=%.2f "
          "wait_p50_ms=%.1f wait_ge100=%ld late_max_ms=%.1f late_p50_ms=%.1f late_p99_ms=%.1f late_ge100=%ld "
          "loop_late_max_ms=%.1f loop_late_p50_ms=%.1f loop_late_p99_ms=%.1f loop_late_ge100=%ld commits=%d "
          "write_tx=%d fsync_db=%ld fsync_journal=%ld fsync_other=%ld opens=%ld opens_main=%ld work_mb=%.0f "
          "disk_max_ms=%.1f disk_p99_ms=%.1f "
          "disk_ge100=%ld fsync_s=%.2f fsync_max_ms=%.1f fsync_ge100=%ld",
          anzahl, k.sekunden, rate, blankRate, rate / blankRate, hwmSync / 1024.0, k.anonSpitzeKb / 1024.0, warten.max,
          warten.p99, k.laeufe, k.abgebrochen, (k.ok && lokal == anzahl && stich == 0) ? 1 : 0, anzahl / blankSek[0],
          anzahl / blankSek[1], anzahl / blankSek[2], blankMedian, warten.p50, warten.ueber100, spaet.max, spaet.p50,
          spaet.p99, spaet.ueber100, puls.max, puls.p50, puls.p99, puls.ueber100, commits, schreibTx,
          vfsDa ? vfs.syncDatei : -1L, vfsDa ? vfs.syncJournal : -1L, vfsDa ? vfs.syncAndere : -1L,
          vfsDa ? vfs.oeffnenDatei : -1L, vfsDa ? vfs.oeffnenHaupt : -1L, ordnerBytes / 1e6, platte.max, platte.p99,
          platte.anzahl ? platte.ueber100 : -1L, vfs.syncSummeUs / 1e6, vfs.syncMaxUs / 1e3, vfs.syncUeber100);
    server.stop();
    return (k.ok && lokal == anzahl && stich == 0) ? 0 : 1;
}
