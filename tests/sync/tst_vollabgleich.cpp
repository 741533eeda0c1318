// A due full resynchronisation flags every row of the company before it
// downloads them again. It does so in slices: the window's statements get
// their turn meanwhile instead of waiting out the busy timeout behind one
// long UPDATE, and a process killed at any point of the flagging (or after
// it) is taken up by the next one, which ends with exactly the server's rows.

#include "cloud/CloudServer.h"
#include "store/DM_Sqlite1.h"
#include "support/CloudFixture.h"
#include "support/KindToeten.h"
#include "support/MassenMandant.h"
#include "support/StoreFixture.h"
#include "support/Zeitgrenze.h"
#include "sync/SyncPauses.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>

namespace {

constexpr int MM = 9;

// Writes n rows of the company into the local table, OBJ_ID from objAb on,
// Text1 "alt" (the server's rows carry other texts), Memo1 memoZeichen long.
void lokaleZeilen(StoreFixture &store, int mandant, int objAb, int n, int memoZeichen)
{
    store.exec(QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, Sortierung, Header, "
                              "Text1, Memo1, FlagGeloescht, SUB_ID) "
                              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < :n) "
                              "SELECT :m, 1, :ab + i, 0, 'alt', 'alt', 'alt', hex(zeroblob(:halb)), 0, 0 FROM n"),
               {{"m", mandant}, {"ab", objAb}, {"n", n}, {"halb", memoZeichen / 2}});
}

void vollabgleichFaellig(StoreFixture &store, int mandant)
{
    store.exec(QStringLiteral("INSERT OR REPLACE INTO QXU_Grundlagen (MandantID, KEYVALUE, TXTVALUE) "
                              "VALUES (:m, 'LastFullSyncDate', :d)"),
               {{"m", mandant}, {"d", TDatenAusCloudThread::DatumAlsText(QDateTime::currentDateTime().addDays(-91))}});
}

} // namespace

class tst_vollabgleich : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { syncPauses().reset(); }

    // While the run flags a company whose rows take far longer to flag than
    // the window's busy timeout, the window reads every few milliseconds:
    // none of its statements fails, each waits at most for one turn of the
    // run (well within the timeout), and they run while the flagging goes
    // on. Every row of the company ends flagged, none of the other company.
    void fensterKommtBeimMarkierenDran()
    {
        StoreFixture store;
        store.startFromTemplate();
        MassenMandantInStore(store, MM);
        constexpr int kZeilen = 80000;
        lokaleZeilen(store, MM, 1, kZeilen, 500);
        lokaleZeilen(store, MM + 1, 1, 50, 10);
        vollabgleichFaellig(store, MM);
        auto *verbindung = TMeineFDConnection::getInstance();
        verbindung->close();

        // Nothing answers: after the flagging the run waits for its host.
        UmgebungsVariable cloud("SORVANTO_CLOUD", CloudFixture::deadBaseUrl().toUtf8());
        syncPauses().hostRetryMs = 50;
        std::atomic<int> markierAnweisungen{0};
        TSyncStart start;
        start.RemoteDBURLa = start.RemoteDBURLb = CloudFixture::deadBaseUrl();
        start.RemoteSparkleURLa = start.RemoteSparkleURLb = CloudFixture::deadBaseUrl();
        start.ReportReceiver = this;
        auto lauf = TDatenAusCloudThread::CreateWithSync(verbindung->clone(), std::move(start));
        // A small page cache, so that the changed pages reach the file (and
        // lock out readers) long before the commit, as on a large company.
        lauf->Fcon_sqlite->setCacheKiB(1024);
        lauf->SetStatementHook([&](const QString &sql, bool remote) {
            if (!remote && sql.contains(QLatin1String("SET FlagGeloescht = 1")))
                ++markierAnweisungen;
        });
        dm->FThreadDatenAusCloud = lauf.get();

        // The run's turn on the file, and a busy timeout of the window well
        // above it but shorter than the flagging of these rows in one statement.
        syncPauses().fileTurnMs = 10;
        constexpr int kWarteMs = 300;
        verbindung->setBusyTimeoutMs(kWarteMs);
        int abfragen = 0, waehrendDesMarkierens = 0, fehler = 0;
        qint64 laengste = 0;
        QString ersterFehler;
        bool fertig = false;
        QTimer takt;
        takt.setInterval(5);
        connect(&takt, &QTimer::timeout, this, [&] {
            const bool laeuft = markierAnweisungen.load() > 0;
            QElapsedTimer t;
            t.start();
            try {
                auto q = dm->GetQueryInstance();
                q->setSql(QStringLiteral("SELECT TXTVALUE FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = "
                                         "'threadVollabgleichMarkierenAb'"));
                q->setParam(QStringLiteral("m"), MM);
                q->open();
                fertig = laeuft && !q->eof() && q->fields(0).asString().isEmpty();
            } catch (const std::exception &e) {
                if (++fehler == 1)
                    ersterFehler = QString::fromUtf8(e.what());
                return;
            }
            laengste = std::max(laengste, t.elapsed());
            ++abfragen;
            if (laeuft && !fertig)
                ++waehrendDesMarkierens;
        });
        takt.start();
        lauf->start();
        QTRY_VERIFY_WITH_TIMEOUT(fertig || fehler > 0, 30000);
        takt.stop();
        lauf->Terminate();
        QVERIFY(lauf->wait(10000));
        dm->FThreadDatenAusCloud = nullptr;
        verbindung->setBusyTimeoutMs(platform::sql::Connection::kDefaultBusyTimeoutMs);

        qInfo() << "statements of the window" << abfragen << "during the flagging" << waehrendDesMarkierens << "longest"
                << laengste << "ms; flagging statements" << markierAnweisungen.load();
        QVERIFY2(fehler == 0, qPrintable(QStringLiteral("%1 failed, first: %2").arg(fehler).arg(ersterFehler)));
        QVERIFY(laengste < zeitGrenzeMs(kWarteMs));
        QVERIFY(waehrendDesMarkierens >= 3);
        QCOMPARE(
            store.value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m AND FlagGeloescht = 1", {{"m", MM}})
                .toInt(),
            kZeilen);
        QCOMPARE(
            store
                .value("SELECT count(*) FROM QXU_SyncTabelle WHERE FlagGeloescht <> 0 AND MandantID <> :m", {{"m", MM}})
                .toInt(),
            0);
    }

    void killNeunBeimVollabgleich_data()
    {
        QTest::addColumn<QString>("wo");
        QTest::addColumn<int>("halt");  // the flagging statement the child waits at
        QTest::addColumn<int>("pause"); // ms before each flagging statement
        QTest::newRow("in der ersten Scheibe") << QStringLiteral("MARKIERT") << 1 << 0;
        QTest::newRow("nach einer Scheibe") << QStringLiteral("MARKIERT") << 12 << 40;
        QTest::newRow("im Download danach") << QStringLiteral("ZEILEN") << 0 << 0;
    }

    // A process killed with SIGKILL inside the flagging (in its first slice,
    // or after a slice was committed) or in the download after it; the next
    // process goes on and ends with exactly the server's rows: every row
    // the server has, with the server's values, and none of the local rows
    // the server no longer has.
    void killNeunBeimVollabgleich()
    {
        QFETCH(QString, wo);
        QFETCH(int, halt);
        QFETCH(int, pause);
        constexpr int kServer = 6000;
        QTemporaryDir cloudDir, ordner;
        cloud::CloudServer wolke(cloudDir.filePath("cloud.sqlite"));
        QVERIFY(wolke.start());
        MassenMandantInCloud(wolke, MM, kServer);
        {
            StoreFixture store(ordner.path());
            store.start();
            MassenMandantInStore(store, MM);
            // What an earlier sync left: stale copies of the server's rows
            // and rows the server has dropped since.
            lokaleZeilen(store, MM, 1, 4000, 10);
            lokaleZeilen(store, MM, 100001, 3000, 10);
            vollabgleichFaellig(store, MM);
        }

        const QString kind = QCoreApplication::applicationDirPath() + QStringLiteral("/sync_kind");
        const QStringList args{ordner.path(), wolke.baseUrl(), QString::number(MM), QString::number(5000 + MM)};
        QProcess erster;
        erster.start(kind, args + QStringList{QString::number(halt), QString::number(pause)});
        QVERIFY2(erster.waitForStarted(10000), qPrintable(erster.errorString()));
        const bool getoetet = toeteBeiZeile(erster, [&](const QByteArray &zeile) {
            const QList<QByteArray> teile = zeile.split(' ');
            return teile.size() == 2 && teile[0] == wo.toLatin1()
                   && (wo == QLatin1String("ZEILEN") ? teile[1].toInt() >= 1000 : teile[1].toInt() == halt);
        });
        QVERIFY2(getoetet, "the child was not caught where it should be");
        QVERIFY(erster.waitForFinished(10000));
        QCOMPARE(erster.exitStatus(), QProcess::CrashExit);

        {
            // The kill left the flags and the key that says how far they got in step.
            StoreFixture store(ordner.path());
            store.start();
            const QString ab = store
                                   .value("SELECT TXTVALUE FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = "
                                          "'threadVollabgleichMarkierenAb'",
                                          {{"m", MM}})
                                   .toString();
            if (wo == QLatin1String("MARKIERT")) {
                QVERIFY(!ab.isEmpty());
                const int unmarkiert = store
                                           .value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m AND "
                                                  "FlagGeloescht = 0 AND rowid >= :ab",
                                                  {{"m", MM}, {"ab", ab.toLongLong()}})
                                           .toInt();
                const int markiert = store
                                         .value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m AND "
                                                "FlagGeloescht <> 0 AND rowid < :ab",
                                                {{"m", MM}, {"ab", ab.toLongLong()}})
                                         .toInt();
                const int alle =
                    store.value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m", {{"m", MM}}).toInt();
                QCOMPARE(unmarkiert + markiert, alle);
                if (pause > 0)
                    QVERIFY2(markiert > 0 && unmarkiert > 0, "no slice was committed before the kill");
            } else {
                QVERIFY(ab.isEmpty());
            }
        }

        QProcess zweiter;
        zweiter.start(kind, args);
        QVERIFY(zweiter.waitForFinished(90000));
        QCOMPARE(zweiter.exitCode(), 0);
        QVERIFY(zweiter.readAllStandardOutput().contains("FERTIG"));

        StoreFixture store(ordner.path());
        store.start();
        QCOMPARE(store.value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m", {{"m", MM}}).toInt(),
                 kServer);
        QCOMPARE(store
                     .value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m AND OBJ_ID BETWEEN 1 AND :n "
                            "AND Text1 = 'Datensatz ' || substr('000000' || OBJ_ID, -6) AND FlagGeloescht = 0",
                            {{"m", MM}, {"n", kServer}})
                     .toInt(),
                 kServer);
        QCOMPARE(store
                     .value("SELECT count(*) FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = "
                            "'threadVollabgleichMarkierenAb' AND TXTVALUE <> ''",
                            {{"m", MM}})
                     .toInt(),
                 0);
    }
};

QTEST_GUILESS_MAIN(tst_vollabgleich)
#include "tst_vollabgleich.moc"
