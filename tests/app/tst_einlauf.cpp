// One run at a time: the window starts a new sync run only after every
// earlier run has ended. A terminated run whose change insert is still in
// flight on the server must not be overtaken by a new run that finds
// nothing yet and inserts the change a second time.

#include "app/LiveUpdate.h"
#include "app/MainForm1.h"
#include "app/TabControl.h"
#include "store/DM_Sqlite1.h"
#include "support/CloudFixture.h"
#include "support/DemoAnmeldung.h"
#include "support/StoreFixture.h"
#include "support/TestDialogs.h"
#include "support/Zeitgrenze.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

constexpr int M = cloud::CloudStore::kDemoMandantID;

TDatenAusCloudThread *lauf()
{
    return dynamic_cast<TDatenAusCloudThread *>(dm->FThreadDatenAusCloud);
}

} // namespace

class tst_einlauf : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<StoreFixture> m_store;
    std::unique_ptr<TMainForm> m_f;

    void aufbauen()
    {
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->started());
        m_cloud->store().seedDemo(cloud::DemoOptions{});
        m_store = std::make_unique<StoreFixture>();
        m_store->start();
        m_f = std::make_unique<TMainForm>();
        m_f->SetAufrufArgument(QString());
        m_f->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_f.get()));

        DemoAnmeldungSetzen(*m_store);
        m_store->exec("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, TXTVALUE) VALUES ('DeviceGuid', :g)",
                      {{"g", QUuid::createUuid().toString(QUuid::WithBraces).toUpper()}});
    }

    int serverAenderungen(const QString &guid)
    {
        return m_cloud->store()
            .select("SELECT count(*) AS n FROM QXU_Aenderungen WHERE GUIDEintrag = :g", {{"g", guid}})
            .value(0)
            .value("n")
            .toInt();
    }

private slots:
    void init() { TTabControl::SetSlideDurationMs(0); }
    void cleanup()
    {
        if (m_cloud)
            m_cloud->server().releaseHeld();
        if (m_f) {
            m_f->close();
            m_f.reset();
        }
        m_store.reset();
        m_cloud.reset();
    }

    // Handing over to the updater ends the program in order: the run (held
    // on the server) and the timer are stopped and the database is let go
    // before the updater starts and the program is asked to quit.
    void updaterBeendetGeordnet()
    {
        aufbauen();
        cloud::CloudServer &server = m_cloud->server();
        server.holdStatementsContaining(QStringLiteral("QXU_ListenDef"));
        m_f->ThreadDatenAusCloudStarten(false);
        QPointer<TDatenAusCloudThread> alt = lauf();
        QVERIFY(alt);
        QTRY_VERIFY_WITH_TIMEOUT(server.heldCount() >= 1, 20000);

        QTemporaryDir ordner;
        const QString marke = ordner.filePath(QStringLiteral("gestartet"));
        QFile u(ordner.filePath(LiveUpdate::UpdaterDateiName));
        QVERIFY(u.open(QIODevice::WriteOnly));
        u.write("#!/bin/sh\ntouch '" + marke.toUtf8() + "'\n");
        u.close();
        QVERIFY(u.setPermissions(u.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser));
        auto *lu = m_f->findChild<LiveUpdate *>();
        QVERIFY(lu);
        lu->setProgrammOrdner(ordner.path());
        TestDialogs dlg;
        dlg.antwort = true;

        lu->Button_UpdateVerfuegbarClick();

        // All of it happened before the click returned.
        QVERIFY(!dm->FThreadDatenAusCloud);
        QVERIFY(!dm->FMeinTimer);
        QVERIFY(!TMeineFDConnection::getInstance()->connected());
        QVERIFY(dlg.meldungen.isEmpty());
        server.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!alt, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marke), 10000);
    }

    // The login road terminates the run and starts the next one while the
    // run's change insert is held in flight on the server.
    void neuerLaufWartetAufDasEndeDesAlten()
    {
        aufbauen();
        const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        m_store->exec("INSERT INTO QXU_SyncTabelleEDIT (MandantID, PLD_ID, OBJ_ID, EDITGUID, EDITistNeu, EDITstatus, "
                      "TYPSQL, Text1) VALUES (:m, 3, -1, :g, 1, 2, 1, 'Therme Neu')",
                      {{"m", M}, {"g", guid}});
        cloud::CloudServer &server = m_cloud->server();
        server.holdStatementsContaining(QStringLiteral("INSERT into QXU_Aenderungen"));

        m_f->ThreadDatenAusCloudStarten(false);
        QPointer<TDatenAusCloudThread> alt = lauf();
        QVERIFY(alt);
        QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(), 1, 20000);

        m_f->ThreadDatenAusCloudTerminieren();
        m_f->ThreadDatenAusCloudStarten(false);
        QVERIFY(m_f->LaufStartWartet());
        QVERIFY(!dm->FThreadDatenAusCloud);
        // Nothing is to happen here, so there is no state to wait for: the
        // pause is the window in which a second sender would show, stretched
        // by SORVANTO_TEST_ZEITFAKTOR on a slow machine.
        QTest::qWait(int(zeitGrenzeMs(300)));
        QCOMPARE(server.heldCount(), 1); // nobody sent it again meanwhile
        QVERIFY(!dm->FThreadDatenAusCloud);

        server.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!alt, 20000); // ended and released
        QTRY_VERIFY_WITH_TIMEOUT(lauf() != nullptr, 5000);
        QVERIFY(!m_f->LaufStartWartet());
        QTRY_VERIFY_WITH_TIMEOUT(!dm->FThreadDatenAusCloud, 60000); // the new run has stopped
        QCOMPARE(serverAenderungen(guid), 1);
        int neu = 0;
        for (const QVariantMap &r : m_cloud->store().dataRows(M, 3))
            neu += r.value("Text1").toString() == QLatin1String("Therme Neu");
        QCOMPARE(neu, 1);
    }

    // Terminating without a new start (the settings page) calls off a start
    // that waited.
    void terminierenHebtWartendenStartAuf()
    {
        aufbauen();
        m_cloud->server().holdStatementsContaining(QStringLiteral("Mandant_ServerVersion"));
        m_f->ThreadDatenAusCloudStarten(false);
        QPointer<TDatenAusCloudThread> alt = lauf();
        QTRY_COMPARE_WITH_TIMEOUT(m_cloud->server().heldCount(), 1, 20000);
        m_f->ThreadDatenAusCloudStarten(false);
        QVERIFY(m_f->LaufStartWartet());
        m_f->ThreadDatenAusCloudTerminieren();
        QVERIFY(!m_f->LaufStartWartet());
        m_cloud->server().releaseHeld();
        // The run is freed by the handler of its end, which is also where a
        // start that waited would have registered its new run.
        QTRY_VERIFY_WITH_TIMEOUT(!alt, 20000);
        QVERIFY(!dm->FThreadDatenAusCloud);
    }
};

QTEST_MAIN(tst_einlauf)
#include "tst_einlauf.moc"
