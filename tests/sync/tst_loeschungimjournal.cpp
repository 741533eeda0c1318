// A record the user deleted here stays deleted while its deletion waits in
// the journal, even when a page of the download (asked before the deletion
// reached the server) brings the record again. A pending change of another
// kind, or a deletion in another company, does not hold a row back.

#include "cloud/CloudServer.h"
#include "store/DM_Sqlite1.h"
#include "support/LaufStart.h"
#include "support/MassenMandant.h"
#include "support/StoreFixture.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

constexpr int MM = 5;
constexpr int kAndere = 6; // another company on the device

} // namespace

class tst_loeschungimjournal : public QObject {
    Q_OBJECT

private:
    // On this thread: the window's connection lets go of the file first.
    static bool laufe(cloud::CloudServer &wolke)
    {
        TMeineFDConnection::getInstance()->close();
        auto lauf = TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(),
                                                         LaufStartBei(wolke.baseUrl(), 5000 + MM, QStringLiteral("x")));
        lauf->Execute();
        return lauf->Abgeschlossen();
    }

    // A journal row as the list form leaves it once the run took it up
    // (status 3): the server has not applied it yet.
    static void journal(StoreFixture &store, int mandant, int obj, int typSql)
    {
        store.exec(QStringLiteral("INSERT INTO QXU_SyncTabelleEDIT (MandantID, PLD_ID, OBJ_ID, SUB_ID, EDITGUID, "
                                  "EDITistNeu, EDITstatus, TYPSQL) VALUES (:m, 1, :o, 0, :g, 0, 3, :t)"),
                   {{"m", mandant},
                    {"o", obj},
                    {"g", QUuid::createUuid().toString(QUuid::WithBraces).toUpper()},
                    {"t", typSql}});
    }

private slots:
    void geloeschterDatensatzKommtNichtWieder()
    {
        QTemporaryDir cloudDir;
        cloud::CloudServer wolke(cloudDir.filePath("cloud.sqlite"));
        QVERIFY(wolke.start());
        MassenMandantInCloud(wolke, MM, 20);
        StoreFixture store;
        store.startFromTemplate();
        MassenMandantInStore(store, MM);
        QVERIFY(laufe(wolke));
        QCOMPARE(store.value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m", {{"m", MM}}).toInt(), 20);

        const auto text = [&](int obj) {
            return store.value("SELECT Text1 FROM QXU_SyncTabelle WHERE MandantID = :m AND PLD_ID = 1 AND OBJ_ID = :o",
                               {{"m", MM}, {"o", obj}});
        };
        // The user deletes record 5 (journal row and local row go in one
        // act); record 6 has a pending edit; record 7 is deleted in another
        // company. Then the server changes all three, so the next page
        // brings them.
        journal(store, MM, 5, 3);
        store.exec(QStringLiteral("DELETE FROM QXU_SyncTabelle WHERE MandantID = :m AND PLD_ID = 1 AND OBJ_ID = 5"),
                   {{"m", MM}});
        journal(store, MM, 6, 2);
        journal(store, kAndere, 7, 3);
        const QString vorher6 = text(6).toString();
        for (int obj : {5, 6, 7})
            wolke.store().putDataRow(MM, 1, obj, {{"Text1", QStringLiteral("vom Server %1").arg(obj)}});
        QVERIFY(laufe(wolke));

        QVERIFY(!text(5).isValid());
        // The edit waits: the record keeps what the user saved.
        QCOMPARE(text(6).toString(), vorher6);
        QVERIFY(vorher6 != QStringLiteral("vom Server 6"));
        QCOMPARE(text(7).toString(), QStringLiteral("vom Server 7"));
        QCOMPARE(store.value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m", {{"m", MM}}).toInt(), 19);
        // The download still moved past the page.
        QCOMPARE(store
                     .value("SELECT TXTVALUE FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = "
                            "'LastSyncTimeStamp'",
                            {{"m", MM}})
                     .toString()
                     .toLongLong(),
                 wolke.store().maxMUTZahl());

        // Once no change of the company waits any more (here: the journal
        // rows are gone as after the server's acknowledgement), the next
        // download asks again from the row it held back, although the server
        // has not changed the record since.
        store.exec(QStringLiteral("DELETE FROM QXU_SyncTabelleEDIT WHERE MandantID = :m"), {{"m", MM}});
        QVERIFY(laufe(wolke));
        QCOMPARE(text(6).toString(), QStringLiteral("vom Server 6"));
        QCOMPARE(store
                     .value("SELECT TXTVALUE FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = "
                            "'ZurueckgehalteneSaetze'",
                            {{"m", MM}})
                     .toString(),
                 QString());
    }
};

QTEST_GUILESS_MAIN(tst_loeschungimjournal)
#include "tst_loeschungimjournal.moc"
