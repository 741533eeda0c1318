// The records list while a sync run writes a large company: a company with
// N records on the cloud stand-in (in-process on loopback). Two rounds, each
// run once with the records list open and once without any list, both
// through the whole restart chain as the main window runs it (the list
// drawn again at the run's reports as the window does):
//
//   full resynchronisation: the device holds the same N records and its
//       90-day full resynchronisation is due; the list is opened as soon as
//       the run flags the company's rows.
//   first sync: the device holds the list's definitions and no record; the
//       list is opened once the run has written half the records.
//
// Prints when the list first showed a record (not its loading notice), how
// long the flagging and the whole run took with and without the list, and
// the window's longest pause while the list was open; the last line,
// RESULT ..., holds the numbers for scripts. Saves a picture of the window
// with --shot.
//
//   sorvanto_bench_vollabgleich_anzeige [--rows N] [--shot FILE.png] [--no-first-sync] [--no-full]
//
// Not a test: it asserts nothing about timing, it prints. Run it on a real
// display (or Xvfb) with QT_QPA_PLATFORM=xcb, or offscreen.

#include "cloud/CloudServer.h"
#include "records/ListenModell.h"
#include "records/SorvantoListe.h"
#include "store/DM_Sqlite1.h"
#include "store/dm1.h"
#include "support/LaufStart.h"
#include "support/MassenMandant.h"
#include "support/RecordsFixture.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int M = RecordsFixture::M1;

// Paint events of the list views while the records list is shown.
class Malzeuge : public QObject {
public:
    std::function<void()> beimMalen;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && beimMalen)
            beimMalen();
        return false;
    }
};

// Whether the model shows a record (not the loading notice, not a header).
bool zeigtDatensatz(const TListenModell *m)
{
    for (int i = 0; i < m->Count(); ++i)
        if (!m->Eintrag(i).IstHeader && m->Eintrag(i).Tag > 0)
            return true;
    return false;
}

struct Ergebnis {
    qint64 markierBeginn = -1, markierEnde = -1, geoeffnet = -1, ersterDatensatz = -1, ende = -1;
    qint64 pauseMs = 0; // the window's longest pause while the list was open (without a list: over the run)
    std::vector<std::pair<qint64, qint64>> langePausen;
    int laeufe = 0;
    int datensaetze = 0; // records shown at the end
    bool ok = false;
};

// One chain of runs, as the main window starts them: each next run after
// SyncRestart from the reported position; the list drawn again at
// SyncStatusListen and SyncStatusStop.
class Kette : public QObject {
public:
    Kette(const QString &basis, QString dateien) : m_basis(basis), m_dateien(std::move(dateien)) {}

    TSorvantoListe *liste = nullptr;     // drawn again at the reports, when set
    std::function<void()> nachSchreiben; // main thread, after each report
    std::atomic<qint64> markierBeginn{-1}, markierEnde{-1};
    std::atomic<int> zeilen{0}; // data rows written
    qint64 ende = -1;
    bool fertig = false;
    QElapsedTimer uhr;

    void starten()
    {
        uhr.start();
        starte(false, 0, 0);
    }
    bool alleBeendet() const
    {
        for (const auto &l : m_laeufe)
            if (!l->isFinished())
                return false;
        return true;
    }
    int laeufe() const { return static_cast<int>(m_laeufe.size()); }
    void beenden()
    {
        for (auto &l : m_laeufe) {
            l->Terminate();
            l->wait();
        }
        dm->FThreadDatenAusCloud = nullptr;
    }

private:
    void starte(bool restart, int pos, int gesamt)
    {
        TSyncStart s = LaufStartBei(m_basis, 5000 + M, QStringLiteral("x"));
        s.NotifyStatus = [this](QObject *sender, TSyncStatus st, bool r, int p, int g) {
            if (st == SyncRestart) {
                static_cast<TDatenAusCloudThread *>(sender)->Terminate();
                starte(r, p, g);
            } else if (st == SyncStatusStop) {
                ende = uhr.elapsed();
                fertig = true;
                if (liste)
                    liste->StarteDatenanzeige(-1, false);
            } else if (st == SyncStatusListen && liste) {
                liste->StarteDatenanzeige(-1, false);
            }
        };
        s.NotifyFortschritt = [](QObject *, const QString &) {};
        s.IstRestart = restart;
        s.RestartPos = pos;
        s.RestartGesamt = gesamt;
        s.ReportReceiver = this;
        auto lauf = TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(), std::move(s));
        lauf->SetDateienPfad(m_dateien);
        auto letzteScheibe = std::make_shared<std::atomic<bool>>(false);
        lauf->SetStatementHook([this, letzteScheibe](const QString &sql, bool remote) {
            if (remote)
                return;
            qint64 nie = -1;
            if (sql.contains(QLatin1String("SET FlagGeloescht = 1"))) {
                markierBeginn.compare_exchange_strong(nie, uhr.elapsed());
                if (!sql.contains(QLatin1String(":bis")))
                    *letzteScheibe = true;
            } else if (*letzteScheibe && sql == QLatin1String("COMMIT")) {
                markierEnde.compare_exchange_strong(nie, uhr.elapsed());
            } else if (sql.startsWith(QLatin1String(" INSERT OR REPLACE into QXU_SyncTabelle"))) {
                zeilen.fetch_add(1, std::memory_order_relaxed);
            }
        });
        dm->FThreadDatenAusCloud = lauf.get();
        lauf->start();
        m_laeufe.push_back(std::move(lauf));
    }

    QString m_basis, m_dateien;
    std::vector<std::unique_ptr<TDatenAusCloudThread>> m_laeufe;
};

// The window's longest pause: a timer every 2 ms notes how late it comes.
class Pausenmesser : public QObject {
public:
    qint64 laengste = 0;
    std::vector<std::pair<qint64, qint64>> lange; // pauses of 100 ms or more: when they ended, how long
    const QElapsedTimer *bezug = nullptr;
    void start()
    {
        m_uhr.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 p = m_uhr.restart() - 2;
            laengste = std::max(laengste, p);
            if (p >= 100 && bezug)
                lange.emplace_back(bezug->elapsed(), p);
        });
        m_timer.start(2);
    }
    void stop() { m_timer.stop(); }

private:
    QElapsedTimer m_uhr;
    QTimer m_timer;
};

class Bank {
public:
    Bank(cloud::CloudServer &wolke, RecordsFixture &fx) : m_wolke(wolke), m_fx(fx) {}

    // The device's file as a round starts from it.
    void vorlageSichern(const QString &ziel)
    {
        TMeineFDConnection::getInstance()->close();
        QFile::remove(ziel);
        QFile::copy(m_fx.store().dbPath(), ziel);
    }
    void vorlageHolen(const QString &quelle)
    {
        TMeineFDConnection::getInstance()->close();
        QFile::remove(m_fx.store().dbPath());
        QFile::copy(quelle, m_fx.store().dbPath());
    }

    // One run of the chain; with mitListe the records list is opened when
    // oeffnenWenn says so (checked on the main thread every millisecond).
    Ergebnis lauf(bool mitListe, const std::function<bool(const Kette &)> &oeffnenWenn, const QString &bild = {})
    {
        Ergebnis e;
        TSorvantoListe *f = m_fx.neueListe(true, QSize(1000, 720));
        if (!QTest::qWaitForWindowExposed(m_fx.host()))
            return e;
        f->StarteDatenanzeige(-1, false); // the list of lists
        QApplication::processEvents();
        Malzeuge zeuge;
        for (auto *v : f->ContainerLayout->findChildren<QAbstractItemView *>())
            v->viewport()->installEventFilter(&zeuge);

        Kette kette(m_wolke.baseUrl(), m_fx.store().folder() + QStringLiteral("/TARN_Files"));
        Pausenmesser pausen;
        pausen.bezug = &kette.uhr;
        TMeineFDConnection::getInstance()->close();
        kette.starten();
        // Without the list from the run's start, as a base; with it from its opening.
        if (!mitListe)
            pausen.start();
        bool offen = false;
        while (!(kette.fertig && kette.alleBeendet()) && kette.uhr.elapsed() < 900'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (mitListe && !offen && oeffnenWenn(kette)) {
                offen = true;
                pausen.start();
                kette.liste = f;
                zeuge.beimMalen = [&] {
                    if (e.ersterDatensatz < 0 && f->ListenID == 1 && zeigtDatensatz(f->ModellRechts()))
                        e.ersterDatensatz = kette.uhr.elapsed();
                };
                e.geoeffnet = kette.uhr.elapsed();
                f->StarteDatenanzeige(-1, false);
                const TListenModell *m = f->ModellRechts();
                for (int i = 0; i < m->Count(); ++i)
                    if (m->Eintrag(i).Text1 == QLatin1String("Objekte")) {
                        f->ListView_RechtsItemClick(i);
                        break;
                    }
                if (!bild.isEmpty())
                    QTimer::singleShot(1000, f, [host = m_fx.host(), bild] { host->grab().save(bild); });
            }
        }
        pausen.stop();
        e.ok = kette.fertig && kette.alleBeendet();
        e.ende = kette.ende;
        e.markierBeginn = kette.markierBeginn.load();
        e.markierEnde = kette.markierEnde.load();
        e.laeufe = kette.laeufe();
        e.pauseMs = pausen.laengste;
        e.langePausen = pausen.lange;
        // What the list shows once the run's last redraw is done.
        QElapsedTimer warte;
        warte.start();
        while (offen && f->ListeWirdGeladen() && warte.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        for (int i = 0; i < f->ModellRechts()->Count(); ++i)
            e.datensaetze += f->ModellRechts()->Eintrag(i).Tag > 0 ? 1 : 0;
        kette.beenden();
        m_fx.listeFreigeben();
        return e;
    }

private:
    cloud::CloudServer &m_wolke;
    RecordsFixture &m_fx;
};

void zeigen(const char *was, const Ergebnis &e)
{
    auto n = [](qint64 v) { return static_cast<long long>(v); };
    std::printf("%s: %d runs, %s; flagging %lld..%lld ms, run done at %lld ms, longest pause of the window %lld ms",
                was, e.laeufe, e.ok ? "ok" : "NOT DONE", n(e.markierBeginn), n(e.markierEnde), n(e.ende), n(e.pauseMs));
    if (e.geoeffnet >= 0)
        std::printf("; list opened at %lld ms, first record shown at %lld ms (%lld ms after opening), %d records "
                    "shown at the end",
                    n(e.geoeffnet), n(e.ersterDatensatz),
                    n(e.ersterDatensatz < 0 ? -1 : e.ersterDatensatz - e.geoeffnet), e.datensaetze);
    std::printf("\n");
    for (const auto &[wann, wie] : e.langePausen)
        std::printf("  pause of %lld ms ending at %lld ms\n", n(wie), n(wann));
    std::fflush(stdout);
}

qint64 ab(qint64 t, qint64 von)
{
    return t < 0 || von < 0 ? -1 : t - von;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int zeilen = 300000;
    QString bild;
    bool ersterAbgleich = true, vollabgleich = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--rows" && i + 1 < argc)
            zeilen = QByteArray(argv[++i]).toInt();
        else if (a == "--shot" && i + 1 < argc)
            bild = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--no-first-sync")
            ersterAbgleich = false;
        else if (a == "--no-full")
            vollabgleich = false;
    }

    QElapsedTimer aufbau;
    aufbau.start();
    QTemporaryDir cloudDir;
    cloud::CloudServer wolke(cloudDir.filePath(QStringLiteral("cloud.sqlite")));
    if (!wolke.start())
        return 2;
    MassenMandantInCloud(wolke, M, zeilen);
    wolke.store().putDefinition(QStringLiteral("QXU_ListenDef"), M,
                                {{"PLD_ID", 1}, {"PLD_Bezeichnung", QStringLiteral("Objekte")}});
    wolke.store().putDefinition(QStringLiteral("QXU_FelderDef"), M,
                                {{"PFD_KEY", 1},
                                 {"PFD_PLD_ID", 1},
                                 {"PFD_Bezeichnung", QStringLiteral("Name")},
                                 {"PFD_FeldName", QStringLiteral("Text1")},
                                 {"PFD_Reihenfolge", 1},
                                 {"PFD_FeldTyp", 1}});
    wolke.store().putDefinition(QStringLiteral("QXU_FelderDef"), M,
                                {{"PFD_KEY", 2},
                                 {"PFD_PLD_ID", 1},
                                 {"PFD_Bezeichnung", QStringLiteral("Ort")},
                                 {"PFD_FeldName", QStringLiteral("Text2")},
                                 {"PFD_Reihenfolge", 2},
                                 {"PFD_FeldTyp", 1}});

    // The device with the list's definitions and no record (first sync),
    // then with the same records as the stand-in, as an earlier sync left
    // them, the full resynchronisation due (no date of the last one).
    RecordsFixture fx;
    fx.liste(M, 1, QStringLiteral("Objekte"));
    fx.feld(M, 1, 1, QStringLiteral("Name"), QStringLiteral("Text1"), 1, 1);
    fx.feld(M, 2, 1, QStringLiteral("Ort"), QStringLiteral("Text2"), 2, 1);
    MassenMandantInStore(fx.store(), M);
    Bank bank(wolke, fx);
    QTemporaryDir vorlagen;
    const QString leer = vorlagen.filePath(QStringLiteral("leer.sqlite"));
    const QString voll = vorlagen.filePath(QStringLiteral("voll.sqlite"));
    bank.vorlageSichern(leer);
    fx.store().exec(
        QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, Sortierung, Header, Text1, "
                       "Text2, Text3, Zahl1, Memo1, FlagGeloescht, SUB_ID) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :z) "
                       "SELECT :m, 1, i, 0, 'Datensatz ' || substr('000000' || i, -6), "
                       "'Datensatz ' || substr('000000' || i, -6), 'Datensatz ' || substr('000000' || i, -6), "
                       "'Ort ' || (i % 97), 'Nummer ' || i, i, 'Bemerkung zu Datensatz ' || i, 0, 0 FROM n"),
        {{"m", M}, {"z", zeilen}});
    bank.vorlageSichern(voll);
    std::printf("set-up: %d records on the device and on the stand-in, %lld ms\n", zeilen,
                static_cast<long long>(aufbau.elapsed()));
    std::fflush(stdout);

    // With the list first: a cache warmed by the run before helps the one after.
    Ergebnis vollMit, vollOhne, erstMit, erstOhne;
    if (vollabgleich) {
        bank.vorlageHolen(voll);
        vollMit = bank.lauf(
            true, [](const Kette &k) { return k.markierBeginn.load() >= 0; }, bild);
        zeigen("full resynchronisation, list open", vollMit);
        bank.vorlageHolen(voll);
        vollOhne = bank.lauf(false, {});
        zeigen("full resynchronisation, no list", vollOhne);
    }
    if (ersterAbgleich) {
        bank.vorlageHolen(leer);
        erstMit = bank.lauf(true, [zeilen](const Kette &k) { return k.zeilen.load() >= zeilen / 2; });
        zeigen("first sync, list open", erstMit);
        bank.vorlageHolen(leer);
        erstOhne = bank.lauf(false, {});
        zeigen("first sync, no list", erstOhne);
    }

    const bool ok = (!vollabgleich || (vollMit.ok && vollOhne.ok && vollMit.ersterDatensatz >= 0))
                    && (!ersterAbgleich || (erstMit.ok && erstOhne.ok && erstMit.ersterDatensatz >= 0));
    auto n = [](qint64 v) { return static_cast<long long>(v); };
    std::printf("RESULT rows=%d first_records_ms=%lld flag_ms=%lld run_ms=%lld flag_nolist_ms=%lld run_nolist_ms=%lld "
                "stall_ms=%lld stall_nolist_ms=%lld first_sync_first_records_ms=%lld first_sync_run_ms=%lld "
                "first_sync_run_nolist_ms=%lld first_sync_stall_ms=%lld first_sync_stall_nolist_ms=%lld ok=%d\n",
                zeilen, n(ab(vollMit.ersterDatensatz, vollMit.geoeffnet)),
                n(ab(vollMit.markierEnde, vollMit.markierBeginn)), n(vollMit.ende),
                n(ab(vollOhne.markierEnde, vollOhne.markierBeginn)), n(vollOhne.ende), n(vollMit.pauseMs),
                n(vollOhne.pauseMs), n(ab(erstMit.ersterDatensatz, erstMit.geoeffnet)), n(erstMit.ende),
                n(erstOhne.ende), n(erstMit.pauseMs), n(erstOhne.pauseMs), ok ? 1 : 0);
    return ok ? 0 : 1;
}
