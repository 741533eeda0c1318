// Sort direction and search text belong to the company and the user who
// stored them: after a login as another user of the same company (a new
// list form, as the login makes one) the list opens the way that user left
// it, never with the text the one before typed.

#include "records/ListenModell.h"
#include "support/ModellZeilen.h"
#include "support/RecordsFixture.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

using modell::texte;

// A new list form for the user, as a login builds it, on the customers'
// list (list 10) of the company.
TSorvantoListe *kundenAls(RecordsFixture &fx, const QString &user, int mandant = RecordsFixture::M1)
{
    TSorvantoListe *f = fx.neueListe();
    f->UserKurz = user;
    f->MandantID = mandant;
    f->StarteDatenanzeige(-1, false);
    for (int i = 0; i < f->ModellRechts()->Count(); ++i)
        if (f->ModellRechts()->Eintrag(i).Tag == 10) {
            f->ListView_RechtsItemClick(i);
            return f;
        }
    return nullptr;
}

void sucheTippen(TSorvantoListe *f, const QString &text)
{
    if (f->Layout_Search->isHidden())
        QTest::mouseClick(f->Button_showSearch, Qt::LeftButton);
    for (const QChar c : text)
        f->Edit_AuswahlSearch->insert(QString(c));
    QTRY_VERIFY(!f->SucheAnstehend());
}

} // namespace

class TestSuchtextNutzer : public QObject {
    Q_OBJECT

private slots:
    void jeFirmaUndNutzer()
    {
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = kundenAls(fx, QStringLiteral("anna"));
        QVERIFY(f);
        sucheTippen(f, QStringLiteral("adler"));
        QCOMPARE(texte(f->ModellRechts()), QStringList{"Adler KG"});
        QTest::mouseClick(f->Button_sortierung, Qt::LeftButton);
        QCOMPARE(f->SortierungTag(), 1);

        // Another user of the company: the whole list, ascending, and what
        // he types is his text alone (not appended to hers).
        f = kundenAls(fx, QStringLiteral("bert"));
        QVERIFY(f);
        QCOMPARE(f->Edit_AuswahlSearch->text(), QString());
        QCOMPARE(f->SortierungTag(), 0);
        QCOMPARE(texte(f->ModellRechts()), (QStringList{"Adler KG", "Müller GmbH", "zeppelin AG"}));
        sucheTippen(f, QStringLiteral("zepp"));
        QCOMPARE(f->Edit_AuswahlSearch->text(), QStringLiteral("zepp"));
        QCOMPARE(texte(f->ModellRechts()), QStringList{"zeppelin AG"});

        // Each finds his own again.
        f = kundenAls(fx, QStringLiteral("anna"));
        QCOMPARE(f->Edit_AuswahlSearch->text(), QStringLiteral("adler"));
        QCOMPARE(f->SortierungTag(), 1);
        QCOMPARE(texte(f->ModellRechts()), QStringList{"Adler KG"});
        f = kundenAls(fx, QStringLiteral("bert"));
        QCOMPARE(f->Edit_AuswahlSearch->text(), QStringLiteral("zepp"));
        QCOMPARE(f->SortierungTag(), 0);

        // The same short name in another company is another user.
        f = kundenAls(fx, QStringLiteral("anna"), RecordsFixture::M2);
        QVERIFY(f);
        QCOMPARE(f->Edit_AuswahlSearch->text(), QString());
        QCOMPARE(f->SortierungTag(), 0);

        // Leaving the list with the back arrow empties only his text.
        f = kundenAls(fx, QStringLiteral("bert"));
        QTest::mouseClick(f->Button_Retour, Qt::LeftButton);
        f = kundenAls(fx, QStringLiteral("bert"));
        QCOMPARE(f->Edit_AuswahlSearch->text(), QString());
        f = kundenAls(fx, QStringLiteral("anna"));
        QCOMPARE(f->Edit_AuswahlSearch->text(), QStringLiteral("adler"));
    }
};

QTEST_MAIN(TestSuchtextNutzer)
#include "tst_suchtextnutzer.moc"
