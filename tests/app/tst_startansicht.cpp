// What the window shows first: the records page with a sync run for a valid
// stored login, otherwise the settings page with the login fields.

#include "support/MainFormFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// Each slot builds a fresh fixture and checks both the window and the global dm session that
// showing the window sets up.
class TestStartansicht : public QObject {
    Q_OBJECT

private slots:
    // With no stored login, the settings page is filled with the sample account and its keys. No
    // login and no run are started, and a 0 is stored under User_Anmeldung_OK.
    void ohneLoginBeispielkonto()
    {
        MainFormFixture fx;
        TMainForm *f = fx.zeige();

        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
        QVERIFY(f->ToolBar_Settings->isVisible());
        QCOMPARE(f->Edit_FirmaPin->text(), QStringLiteral("4772"));
        QCOMPARE(f->Edit_FirmaKennwort->text(), QStringLiteral("palk"));
        QCOMPARE(f->Edit_userKurz->text(), QStringLiteral("Palk"));
        QCOMPARE(f->Edit_userKennwort->text(), QStringLiteral("palk"));
        QCOMPARE(f->Edit_Crypto1->text(), QStringLiteral("8061"));
        QCOMPARE(f->Edit_Crypto2->text(), QStringLiteral("7190"));
        QCOMPARE(f->Edit_Crypto3->text(), QStringLiteral("6029"));
        QCOMPARE(f->label_Firmaname->text(), QStringLiteral("Bitte zuerst Anmelden"));
        QVERIFY(!dm->session.LoginIstAngemeldet);
        QVERIFY(!fx.tdm().FThreadDatenAusCloud);
        QVERIFY(!f->Image_Synch->isVisible());
        // The default of -1 tells a written 0 apart from a key that was never written.
        QCOMPARE(fx.tdm().GrundlagenLeseINT(0, QStringLiteral("User_Anmeldung_OK"), -1), 0);
    }

    // Only the row with a stored company password, a matching mirrored user password and no forced
    // password prompt reaches the records page. A changed or empty password falls back to the
    // sample account's fields. A forced prompt keeps PIN 5150 but empties the user password.
    void gespeichertesLogin_data()
    {
        QTest::addColumn<QString>("firmaPW");      // stored company password
        QTest::addColumn<QString>("gespiegeltPW"); // user password in the mirrored user table
        QTest::addColumn<bool>("immerAnmelden");
        QTest::addColumn<bool>("erwarteRecords"); // records page and a run
        QTest::addColumn<QString>("erwartePin");  // PIN field afterwards
        QTest::addColumn<QString>("erwarteUserPW");

        QTest::newRow("gueltig") << "geheim"
                                 << "pw1" << false << true << "5150"
                                 << "pw1";
        QTest::newRow("kennwort am server geaendert") << "geheim"
                                                      << "neu" << false << false << "4772"
                                                      << "palk";
        QTest::newRow("firmenkennwort leer") << ""
                                             << "pw1" << false << false << "4772"
                                             << "palk";
        QTest::newRow("immer kennwort abfragen") << "geheim"
                                                 << "pw1" << true << false << "5150"
                                                 << "";
    }

    void gespeichertesLogin()
    {
        QFETCH(QString, firmaPW);
        QFETCH(QString, gespiegeltPW);
        QFETCH(bool, immerAnmelden);
        QFETCH(bool, erwarteRecords);
        QFETCH(QString, erwartePin);
        QFETCH(QString, erwarteUserPW);

        MainFormFixture fx;
        fx.speichereLogin(5150, firmaPW, QStringLiteral("Anna"), QStringLiteral("pw1"), QStringLiteral("Firma Nord"),
                          QStringLiteral("Anna Berg"), 12);
        fx.spiegeleUser(12, QStringLiteral("Anna"), gespiegeltPW, 3, immerAnmelden);
        // The last login names tenant 12, so LoginMandantID is 12 in every row, whether or not the
        // login succeeds.
        fx.merkeLetztenLogin(12, QStringLiteral("Anna"));
        TMainForm *f = fx.zeige();

        QCOMPARE(f->Edit_FirmaPin->text(), erwartePin);
        QCOMPARE(f->Edit_userKennwort->text(), erwarteUserPW);
        QCOMPARE(dm->session.LoginMandantID, 12);
        if (erwarteRecords) {
            QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_QXU);
            QVERIFY(!f->ToolBar_Settings->isVisible());
            QVERIFY(dm->session.LoginIstAngemeldet);
            QVERIFY(fx.tdm().FThreadDatenAusCloud);
            QCOMPARE(dm->session.LoginFirmaPin, QStringLiteral("5150"));
            QCOMPARE(dm->session.LoginUserPW, QStringLiteral("pw1"));
            QCOMPARE(dm->session.LoginPersonalID, 0);
            QCOMPARE(f->label_Firmaname->text(), QStringLiteral("Firma Nord"));
            QCOMPARE(f->Label_UserName->text(), QStringLiteral("Anna Berg"));
        } else {
            QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
            QVERIFY(f->ToolBar_Settings->isVisible());
            QVERIFY(!dm->session.LoginIstAngemeldet);
            QVERIFY(!fx.tdm().FThreadDatenAusCloud);
            QVERIFY(!f->Image_Synch->isVisible());
        }
        if (immerAnmelden) {
            // The stored login stays in the fields; only the password is asked for.
            QCOMPARE(f->Edit_userKurz->text(), QStringLiteral("Anna"));
            QCOMPARE(f->Edit_FirmaKennwort->text(), QStringLiteral("geheim"));
            // Focus goes to the user password field, so the user can type it right away.
            QCOMPARE(QApplication::focusWidget(), f->Edit_userKennwort);
            // Logged out: the session keeps neither password meanwhile.
            QVERIFY(dm->session.LoginFirmaPW.isEmpty());
            QVERIFY(dm->session.LoginUserPW.isEmpty());
        } else if (!erwarteRecords) {
            // A stored login that fails on its own records 0 under tenant 12.
            QCOMPARE(fx.tdm().GrundlagenLeseINT(12, QStringLiteral("User_Anmeldung_OK"), -1), 0);
        }
    }

    // The keys of the stored tenant are shown, not the defaults.
    void schluesselDesMandanten()
    {
        // Only the last login is stored, with no company login, so the settings page shows. The
        // keys come from tenant 12 (11, 22, 33 read as "112233"), while the user short name stays
        // the sample "Palk".
        MainFormFixture fx;
        fx.merkeLetztenLogin(12, QStringLiteral("Anna"));
        fx.tdm().GrundlagenSchreibeINT(12, QStringLiteral("Crypto1"), 11);
        fx.tdm().GrundlagenSchreibeINT(12, QStringLiteral("Crypto2"), 22);
        fx.tdm().GrundlagenSchreibeINT(12, QStringLiteral("Crypto3"), 33);
        TMainForm *f = fx.zeige();
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
        QCOMPARE(f->Edit_Crypto1->text() + f->Edit_Crypto2->text() + f->Edit_Crypto3->text(), QStringLiteral("112233"));
        QCOMPARE(f->Edit_userKurz->text(), QStringLiteral("Palk"));
    }

    // A database that cannot be read when the window is first shown: the
    // user is told, and the window stays.
    void kaputteDatenbankBeimZeigen()
    {
        MainFormFixture fx;
        // Without the MandantenLogIn table the stored login cannot be read during showing. Exactly
        // one message is shown, no login takes place and no run starts.
        fx.store().exec(QStringLiteral("DROP TABLE MandantenLogIn"));
        TMainForm *f = fx.zeige();

        QVERIFY(f->isVisible());
        QCOMPARE(fx.dialogs().meldungen.size(), 1);
        QVERIFY(fx.dialogs().meldungen.first().startsWith(TMainForm::MeldungAktionFehlgeschlagen));
        QVERIFY(!dm->session.LoginIstAngemeldet);
        QVERIFY(!fx.tdm().FThreadDatenAusCloud);
    }
};

QTEST_MAIN(TestStartansicht)
#include "tst_startansicht.moc"
