// The shared connection's busy timeout: a statement of the window waits for
// another connection that holds the file for a moment and then succeeds; a
// holder that does not let go within the timeout makes it fail as busy,
// writing nothing.

#include "store/DM_Sqlite1.h"
#include "support/StoreFixture.h"
#include "support/Zeitgrenze.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QtTest>

#include <thread>

class tst_dateiwarten : public QObject {
    Q_OBJECT

private:
    // Another connection takes the write lock and keeps it for haltenMs.
    static std::thread halte(const QString &pfad, int haltenMs, QSemaphore &gehalten)
    {
        return std::thread([pfad, haltenMs, &gehalten] {
            platform::sql::Connection c(pfad);
            c.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            gehalten.release();
            std::this_thread::sleep_for(std::chrono::milliseconds(haltenMs));
            c.commit();
            c.close();
        });
    }

    static void schreibe(int wert)
    {
        auto q = dm->GetQueryInstance();
        q->setSql(QStringLiteral("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, INTVALUE) VALUES ('Probe', :v)"));
        q->setParam(QStringLiteral("v"), wert);
        q->execSql();
    }

private slots:
    void wartetAufDieDatei_data()
    {
        QTest::addColumn<int>("haltenMs");
        QTest::addColumn<bool>("gelingt");
        QTest::newRow("kurz gehalten") << 400 << true;
        QTest::newRow("laenger als die Wartezeit") << 2500 << false;
    }
    void wartetAufDieDatei()
    {
        QFETCH(int, haltenMs);
        QFETCH(bool, gelingt);
        StoreFixture store;
        store.start();
        schreibe(1);
        TMeineFDConnection::getInstance()->close();
        TMeineFDConnection::getInstance()->setBusyTimeoutMs(1000);

        QSemaphore gehalten;
        std::thread halter = halte(store.dbPath(), haltenMs, gehalten);
        gehalten.acquire();
        QElapsedTimer t;
        t.start();
        bool ok = true;
        try {
            schreibe(2);
        } catch (const platform::sql::SqlError &e) {
            ok = false;
            QVERIFY(e.isBusy());
        }
        const qint64 gewartet = t.elapsed();
        halter.join();
        QCOMPARE(ok, gelingt);
        if (gelingt) {
            QVERIFY(gewartet >= haltenMs - 100);
        } else {
            QVERIFY(gewartet >= 900 && gewartet < zeitGrenzeMs(haltenMs));
        }
        QCOMPARE(store.value("SELECT INTVALUE FROM INTERNAL WHERE KEYVALUE = 'Probe'").toInt(), gelingt ? 2 : 1);
        TMeineFDConnection::getInstance()->setBusyTimeoutMs(platform::sql::Connection::kDefaultBusyTimeoutMs);
    }

    // A write transaction of the window whose COMMIT finds another
    // connection still reading (in exclusive locking mode a reader keeps its
    // lock until it closes): the COMMIT is run again, with the transaction
    // kept, until the reader has let go; nothing is lost or written twice.
    void commitWartetAufLeser()
    {
        StoreFixture store;
        store.start();
        schreibe(1);
        auto *verbindung = TMeineFDConnection::getInstance();
        verbindung->close();

        QSemaphore liest;
        std::thread leser([pfad = store.dbPath(), &liest] {
            platform::sql::Connection c(pfad);
            c.exec(QStringLiteral("BEGIN; SELECT count(*) FROM INTERNAL;"));
            liest.release();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            c.commit();
            c.close();
        });
        liest.acquire();
        bool ok = true;
        QString fehler;
        try {
            auto halter = dm->GetQueryInstance();
            platform::sql::Transaction tr(*halter);
            schreibe(2);
            tr.commit();
        } catch (const std::exception &e) {
            ok = false;
            fehler = QString::fromUtf8(e.what());
        }
        leser.join();
        QVERIFY2(ok, qPrintable(fehler));
        QCOMPARE(store.value("SELECT INTVALUE FROM INTERNAL WHERE KEYVALUE = 'Probe'").toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_dateiwarten)
#include "tst_dateiwarten.moc"
