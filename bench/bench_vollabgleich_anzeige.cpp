// The records list while a full resynchronisation starts: a company with N
// records on the device (and the same N on the cloud stand-in, in-process
// on loopback) whose 90-day full resynchronisation is due. A sync run is
// started and, as soon as it flags the company's rows, the user opens the
// records list. Prints when the run started flagging, when the list was
// opened, when it was first painted with records, and how long the window's
// statements waited; saves a picture of the window with --shot.
//
//   sorvanto_bench_vollabgleich_anzeige [--rows N] [--shot FILE.png]
//
// Not a test: it asserts nothing about timing, it prints. Run it on a real
// display (or Xvfb) with QT_QPA_PLATFORM=xcb, or offscreen.

#include "cloud/CloudServer.h"
#include "records/ListenModell.h"
#include "records/SorvantoListe.h"
#include "store/DM_Sqlite1.h"
#include "support/LaufStart.h"
#include "support/MassenMandant.h"
#include "support/RecordsFixture.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>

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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int zeilen = 300000;
    QString bild;
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--rows")
            zeilen = QByteArray(argv[++i]).toInt();
        else if (a == "--shot")
            bild = QString::fromLocal8Bit(argv[++i]);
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

    // The device as an earlier sync left it: the same records, the full
    // resynchronisation due (no date of the last one).
    RecordsFixture fx;
    fx.liste(M, 1, QStringLiteral("Objekte"));
    fx.feld(M, 1, 1, QStringLiteral("Name"), QStringLiteral("Text1"), 1, 1);
    fx.feld(M, 2, 1, QStringLiteral("Ort"), QStringLiteral("Text2"), 2, 1);
    fx.store().exec(
        QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, Sortierung, Header, Text1, "
                       "Text2, Text3, Zahl1, Memo1, FlagGeloescht, SUB_ID) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :z) "
                       "SELECT :m, 1, i, 0, 'Datensatz ' || substr('000000' || i, -6), "
                       "'Datensatz ' || substr('000000' || i, -6), 'Datensatz ' || substr('000000' || i, -6), "
                       "'Ort ' || (i % 97), 'Nummer ' || i, i, 'Bemerkung zu Datensatz ' || i, 0, 0 FROM n"),
        {{"m", M}, {"z", zeilen}});
    MassenMandantInStore(fx.store(), M);
    std::printf("set-up: %d records on the device and on the stand-in, %lld ms\n", zeilen,
                static_cast<long long>(aufbau.elapsed()));

    TSorvantoListe *f = fx.neueListe(true, QSize(1000, 720));
    if (!QTest::qWaitForWindowExposed(fx.host()))
        return 3;
    f->StarteDatenanzeige(-1, false); // the list of lists
    QApplication::processEvents();

    QElapsedTimer uhr;
    std::atomic<qint64> markierBeginn{-1};
    qint64 geoeffnet = -1, gemalt = -1;
    Malzeuge zeuge;
    for (auto *v : f->ContainerLayout->findChildren<QAbstractItemView *>())
        v->viewport()->installEventFilter(&zeuge);

    TSyncStart start = LaufStartBei(wolke.baseUrl(), 5000 + M, QStringLiteral("x"));
    start.ReportReceiver = &app;
    auto lauf = TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(), std::move(start));
    lauf->SetDateienPfad(fx.store().folder() + QStringLiteral("/TARN_Files"));
    std::atomic<qint64> markierEnde{-1};
    std::atomic<bool> letzteScheibe{false};
    lauf->SetStatementHook([&](const QString &sql, bool remote) {
        qint64 nie = -1;
        if (!remote && sql.contains(QLatin1String("SET FlagGeloescht = 1"))) {
            markierBeginn.compare_exchange_strong(nie, uhr.elapsed());
            if (!sql.contains(QLatin1String(":bis")))
                letzteScheibe = true;
        } else if (letzteScheibe && sql == QLatin1String("COMMIT")) {
            markierEnde.compare_exchange_strong(nie, uhr.elapsed());
        }
    });
    dm->FThreadDatenAusCloud = lauf.get();
    TMeineFDConnection::getInstance()->close();
    uhr.start();
    lauf->start();

    // The user opens the records list once the run is flagging.
    while (markierBeginn.load() < 0 && uhr.elapsed() < 30000 && !lauf->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    zeuge.beimMalen = [&] {
        if (gemalt < 0 && geoeffnet >= 0 && f->ListenID == 1 && f->ModellRechts()->Count() > 0)
            gemalt = uhr.elapsed();
    };
    geoeffnet = uhr.elapsed();
    const TListenModell *m = f->ModellRechts();
    for (int i = 0; i < m->Count(); ++i)
        if (m->Eintrag(i).Text1 == QLatin1String("Objekte")) {
            f->ListView_RechtsItemClick(i);
            break;
        }
    const qint64 gefuellt = uhr.elapsed();
    while (gemalt < 0 && uhr.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::printf("run started at 0 ms, flagging from %lld ms; list opened at %lld ms, filled at %lld ms, "
                "first painted with %d records at %lld ms (%lld ms after the start of the flagging)\n",
                static_cast<long long>(markierBeginn.load()), static_cast<long long>(geoeffnet),
                static_cast<long long>(gefuellt), f->ModellRechts()->Count(), static_cast<long long>(gemalt),
                static_cast<long long>(gemalt - markierBeginn.load()));
    if (!bild.isEmpty()) {
        QTest::qWait(100);
        fx.host()->grab().save(bild);
        std::printf("picture: %s\n", qPrintable(bild));
    }
    // How the flagging went on beside the (idle) window.
    while (uhr.elapsed() < 120000 && !lauf->isFinished() && markierEnde.load() < 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("flagging done at %lld ms\n", static_cast<long long>(markierEnde.load()));
    lauf->Terminate();
    lauf->wait();
    dm->FThreadDatenAusCloud = nullptr;
    return gemalt >= 0 ? 0 : 1;
}
