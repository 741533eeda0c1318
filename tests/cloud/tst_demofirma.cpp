// The demo company as the demo program seeds it comes down whole in a real
// sync run (the stand-in in-process, HTTP on loopback, a real local store),
// and the stand-in answers the update check on loopback.

#include "app/LiveUpdate.h"
#include "cloud/CloudServer.h"
#include "platform/config.h"
#include "platform/os.h"
#include "support/LaufStart.h"
#include "support/StoreFixture.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The id under which the cloud store seeds its demo company. firmen compares the second demo
// company's data against this one.
constexpr int M = cloud::CloudStore::kDemoMandantID;

} // namespace

class TestDemoFirma : public QObject {
    Q_OBJECT

private:
    // The directory holds the cloud server's SQLite file, so every test run starts from a database
    // the seed alone has filled.
    std::unique_ptr<QTemporaryDir> m_cloudDir;
    std::unique_ptr<cloud::CloudServer> m_cloud;

private slots:
    // The server is seeded and started once for all test functions. A failing QVERIFY here stops
    // every test in the class, because none can run without the server.
    void initTestCase()
    {
        m_cloudDir = std::make_unique<QTemporaryDir>();
        m_cloud = std::make_unique<cloud::CloudServer>(m_cloudDir->filePath("cloud.sqlite"));
        cloud::DemoOptions o;
        o.fullCompany = true;
        // Seeding happens before start(), so the server answers its first request from a complete
        // demo company.
        m_cloud->store().seedDemo(o);
        QVERIFY(m_cloud->start());
    }
    void cleanupTestCase()
    {
        // The server goes first, so it and its store are gone before the temporary directory
        // removes the database file.
        m_cloud.reset();
        m_cloudDir.reset();
    }

    // The local store is prepared as company 1 with a device GUID and three Grundlagen values. One
    // download run then goes against the server, and the test waits up to 30 s for it before
    // checking counts, definitions, links and the register.
    void ersterAbgleich()
    {
        StoreFixture store;
        store.start();
        // Every local check below filters on MandantID = 1, the id written here, not on the
        // server's demo id M.
        store.exec("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, INTVALUE) VALUES ('Mandant_ID', 1)");
        store.exec("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, TXTVALUE) VALUES ('DeviceGuid', "
                   "'{6F9619FF-8B86-D011-B42D-00C04FC964FF}')");
        for (auto [k, v] : {std::pair{"Crypto1", 8061}, std::pair{"Crypto2", 7190}, std::pair{"Crypto3", 6029}})
            store.exec("INSERT OR REPLACE INTO QXU_Grundlagen (MandantID, KEYVALUE, INTVALUE) VALUES (1, :k, :v)",
                       {{"k", QString::fromLatin1(k)}, {"v", v}});

        // empfaenger only serves as ReportReceiver. The status callback appends each status, so
        // the final one can be compared with SyncStatusStop.
        QObject empfaenger;
        QList<int> status;
        TSyncStart start = LaufStartBei(m_cloud->baseUrl(), cloud::CloudStore::kDemoPin, QStringLiteral("palk"));
        start.NotifyStatus = [&](QObject *, TSyncStatus s, bool, int, int) { status << int(s); };
        start.NotifyFortschritt = [](QObject *, const QString &) {};
        start.ReportReceiver = &empfaenger;
        auto lauf = TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(), std::move(start));
        lauf->SetDateienPfad(store.folder() + "/TARN_Files/Mandant_4772");
        lauf->start();
        QElapsedTimer t;
        t.start();
        // Polling in 20 ms slices keeps the test thread's event loop running while the run works,
        // so anything it posts to this thread is delivered. The loop gives up after 30000 ms.
        while (!lauf->isFinished() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QVERIFY2(lauf->isFinished(), "run did not end");
        // One more pass delivers what the run posted just before it ended, so status holds its
        // last status.
        QCoreApplication::processEvents();
        QVERIFY(lauf->Abgeschlossen());
        QCOMPARE(status.last(), int(SyncStatusStop));

        // Reads the first column of a single-value query as an int. A query with no row gives 0.
        auto anzahl = [&](const QString &sql) { return store.value(sql).toInt(); };
        // Records list by list, and the special lists.
        const QList<std::pair<int, int>> listen{{1, cloud::CloudStore::kDemoKunden},
                                                {2, cloud::CloudStore::kDemoAuftraege},
                                                {3, cloud::CloudStore::kDemoGeraete},
                                                {4, cloud::CloudStore::kDemoBerichte},
                                                {5, cloud::CloudStore::kDemoArtikel},
                                                {6, cloud::CloudStore::kDemoKontakte},
                                                {99995, 9},
                                                {99996, 1},
                                                {99997, 4},
                                                {99998, 9},
                                                {99999, 11}};
        // gesamt adds up the expected counts of all eleven lists. The five special lists alone
        // contribute 9 + 1 + 4 + 9 + 11 = 34.
        int gesamt = 0;
        for (const auto &[pld, soll] : listen) {
            QCOMPARE(anzahl(QStringLiteral("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = 1 AND PLD_ID = %1")
                                .arg(pld)),
                     soll);
            gesamt += soll;
        }
        // Comparing the unfiltered table count with gesamt proves that no row arrived outside
        // these lists or under another company.
        QCOMPARE(anzahl("SELECT count(*) FROM QXU_SyncTabelle"), gesamt);
        // This bound does not depend on the seed constants, so a seed that shrank would fail here
        // even if every list matched its constant.
        QVERIFY(gesamt > 700);

        // Definitions: six lists (three at the top), every field type, the
        // group filters with their placeholders, the parent definition.
        QCOMPARE(anzahl("SELECT count(*) FROM QXU_ListenDef WHERE MandantID = 1"), 6);
        // Of the six definitions, three have PLD_Parent = 0. The other three name a parent list.
        QCOMPARE(anzahl("SELECT count(*) FROM QXU_ListenDef WHERE MandantID = 1 AND PLD_Parent = 0"), 3);
        // Counting distinct types between 1 and 12 gives 12 only if every type from 1 through 12
        // appears at least once.
        QCOMPARE(anzahl("SELECT count(DISTINCT PFD_FeldTyp) FROM QXU_FelderDef WHERE MandantID = 1 "
                        "AND PFD_FeldTyp BETWEEN 1 AND 12"),
                 12);
        QCOMPARE(anzahl("SELECT count(*) FROM QXU_ListenDef WHERE MandantID = 1 AND ifnull(PLD_ZusatzFeld, '') <> ''"),
                 6);
        QCOMPARE(anzahl("SELECT count(*) FROM QXU_ListenDef WHERE MandantID = 1 AND ifnull(PLD_FarbeFeld, '') <> ''"),
                 4);
        // The join counts only user filters whose filter definition exists locally, so a dangling
        // UFI_PFI_ID would lower the count below 2.
        QCOMPARE(anzahl("SELECT count(*) FROM QXU_UserFilter u JOIN QXU_FilterDef f ON f.MandantID = u.MandantID "
                        "AND f.PFI_ID = u.UFI_PFI_ID WHERE u.MandantID = 1 AND u.UFI_BER_ID = 2"),
                 2);
        // The placeholders arrive as text, unreplaced. The download does not substitute the user's
        // values.
        QCOMPARE(store.value("SELECT PFI_SQL FROM QXU_FilterDef WHERE PFI_ID = 2").toString(),
                 QStringLiteral("Text2 = '[UserKurz]' or Zahl3 = [LPE_ID]"));
        QCOMPARE(store.value("SELECT PAR_Beschriftung FROM QXU_ParentView WHERE MandantID = 1").toString(),
                 QStringLiteral("Geräte des Kunden"));
        // Every appliance belongs to a customer through its PAR_ID (the parent
        // definition links the customer's record to it) and shows that
        // customer's number; every child record names its parent.
        QCOMPARE(store.value("SELECT PAR_FeldBez || '>' || PAR_FeldBezChild FROM QXU_ParentView WHERE MandantID = 1")
                     .toString(),
                 QStringLiteral("OBJ_ID>PAR_ID"));
        // Counts list 3 rows with no list 1 row whose OBJ_ID equals their PAR_ID and whose Text6
        // equals their Text4. A NULL on either side also fails the equality and is counted.
        QCOMPARE(anzahl("SELECT count(*) FROM QXU_SyncTabelle g WHERE g.PLD_ID = 3 AND NOT EXISTS (SELECT 1 FROM "
                        "QXU_SyncTabelle k WHERE k.PLD_ID = 1 AND k.OBJ_ID = g.PAR_ID AND k.Text6 = g.Text4)"),
                 0);
        // The same rule in general: every row of a list with a parent list must find a record of
        // that parent with OBJ_ID = PAR_ID.
        QCOMPARE(anzahl("SELECT count(*) FROM QXU_SyncTabelle c JOIN QXU_ListenDef l ON l.MandantID = c.MandantID "
                        "AND l.PLD_ID = c.PLD_ID WHERE l.PLD_Parent <> 0 AND NOT EXISTS (SELECT 1 FROM "
                        "QXU_SyncTabelle p WHERE p.PLD_ID = l.PLD_Parent AND p.OBJ_ID = c.PAR_ID)"),
                 0);
        // Colour letters are those the list knows; texts arrive unscrambled.
        QCOMPARE(anzahl("SELECT count(*) FROM QXU_SyncTabelle WHERE PLD_ID IN (1, 2, 4, 5) AND "
                        "ifnull(CASE PLD_ID WHEN 1 THEN Text8 WHEN 2 THEN Text3 ELSE Text5 END, '') "
                        "NOT IN ('', 'R', 'G', 'B', 'V')"),
                 0);
        // Spot values from two fixed customer records, compared in full.
        QCOMPARE(store.value("SELECT Text1 FROM QXU_SyncTabelle WHERE PLD_ID = 1 AND OBJ_ID = 1").toString(),
                 QStringLiteral("Bäckerei Sommer"));
        QCOMPARE(store.value("SELECT Text7 FROM QXU_SyncTabelle WHERE PLD_ID = 1 AND OBJ_ID = 2").toString(),
                 QStringLiteral("Merdingen"));
        // The register: documents and signatures of records that exist.
        QCOMPARE(anzahl("SELECT count(*) FROM QXU_SyncTabelle r WHERE r.PLD_ID = 99998 AND Zahl2 = 1"), 2);
        // Each register row names a list in Zahl1 and a record in PAR_ID. None may point at a
        // record that did not come down.
        QCOMPARE(anzahl("SELECT count(*) FROM QXU_SyncTabelle r WHERE r.PLD_ID = 99998 AND NOT EXISTS (SELECT 1 FROM "
                        "QXU_SyncTabelle d WHERE d.PLD_ID = r.Zahl1 AND d.OBJ_ID = r.PAR_ID)"),
                 0);
        // The server's own register file list must match the nine rows of list 99998 expected
        // above.
        QCOMPARE(m_cloud->store().demoRegisterFiles().size(), 9);
    }

    // The sample PIN always logs in as the sample user, so the demo's other
    // user has the same company under a PIN of her own.
    void firmen()
    {
        cloud::CloudStore &c = m_cloud->store();
        // QList comparison is ordered, so demoCompanies must return exactly these two pairs, the
        // main company first.
        QCOMPARE(c.demoCompanies(), (QList<std::pair<int, int>>{{M, cloud::CloudStore::kDemoPin},
                                                                {cloud::CloudStore::kDemoMonteurMandantID,
                                                                 cloud::CloudStore::kDemoMonteurPin}}));
        // The short names come sorted by the query, so the comparison does not depend on insertion
        // order.
        auto nutzer = [&](int mandant) {
            QStringList kurz;
            for (const QVariantMap &r : c.select(QStringLiteral("SELECT USR_Kurz FROM QXU_User WHERE MandantID = :m "
                                                                "ORDER BY USR_Kurz"),
                                                 {{QStringLiteral("m"), mandant}}))
                kurz << r.value(QStringLiteral("USR_Kurz")).toString();
            return kurz;
        };
        QCOMPARE(nutzer(M), QStringList{QStringLiteral("Palk")});
        QCOMPARE(nutzer(cloud::CloudStore::kDemoMonteurMandantID), QStringList{QStringLiteral("Mia")});
        // List 99995 is left out. Every other list must hold as many rows for the second company
        // as for M.
        for (int pld : {1, 2, 3, 4, 5, 6, 99996, 99997, 99998, 99999})
            QCOMPARE(c.dataRows(cloud::CloudStore::kDemoMonteurMandantID, pld).size(), c.dataRows(M, pld).size());
        // Each company's own register, the large document in both.
        for (const int mandant : {M, cloud::CloudStore::kDemoMonteurMandantID}) {
            const auto dateien = c.demoRegisterFiles(mandant);
            QCOMPARE(dateien.size(), 9);
            // In each company's nine files, exactly one name ends with the large document's name.
            QCOMPARE(std::count_if(dateien.begin(), dateien.end(),
                                   [](const auto &d) {
                                       return d.first.endsWith(QLatin1String(cloud::CloudStore::kDemoGrossesDokument));
                                   }),
                     1);
        }
    }

    // The update check asks the stand-in under the info file's path and
    // compares with the version it offers.
    void updateInfo()
    {
        // The old value is saved and restored at the end. The variable is set before
        // updateInfoUrl() is called, so the URL built there can take the server's base URL from
        // it.
        const QByteArray alt = qgetenv("SORVANTO_UPDATE");
        qputenv("SORVANTO_UPDATE", m_cloud->baseUrl().toUtf8());
        const QString url = platform::config::updateInfoUrl();
        m_cloud->setUpdateVersion(QString());
        QVERIFY(!LiveUpdate::UpdateVerfuegbar(url, 5000));
        m_cloud->setUpdateVersion(platform::os::programVersion());
        QVERIFY(!LiveUpdate::UpdateVerfuegbar(url, 5000));
        m_cloud->setUpdateVersion(QStringLiteral("99.0.0.0"));
        QVERIFY(LiveUpdate::UpdateVerfuegbar(url, 5000));
        // The offered version is cleared again so the server is left as this test found it.
        m_cloud->setUpdateVersion(QString());
        qputenv("SORVANTO_UPDATE", alt);
    }
};

QTEST_MAIN(TestDemoFirma)
#include "tst_demofirma.moc"
