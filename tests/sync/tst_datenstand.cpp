// The change count of the data rows (DatenStand) against whole sync runs:
// a run that brings rows of a list counts for that list; a run that finds
// nothing new, and so writes only its keys and times, counts for none; a
// row deleted at the run's end counts for its company.

#include "cloud/CloudServer.h"
#include "store/DM_Sqlite1.h"
#include "store/DatenStand.h"
#include "support/LaufStart.h"
#include "support/StoreFixture.h"
#include "sync/SyncPauses.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr int M = cloud::CloudStore::kDemoMandantID;
}

class tst_Datenstand : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_cloudDir;
    std::unique_ptr<cloud::CloudServer> m_cloud;
    std::unique_ptr<StoreFixture> m_store;

    cloud::CloudStore &wolke() { return m_cloud->store(); }

    bool laufe()
    {
        QObject empfaenger;
        TSyncStart start = LaufStartBei(m_cloud->baseUrl(), cloud::CloudStore::kDemoPin, QStringLiteral("palk"));
        start.ReportReceiver = &empfaenger;
        auto lauf = TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(), std::move(start));
        lauf->SetDateienPfad(m_store->folder() + "/TARN_Files/Mandant_4772");
        lauf->start();
        QElapsedTimer t;
        t.start();
        while (!lauf->isFinished() && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        return lauf->isFinished() && lauf->Abgeschlossen();
    }

    QList<quint64> staende(const QList<int> &listen)
    {
        QList<quint64> r;
        for (int l : listen)
            r << DatenStand::Stand(M, l);
        return r;
    }

private slots:
    void init()
    {
        syncPauses().reset();
        m_cloudDir = std::make_unique<QTemporaryDir>();
        m_cloud = std::make_unique<cloud::CloudServer>(m_cloudDir->filePath("cloud.sqlite"));
        QVERIFY(m_cloud->start());
        wolke().seedDemo({});
        m_store = std::make_unique<StoreFixture>();
        m_store->startFromTemplate();
        m_store->exec("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, INTVALUE) VALUES ('Mandant_ID', :m)", {{"m", M}});
        m_store->exec("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, TXTVALUE) VALUES ('DeviceGuid', "
                      "'{6F9619FF-8B86-D011-B42D-00C04FC964FF}')");
        for (auto [k, v] : {std::pair{"Crypto1", 8061}, std::pair{"Crypto2", 7190}, std::pair{"Crypto3", 6029}})
            m_store->exec("INSERT OR REPLACE INTO QXU_Grundlagen (MandantID, KEYVALUE, INTVALUE) VALUES (:m, :k, :v)",
                          {{"m", M}, {"k", QString::fromLatin1(k)}, {"v", v}});
    }
    void cleanup()
    {
        m_store.reset();
        m_cloud.reset();
        m_cloudDir.reset();
        syncPauses().reset();
    }

    void laeufeZaehlenNurGeaenderteListen()
    {
        const QList<int> listen{1, 2, 3};
        for (int l : listen)
            QVERIFY(!wolke().dataRows(M, l).isEmpty());
        const QList<quint64> vorher = staende(listen);
        QVERIFY(laufe());
        const QList<quint64> erster = staende(listen);
        for (int i = 0; i < listen.size(); ++i)
            QVERIFY2(erster[i] > vorher[i], qPrintable(QString::number(listen[i])));

        // Nothing new on the server: the run writes its keys and times only.
        QVERIFY(laufe());
        QCOMPARE(staende(listen), erster);

        // A changed row of list 3: only list 3 counts.
        wolke().putDataRow(M, 3, 4, {{"Text1", QStringLiteral("Wärmepumpe")}});
        QVERIFY(laufe());
        const QList<quint64> dritter = staende(listen);
        QCOMPARE(dritter[0], erster[0]);
        QCOMPARE(dritter[1], erster[1]);
        QVERIFY(dritter[2] > erster[2]);

        // A row deleted on the server goes at the run's end: its list counts.
        wolke().flagDataRowDeleted(M, 2, 2);
        QVERIFY(laufe());
        QCOMPARE(m_store->value("SELECT count(*) FROM QXU_SyncTabelle WHERE PLD_ID = 2 AND OBJ_ID = 2").toInt(), 0);
        QVERIFY(DatenStand::Stand(M, 2) > dritter[1]);
    }
};

QTEST_MAIN(tst_Datenstand)
#include "tst_datenstand.moc"
