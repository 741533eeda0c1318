// The data download against write errors and server-side deletions: a
// write error that is not the row's own ends the page and the run without
// letting the watermark pass the row; a row refused for its own values is
// skipped; a record deleted on the server while a full resynchronisation
// runs is deleted on the device when the chain ends; a record whose text has
// no UTF-8 form on the host holds up neither its page nor the run.

#include "cloud/CloudServer.h"
#include "store/DM_Sqlite1.h"
#include "support/LaufStart.h"
#include "support/MassenMandant.h"
#include "support/StoreFixture.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

constexpr int MM = 8;
constexpr int kZeilen = 6000;

bool istDatenzeile(const QString &sql, bool remote)
{
    return !remote && sql.startsWith(QLatin1String(" INSERT OR REPLACE into QXU_SyncTabelle"));
}

} // namespace

class tst_datenfehler : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_cloudDir;
    std::unique_ptr<cloud::CloudServer> m_cloud;
    std::unique_ptr<StoreFixture> m_store;

    // One run on this thread; answers whether it completed.
    bool laufe(TDatenAusCloudThread::TStatementHook hook = {})
    {
        if (auto *c = TMeineFDConnection::getInstance())
            c->close();
        auto lauf =
            TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(),
                                                 LaufStartBei(m_cloud->baseUrl(), 5000 + MM, QStringLiteral("x")));
        lauf->SetDateienPfad(m_store->folder() + "/TARN_Files");
        lauf->SetStatementHook(std::move(hook));
        try {
            lauf->Execute();
        } catch (...) {
            // a run that ends with an error ends quietly
        }
        return lauf->Abgeschlossen();
    }

    int lokal(const QString &wo = QStringLiteral("1 = 1"))
    {
        return m_store
            ->value(QStringLiteral("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = %1 AND %2").arg(MM).arg(wo))
            .toInt();
    }
    qint64 wasserstand()
    {
        return m_store
            ->value("SELECT TXTVALUE FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = 'LastSyncTimeStamp'",
                    {{"m", MM}})
            .toString()
            .toLongLong();
    }

private slots:
    void init()
    {
        m_cloudDir = std::make_unique<QTemporaryDir>();
        m_cloud = std::make_unique<cloud::CloudServer>(m_cloudDir->filePath("cloud.sqlite"));
        QVERIFY(m_cloud->start());
        MassenMandantInCloud(*m_cloud, MM, kZeilen);

        m_store = std::make_unique<StoreFixture>();
        m_store->start();
        MassenMandantInStore(*m_store, MM);
    }
    void cleanup()
    {
        m_store.reset();
        m_cloud.reset();
        m_cloudDir.reset();
    }

    // A write error that says nothing about the row (I/O error, full disk,
    // read-only file) ends the run; the rows before it stay with the
    // watermark that covers them, and the next run brings the rest, each row
    // once.
    void schreibfehlerBeendetLauf_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("I/O-Fehler") << int(SQLITE_IOERR);
        QTest::newRow("Platte voll") << int(SQLITE_FULL);
        QTest::newRow("nur lesbar") << int(SQLITE_READONLY);
    }
    void schreibfehlerBeendetLauf()
    {
        QFETCH(int, code);
        int n = 0;
        QVERIFY(!laufe([&](const QString &sql, bool remote) {
            if (istDatenzeile(sql, remote) && ++n == 2500)
                throw platform::sql::SqlError(QStringLiteral("Schreibfehler"), code);
        }));
        const qint64 w = wasserstand();
        const int bisW = m_cloud->store()
                             .select("SELECT count(*) n FROM QXU_SyncTabelle WHERE MandantID = :m AND MUTZahl <= :w",
                                     {{"m", MM}, {"w", w}})
                             .first()
                             .value("n")
                             .toInt();
        QVERIFY(bisW < 2500);
        QCOMPARE(lokal(), bisW); // nothing beyond the watermark, no gap below it

        int zweiter = 0;
        QVERIFY(laufe([&](const QString &sql, bool remote) {
            if (istDatenzeile(sql, remote))
                ++zweiter;
        }));
        QCOMPARE(lokal(), kZeilen);
        QCOMPARE(zweiter, kZeilen - bisW);
    }

    // A row refused for its own values is skipped; the run goes on.
    void zeilenfehlerUeberspringt()
    {
        int n = 0;
        QVERIFY(laufe([&](const QString &sql, bool remote) {
            if (istDatenzeile(sql, remote) && ++n == 2500)
                throw platform::sql::SqlError(QStringLiteral("constraint failed"), SQLITE_CONSTRAINT);
        }));
        QCOMPARE(lokal(), kZeilen - 1);
    }

    // A text that ends in half a surrogate pair, as an upload can leave it
    // on the host, in one record of the second page: in either answer form
    // the run completes and every record arrives, that one too.
    void falscherTextImDatensatz_data()
    {
        QTest::addColumn<bool>("binaer");
        QTest::newRow("JSON") << false;
        QTest::newRow("binär") << true;
    }
    void falscherTextImDatensatz()
    {
        QFETCH(bool, binaer);
        m_cloud->setBinaryAnswers(binaer);
        QCOMPARE(m_cloud->store().exec("UPDATE QXU_SyncTabelle SET Text2 = :t WHERE MandantID = :m AND OBJ_ID = 2500",
                                       {{"t", QStringLiteral("Ort") + QChar(0xD800)}, {"m", MM}}),
                 1);
        QVERIFY(laufe());
        QCOMPARE(lokal(), kZeilen);
        // The record itself, with its other values.
        QCOMPARE(lokal("OBJ_ID = 2500 AND Text1 = 'Datensatz 002500'"), 1);
        QCOMPARE(lokal("OBJ_ID = 5999 AND Text1 = 'Datensatz 005999'"), 1);
    }

    // The first run is a full resynchronisation (no earlier one is known).
    // While it runs, the server deletes a record that the chain has already
    // brought down and one that it has not reached yet: neither stays.
    void geloeschtWaehrendVollabgleich()
    {
        int n = 0;
        QVERIFY(laufe([&](const QString &sql, bool remote) {
            if (istDatenzeile(sql, remote) && ++n == 2500) {
                m_cloud->store().flagDataRowDeleted(MM, 1, 10);
                m_cloud->store().flagDataRowDeleted(MM, 1, 5990);
            }
        }));
        QCOMPARE(lokal("OBJ_ID = 10"), 0);
        QCOMPARE(lokal("OBJ_ID = 5990"), 0);
        QCOMPARE(lokal(), kZeilen - 2);
        QCOMPARE(lokal("FlagGeloescht <> 0"), 0);
        // The next run is incremental and finds nothing left to do.
        int danach = 0;
        QVERIFY(laufe([&](const QString &sql, bool remote) {
            if (istDatenzeile(sql, remote))
                ++danach;
        }));
        QCOMPARE(danach, 0);
        QCOMPARE(lokal(), kZeilen - 2);
    }
};

QTEST_GUILESS_MAIN(tst_datenfehler)
#include "tst_datenfehler.moc"
