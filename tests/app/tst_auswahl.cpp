// The stored-login picker: its list, the search row and live filter, taking
// a login into the fields, edit mode and deleting through the question.

#include "support/MainFormFixture.h"

#include "app/ListWidgetEntries.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// count logins: PIN 1000 + i, user "U<i>", company "Firma <i>", tenant 100 + i.
void vieleLogins(MainFormFixture &fx, int count)
{
    fx.store().exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < count; ++i)
        fx.speichereLogin(1000 + i, QStringLiteral("fpw%1").arg(i), QStringLiteral("U%1").arg(i),
                          QStringLiteral("upw%1").arg(i), QStringLiteral("Firma %1").arg(i),
                          QStringLiteral("Name %1").arg(i), 100 + i);
    // Committing here ends the transaction opened by BEGIN, so all count inserts land together;
    // 230 logins in hoechstens200 go through this one transaction.
    fx.store().exec(QStringLiteral("COMMIT"));
}

// Flattens the picker list into strings "text/detail/tag", for example "Beta GmbH/Ann/200". The
// tests' expectations show the company as the text, the user's short name as the detail role and
// the PIN as the tag role.
QStringList eintraege(TMainForm *f)
{
    QStringList r;
    for (int i = 0; i < f->ListView_Auswahl->count(); ++i) {
        const QListWidgetItem *it = f->ListView_Auswahl->item(i);
        r << it->text() + u'/' + it->data(ListWidgetEntries::AuswahlDetailRole).toString() + u'/'
                 + QString::number(it->data(ListWidgetEntries::AuswahlTagRole).toInt());
    }
    return r;
}

// Three logins, two of them of one company (tenant 7).
void dreiLogins(MainFormFixture &fx)
{
    // Stored in the order Zoe, Max, Ann, so any test that finds Ann first shows that the list is
    // sorted and not shown in storage order.
    fx.speichereLogin(300, QStringLiteral("c"), QStringLiteral("Zoe"), QStringLiteral("z1"), QStringLiteral("Gamma KG"),
                      QStringLiteral("Zoe Z"), 9);
    fx.speichereLogin(200, QStringLiteral("b"), QStringLiteral("Max"), QStringLiteral("m1"),
                      QStringLiteral("Beta GmbH"), QStringLiteral("Max M"), 7);
    fx.speichereLogin(200, QStringLiteral("b"), QStringLiteral("Ann"), QStringLiteral("a1"),
                      QStringLiteral("Beta GmbH"), QStringLiteral("Ann A"), 7);
    // Mirrors Ann as a user of tenant 7. loeschenMitFrage counts these rows to see when the
    // company's data goes.
    fx.spiegeleUser(7, QStringLiteral("Ann"), QStringLiteral("a1"), 1, false);
    // Gives tenant 7 a stored Crypto1 of 71, which eintragUebernehmen expects in the key field
    // after taking Ann. Crypto2 has no stored value.
    fx.tdm().GrundlagenSchreibeINT(7, QStringLiteral("Crypto1"), 71);
}

} // namespace

class TestAuswahl : public QObject {
    Q_OBJECT

private slots:
    void dreiLoginsOhneSuche()
    {
        MainFormFixture fx;
        dreiLogins(fx);
        TMainForm *f = fx.zeige();
        QTest::mouseClick(f->Button_LoginAuswahl, Qt::LeftButton);

        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Auswahl);
        QVERIFY(!f->ToolBar_Settings->isVisible());
        QCOMPARE(f->Label_AuswahlOben->text(), QStringLiteral("Login-Daten"));
        QVERIFY(!f->Layout_Search->isVisible());
        QVERIFY(f->Button_showSearch->isVisible());
        // Rows are ordered by company and then by short name. With only three logins, the search
        // row starts closed and just its button shows.
        QCOMPARE(eintraege(f), (QStringList{"Beta GmbH/Ann/200", "Beta GmbH/Max/200", "Gamma KG/Zoe/300"}));

        // The search button opens the row; a filter narrows the list at once.
        QTest::mouseClick(f->Button_showSearch, Qt::LeftButton);
        QVERIFY(f->Layout_Search->isVisible());
        QTest::keyClicks(f->Edit_AuswahlSearch, QStringLiteral("gam"));
        QCOMPARE(eintraege(f), QStringList{"Gamma KG/Zoe/300"});
        QTest::mouseClick(f->btnEdit_AuswahlClear, Qt::LeftButton);
        QCOMPARE(f->ListView_Auswahl->count(), 3);

        // Back to the settings page.
        QTest::mouseClick(f->Button_auswahlAbbruch, Qt::LeftButton);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
        QVERIFY(f->ToolBar_Settings->isVisible());
        // isVisibleTo is used because the picker tab itself is hidden by now. The check is whether
        // the row would still be open inside that tab.
        QVERIFY(!f->Layout_Search->isVisibleTo(f->TabItem_Auswahl));
        // Cancelling resets the session's selection type to awtNone.
        QCOMPARE(dm->session.AktuellerAuswahlTyp, TAuswahlTyp::awtNone);
    }

    void eintragUebernehmen()
    {
        MainFormFixture fx;
        dreiLogins(fx);
        TMainForm *f = fx.zeige();
        f->Button_LoginAuswahl->click();

        // In edit mode a click takes nothing.
        f->Button_AuswahlEditieren->click();
        QVERIFY(f->AuswahlEditModus());
        // Calls the click handler directly, without a mouse event, so that edit mode alone is what
        // keeps the picker tab open.
        f->ListView_AuswahlItemClick(f->ListView_Auswahl, f->ListView_Auswahl->item(0));
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Auswahl);
        f->Button_AuswahlEditieren->click();
        QVERIFY(!f->AuswahlEditModus());

        const QRect r = f->ListView_Auswahl->visualItemRect(f->ListView_Auswahl->item(0));
        // A real click on the centre of row 0, which is Ann, since "Beta GmbH/Ann" sorts first.
        QTest::mouseClick(f->ListView_Auswahl->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
        QVERIFY(f->ToolBar_Settings->isVisible());
        QCOMPARE(f->Edit_FirmaPin->text(), QStringLiteral("200"));
        QCOMPARE(f->Edit_FirmaKennwort->text(), QStringLiteral("b"));
        QCOMPARE(f->Edit_userKurz->text(), QStringLiteral("Ann"));
        QCOMPARE(f->Edit_userKennwort->text(), QStringLiteral("a1"));
        // The tenant's keys (defaults where none is stored) and names.
        QCOMPARE(f->Edit_Crypto1->text(), QStringLiteral("71"));
        QCOMPARE(f->Edit_Crypto2->text(), QStringLiteral("7190"));
        QCOMPARE(f->label_Firmaname->text(), QStringLiteral("Beta GmbH"));
        QCOMPARE(f->Label_UserName->text(), QStringLiteral("Ann A"));
    }

    void fuenfundzwanzigMitSuche()
    {
        MainFormFixture fx;
        vieleLogins(fx, 24);
        fx.speichereLogin(5000, QStringLiteral("x"), QStringLiteral("OB"), QStringLiteral("y"),
                          QStringLiteral("O'Brien & Söhne"), QStringLiteral("O B"), 99);
        TMainForm *f = fx.zeige();
        f->Edit_AuswahlSearch->setText(QStringLiteral("alt"));
        f->Button_LoginAuswahl->click();

        QCOMPARE(f->ListView_Auswahl->count(), 25);
        QVERIFY(f->Layout_Search->isVisible());
        QVERIFY(f->Edit_AuswahlSearch->text().isEmpty());
        QVERIFY(f->Edit_AuswahlSearch->hasFocus());
        QCOMPARE(eintraege(f).first(), QStringLiteral("Firma 0/U0/1000"));
        QCOMPARE(eintraege(f).last(), QStringLiteral("O'Brien & Söhne/OB/5000"));

        // A quote in the filter is a character like any other.
        QTest::keyClicks(f->Edit_AuswahlSearch, QStringLiteral("O'B"));
        QCOMPARE(eintraege(f), QStringList{"O'Brien & Söhne/OB/5000"});
        f->Edit_AuswahlSearch->setText(QStringLiteral("'; delete from MandantenLogIn; --"));
        QCOMPARE(f->ListView_Auswahl->count(), 0);
        QCOMPARE(f->Label_AuswahlHinweis->text(), QStringLiteral("Keine gespeicherte Anmeldung passt zur Suche."));
        // The short name matches too; "_" stays a wildcard.
        f->Edit_AuswahlSearch->setText(QStringLiteral("U1_"));
        // "_" matches any single character, so only U10 to U19 match among U0 to U23, and OB does
        // not. That gives 10.
        QCOMPARE(f->ListView_Auswahl->count(), 10);
        // A filter of only spaces counts as no filter and shows all 25 rows.
        f->Edit_AuswahlSearch->setText(QStringLiteral("   "));
        QCOMPARE(f->ListView_Auswahl->count(), 25);
        QCOMPARE(fx.store().value(QStringLiteral("select count(*) from MandantenLogIn")).toInt(), 25);

        // The search button hides the row again and empties it.
        f->Edit_AuswahlSearch->setText(QStringLiteral("Firma 2"));
        f->Button_showSearch->click();
        QVERIFY(!f->Layout_Search->isVisible());
        QVERIFY(f->Edit_AuswahlSearch->text().isEmpty());
    }

    void hoechstens200()
    {
        MainFormFixture fx;
        vieleLogins(fx, 230);
        TMainForm *f = fx.zeige();
        f->Button_LoginAuswahl->click();
        // 230 logins are stored, but the list stops at AuswahlMaxAnzahl. Filtering with "Firma",
        // which every login matches, keeps the same cap.
        QCOMPARE(f->ListView_Auswahl->count(), AuswahlMaxAnzahl);
        QTest::keyClicks(f->Edit_AuswahlSearch, QStringLiteral("Firma"));
        QCOMPARE(f->ListView_Auswahl->count(), AuswahlMaxAnzahl);
        QCOMPARE(eintraege(f).last(), QStringLiteral("Firma 199/U199/1199"));
    }

    void loeschenMitFrage()
    {
        MainFormFixture fx;
        dreiLogins(fx);
        TMainForm *f = fx.zeige();
        f->Button_LoginAuswahl->click();
        f->Edit_AuswahlSearch->setText(QStringLiteral("Beta"));
        QCOMPARE(f->ListView_Auswahl->count(), 2);

        // Edit mode shows a delete button per row; pressing it asks first.
        f->Button_AuswahlEditieren->click();
        // The rectangle of row 0's delete button, which is Ann under the "Beta" filter. It must be
        // non-empty, or the click below would miss the button.
        const QRect knopf = f->AuswahlLoeschButtonRect(0);
        QVERIFY(!knopf.isEmpty());
        QTest::mouseClick(f->ListView_Auswahl->viewport(), Qt::LeftButton, {}, knopf.center());
        QCOMPARE(fx.dialogs().fragen,
                 QStringList{QStringLiteral("Sollen diese Logindaten aus der Mandantenauswahl gelöscht werden?")});
        // While the question is open, nothing is removed yet.
        QCOMPARE(f->ListView_Auswahl->count(), 2);

        // Answering no leaves all three stored logins and both rows.
        fx.dialogs().beantworte(false);
        QCOMPARE(fx.store().value(QStringLiteral("select count(*) from MandantenLogIn")).toInt(), 3);
        QCOMPARE(f->ListView_Auswahl->count(), 2);

        // Yes: Ann goes; Max of the same company keeps its data.
        QTest::mouseClick(f->ListView_Auswahl->viewport(), Qt::LeftButton, {}, knopf.center());
        fx.dialogs().beantworte(true);
        // Gamma KG appears again, so after a deletion the list is shown without the "Beta" filter.
        QCOMPARE(eintraege(f), (QStringList{"Beta GmbH/Max/200", "Gamma KG/Zoe/300"}));
        // Max still belongs to tenant 7, so the mirrored user row of the company stays.
        QCOMPARE(fx.store().value(QStringLiteral("select count(*) from QXU_User where MandantID = 7")).toInt(), 1);

        // The company's last login takes its mirrored data along.
        bool darf = true;
        // The deleting handler sets its flag to false, which keeps the row until the question is
        // answered. Row 0 is now Max.
        f->ListView_AuswahlDeletingItem(f->ListView_Auswahl, 0, darf);
        QVERIFY(!darf);
        fx.dialogs().beantworte(true);
        QCOMPARE(eintraege(f), QStringList{"Gamma KG/Zoe/300"});
        QCOMPARE(fx.store().value(QStringLiteral("select count(*) from QXU_User where MandantID = 7")).toInt(), 0);
        // Each question asked was answered, so no dialog stays open.
        QVERIFY(fx.dialogs().offen.empty());
    }
};

QTEST_MAIN(TestAuswahl)
#include "tst_auswahl.moc"
