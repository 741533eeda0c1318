// Closing the window is bounded whatever the hosts do: with a sync run
// waiting on a host that accepts and never answers (at the connect and in a
// statement), closing takes well under 3 s and no run thread outlives the
// window.

#include "support/CloudFixture.h"
#include "support/MainFormFixture.h"
#include "support/StummerHost.h"
#include "support/Zeitgrenze.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

namespace {

constexpr int M = cloud::CloudStore::kDemoMandantID;

// The sample user logged in on the device, so the start view starts a run.
void angemeldet(MainFormFixture &fx)
{
    fx.speichereLogin(4772, QStringLiteral("palk"), QStringLiteral("Palk"), QStringLiteral("palk"),
                      QStringLiteral("Demo"), QStringLiteral("Palk"), M);
    fx.spiegeleUser(M, QStringLiteral("Palk"), QStringLiteral("palk"), 1, false);
    fx.merkeLetztenLogin(M, QStringLiteral("Palk"));
    for (auto [k, v] : {std::pair{"Crypto1", 8061}, std::pair{"Crypto2", 7190}, std::pair{"Crypto3", 6029}})
        fx.tdm().GrundlagenSchreibeINT(M, QString::fromLatin1(k), v);
}

QPointer<QThread> laufenderLauf()
{
    return QPointer<QThread>(dynamic_cast<TDatenAusCloudThread *>(dm->FThreadDatenAusCloud));
}

} // namespace

class TestSchliessen : public QObject {
    Q_OBJECT

private slots:
    void schliessenIstBegrenzt_data()
    {
        QTest::addColumn<QString>("wo");
        QTest::newRow("connect to a silent host") << "connect";
        QTest::newRow("statement never answered") << "anweisung";
    }

    void schliessenIstBegrenzt()
    {
        QFETCH(QString, wo);
        CloudFixture cloud(wo == u"anweisung");
        StummerHost stumm;
        MainFormFixture fx(wo == u"anweisung" ? &cloud : nullptr);
        std::unique_ptr<UmgebungsVariable> umgeleitet;
        if (wo == u"connect")
            umgeleitet = std::make_unique<UmgebungsVariable>("SORVANTO_CLOUD", stumm.baseUrl().toUtf8());
        else
            cloud.store().seedDemo(cloud::DemoOptions{});
        angemeldet(fx);

        TMainForm *f = fx.zeige();
        QPointer<QThread> lauf = laufenderLauf();
        QVERIFY(lauf);
        if (wo == u"connect") {
            QTRY_VERIFY(stumm.verbindungen() >= 1);
        } else {
            // The run is connected; from its next statement on the server is silent.
            QTRY_VERIFY(cloud.server().statementCount() >= 1);
            cloud.server().setResponseDelayMs(60000);
            QTRY_VERIFY(cloud.server().delayedCount() >= 1);
        }
        QVERIFY(lauf && lauf->isRunning());
        Q_UNUSED(f);

        QElapsedTimer uhr;
        uhr.start();
        fx.schliesse();
        const qint64 ms = uhr.elapsed();
        qInfo("closing took %lld ms", ms);
        QVERIFY2(ms < zeitGrenzeMs(2500), qPrintable(QString::number(ms)));
        QVERIFY(!lauf || lauf->isFinished());
        cloud.server().setResponseDelayMs(0);
    }
};

QTEST_MAIN(TestSchliessen)
#include "tst_schliessen.moc"
