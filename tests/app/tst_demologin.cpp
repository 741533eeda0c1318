// The logins the demo offers, typed on the settings page of the real window
// against the cloud stand-in with the whole demo seeded: the sample account,
// and the fitter Mia in the demo company of her own PIN, who stays Mia (the
// sample PIN would make every login the sample user's).

#include "support/CloudFixture.h"
#include "support/MainFormFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestDemoLogin : public QObject {
    Q_OBJECT

private slots:
    void anmeldung_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("userPW");
        QTest::addColumn<int>("mandant");
        QTest::addColumn<QString>("angemeldet");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("personal");

        QTest::newRow("Palk") << "4772"
                              << "Palk"
                              << "palk" << 1 << "Palk"
                              << "Peter Palk" << 101;
        QTest::newRow("Mia mit eigener PIN") << "4773"
                                             << "Mia"
                                             << "mia" << 2 << "Mia"
                                             << "Mia Berger" << 102;
        // Why she has a PIN of her own: the sample PIN is the sample account.
        QTest::newRow("Mia mit Beispiel-PIN") << "4772"
                                              << "Mia"
                                              << "mia" << 1 << "Palk"
                                              << "Peter Palk" << 101;
    }

    void anmeldung()
    {
        QFETCH(QString, pin);
        QFETCH(QString, user);
        QFETCH(QString, userPW);
        QFETCH(int, mandant);
        QFETCH(QString, angemeldet);
        QFETCH(QString, name);
        QFETCH(int, personal);

        CloudFixture cloud;
        QVERIFY(cloud.started());
        cloud::DemoOptions demo;
        demo.fullCompany = true;
        cloud.store().seedDemo(demo);
        MainFormFixture fx(&cloud);
        TMainForm *f = fx.zeige();

        f->Edit_FirmaPin->setText(pin);
        f->Edit_FirmaKennwort->setText(QStringLiteral("palk"));
        f->Edit_userKurz->setText(user);
        f->Edit_userKennwort->setText(userPW);
        f->Edit_Crypto1->setText(QStringLiteral("8061"));
        f->Edit_Crypto2->setText(QStringLiteral("7190"));
        f->Edit_Crypto3->setText(QStringLiteral("6029"));
        QTest::mouseClick(f->btn_Einloggen, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f->LoginLaeuft(), 15000);

        QCOMPARE(fx.dialogs().meldungen, QStringList());
        QVERIFY(dm->session.LoginIstAngemeldet);
        QCOMPARE(dm->session.LoginMandantID, mandant);
        QCOMPARE(dm->session.LoginUserKurz, angemeldet);
        QCOMPARE(dm->session.LoginPersonalID, personal);
        QCOMPARE(f->Label_UserName->text(), name);
        QCOMPARE(f->Edit_userKurz->text(), angemeldet);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_QXU);
    }
};

QTEST_MAIN(TestDemoLogin)
#include "tst_demologin.moc"
