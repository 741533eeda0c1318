// A run that still holds its read lock on the file and begins a write
// transaction while the window is inside one of its own: the run's BEGIN
// must not wait with the lock kept (the window's COMMIT waits for exactly
// that lock), so it lets go and leaves the file to the window, whose COMMIT
// goes through at once instead of after the run's whole busy timeout.

#include "store/DM_Sqlite1.h"
#include "support/StoreFixture.h"
#include "support/Zeitgrenze.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>

class tst_laufbegin : public QObject {
    Q_OBJECT

private slots:
    void beginGibtDieDateiFrei()
    {
        StoreFixture store;
        store.startFromTemplate();
        store.exec(QStringLiteral("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, INTVALUE) VALUES ('Probe', 1)"));
        auto *verbindung = TMeineFDConnection::getInstance();
        verbindung->close();

        auto lauf = TDatenAusCloudThread::CreateWithSync(verbindung->clone(), TSyncStart{});
        QSemaphore beginnt;
        lauf->SetStatementHook([&](const QString &sql, bool) {
            if (sql.startsWith(QLatin1String("BEGIN")))
                beginnt.release();
        });
        dm->FThreadDatenAusCloud = lauf.get();

        // The window inside its write transaction.
        auto halter = dm->GetQueryInstance();
        std::optional<platform::sql::Transaction> tr;
        tr.emplace(*halter);
        store.exec(QStringLiteral("UPDATE INTERNAL SET INTVALUE = 2 WHERE KEYVALUE = 'Probe'"));

        // The run reads (and keeps its lock, its query alive), then begins.
        std::atomic<bool> gelesen{false};
        QString laufFehler;
        std::thread laufFaden([&] {
            try {
                auto q = lauf->GibQuery();
                q->setSql(QStringLiteral("SELECT count(*) FROM INTERNAL"));
                q->open();
                gelesen = true;
                platform::sql::TransactionHolder t(lauf->GibQuery(), lauf->transactionOptions());
                auto w = lauf->GibQuery();
                w->setSql(QStringLiteral("UPDATE INTERNAL SET INTVALUE = INTVALUE + 10 WHERE KEYVALUE = 'Probe'"));
                w->execSql();
                t.commit();
            } catch (const std::exception &e) {
                laufFehler = QString::fromUtf8(e.what());
            }
        });
        beginnt.acquire();
        QVERIFY(gelesen);
        QElapsedTimer t;
        t.start();
        QString fehler;
        try {
            tr->commit();
        } catch (const std::exception &e) {
            fehler = QString::fromUtf8(e.what());
        }
        const qint64 gewartet = t.elapsed();
        tr.reset();
        halter.reset();
        laufFaden.join();
        dm->FThreadDatenAusCloud = nullptr;

        qInfo() << "the window's COMMIT waited" << gewartet << "ms";
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        QVERIFY2(laufFehler.isEmpty(), qPrintable(laufFehler));
        // Far below the run's busy timeout (8 s), which it would otherwise wait out.
        QVERIFY(gewartet < zeitGrenzeMs(platform::sql::Connection::kDefaultBusyTimeoutMs / 4));
        // Both wrote, the window first.
        QCOMPARE(store.value("SELECT INTVALUE FROM INTERNAL WHERE KEYVALUE = 'Probe'").toInt(), 12);
    }
};

QTEST_GUILESS_MAIN(tst_laufbegin)
#include "tst_laufbegin.moc"
