// The data module's connection switch for the remote-database service
// against the cloud stand-in: primary base path first, then the fall-back.

#include "support/CloudFixture.h"

#include "platform/config.h"
#include "store/dm1.h"

#include <QtTest>

class TestRemoteDBverbinden : public QObject {
    Q_OBJECT

private slots:
    void primaryFirst();
    void fallBackWhenPrimaryIsDown();
    void connectedClientIsLeftAlone();
    void nothingListening();
};

void TestRemoteDBverbinden::primaryFirst()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    Tdm tdm;
    QVERIFY(tdm.RemoteDBverbinden(true));
    QCOMPARE(tdm.RemoteDBDatabase1.serverUri(), platform::config::remoteDbUrlB());
    QCOMPARE(tdm.RemoteDBDatabase1.timeoutMs(), 5000);
    QVERIFY(!tdm.RemoteDBverbinden(false));
    QVERIFY(!tdm.RemoteDBDatabase1.connected());
}

void TestRemoteDBverbinden::fallBackWhenPrimaryIsDown()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud.store().seedDemo({});
    cloud.server().setBasePathDown(QStringLiteral("Version3b"), true);
    Tdm tdm;
    QVERIFY(tdm.RemoteDBverbinden(true));
    QCOMPARE(tdm.RemoteDBDatabase1.serverUri(), platform::config::remoteDbUrlA());

    auto q = tdm.GetXQueryInstance();
    q->setSql(QStringLiteral(" select Mandant_Firma m, Mandant_Status s from mandant  where mandant_ID = :ID"));
    q->setParam(QStringLiteral("ID"), cloud::CloudStore::kDemoMandantID);
    q->open();
    QCOMPARE(q->fieldByName(QStringLiteral("m")).asString(), QStringLiteral("Palk Haustechnik GmbH"));

    // Both paths down: no connection, and no exception reaches the caller.
    tdm.RemoteDBverbinden(false);
    cloud.server().setBasePathDown(QStringLiteral("Version3a"), true);
    QVERIFY(!tdm.RemoteDBverbinden(true));
}

void TestRemoteDBverbinden::connectedClientIsLeftAlone()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    Tdm tdm;
    QVERIFY(tdm.RemoteDBverbinden(true));
    const QString uri = tdm.RemoteDBDatabase1.serverUri();
    // Whatever happens to the host meanwhile, a connected client stays as it is.
    cloud.stop();
    QVERIFY(tdm.RemoteDBverbinden(true));
    QCOMPARE(tdm.RemoteDBDatabase1.serverUri(), uri);
}

void TestRemoteDBverbinden::nothingListening()
{
    CloudFixture cloud(false);
    qputenv("SORVANTO_CLOUD", CloudFixture::deadBaseUrl().toUtf8());
    Tdm tdm;
    QVERIFY(!tdm.RemoteDBverbinden(true));
    QVERIFY(!tdm.RemoteDBDatabase1.connected());
    // The last address tried is the fall-back.
    QCOMPARE(tdm.RemoteDBDatabase1.serverUri(), platform::config::remoteDbUrlA());
}

QTEST_MAIN(TestRemoteDBverbinden)
#include "tst_remotedbverbinden.moc"
