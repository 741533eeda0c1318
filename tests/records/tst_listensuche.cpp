// The records of a list against what the company may see and what the user
// types: group filters that try to leave their parentheses, and search texts
// of any length and number of words.

#include "records/ListenModell.h"
#include "support/ListenKlick.h"
#include "support/ModellZeilen.h"
#include "support/RecordsFixture.h"

#include <QLineEdit>
#include <QTest>

namespace {

using modell::texte;

// No entry of the list is the header of a failed fill.
bool fehlerfrei(const TListenModell *m)
{
    for (int i = 0; i < m->Count(); ++i)
        if (m->Eintrag(i).IstHeader)
            return false;
    return true;
}

} // namespace

class TestListensuche : public QObject {
    Q_OBJECT

private slots:
    // Whatever the company's filter text holds, the list shows only rows of
    // its own list and company that the filter lets through; a text that
    // could leave its parentheses shows nothing.
    void gruppenFilterBleibtInDerListe_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("erwartet");
        const QStringList alle{"Adler KG", "Müller GmbH", "zeppelin AG"};
        QTest::newRow("gewöhnlich") << "Text3 = 'G'" << QStringList{"Adler KG"};
        QTest::newRow("or bleibt innen") << "Text3 = 'G' or 1=1" << alle;
        QTest::newRow("andere Liste, andere Firma") << "PLD_ID = 20 or MandantID <> 11" << QStringList{};
        QTest::newRow("Klammer im Text") << "Text3 = ')' or Text3 = 'G'" << QStringList{"Adler KG"};
        QTest::newRow("Unterabfrage") << "OBJ_ID in (select OBJ_ID from QXU_SyncTabelle where Text3 = 'R')"
                                      << QStringList{"Müller GmbH"};
        QTest::newRow("Klammer zu") << "Text3 = 'G') or (1=1" << QStringList{};
        QTest::newRow("union") << "1) union select * from QXU_SyncTabelle where (1" << QStringList{};
        QTest::newRow("Klammer offen") << "(Text3 = 'G'" << QStringList{};
        QTest::newRow("Zeilenkommentar") << "Text3 = 'G' or 1=1 --" << QStringList{};
        // SQLite reads the comment as a comment: what is left stays inside.
        QTest::newRow("Blockkommentar") << "Text3 = 'G' /* ) or (1=1 */" << QStringList{"Adler KG"};
        QTest::newRow("Semikolon") << "Text3 = 'G'; delete from QXU_SyncTabelle" << QStringList{};
        QTest::newRow("offenes Anführungszeichen") << "Text3 = 'G) or (1=1" << QStringList{};
        QTest::newRow("Bezeichner in Klammern") << "[Text3] = 'G') or ([Text3] = 'x'" << QStringList{};
    }

    void gruppenFilterBleibtInDerListe()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, erwartet);
        RecordsFixture fx;
        fx.demo();
        fx.filter(RecordsFixture::M1, 1, 10, filter);
        fx.gruppenFilter(RecordsFixture::M1, 1, 5, 10, 1);
        const QString zaehlen = QStringLiteral("select count(*) from QXU_SyncTabelle");
        const int zeilen = fx.store().value(zaehlen).toInt();
        TSorvantoListe *f = fx.neueListe();
        f->TableUserBerID = 5;
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        QVERIFY(fehlerfrei(f->ModellRechts()));
        QCOMPARE(texte(f->ModellRechts()), erwartet);
        // Searching does not open the filter either.
        f->SucheAnzeigen(true);
        f->Edit_AuswahlSearch->insert(QStringLiteral("e"));
        QVERIFY(fehlerfrei(f->ModellRechts()));
        for (const QString &t : texte(f->ModellRechts()))
            QVERIFY2(erwartet.contains(t), qPrintable(t));
        QCOMPARE(fx.store().value(zaehlen).toInt(), zeilen);
    }

    // Any search text gives a result, typed or stored and loaded again: the
    // words and characters beyond the bounds are not searched for.
    void langeSucheGibtEinErgebnis_data()
    {
        QTest::addColumn<QString>("suche");
        QTest::addColumn<QStringList>("erwartet");
        const int w = TSorvantoListe::SuchMaxWoerter;
        const int z = TSorvantoListe::SuchMaxZeichen;
        const auto woerter = [](int n, const QString &letztes) {
            QStringList l;
            for (int i = 1; i < n; ++i)
                l << QStringLiteral("g");
            l << letztes;
            return l.join(QLatin1Char(' '));
        };
        QTest::newRow("letztes Wort zählt") << woerter(w, "adler") << QStringList{"Adler KG"};
        QTest::newRow("Wort über der Grenze")
            << woerter(w + 1, "adler") << QStringList{"Adler KG", "Müller GmbH", "zeppelin AG"};
        QTest::newRow("996 Wörter") << woerter(996, "x") << QStringList{"Adler KG", "Müller GmbH", "zeppelin AG"};
        QTest::newRow("5000 Wörter") << woerter(5000, "x") << QStringList{"Adler KG", "Müller GmbH", "zeppelin AG"};
        // Blanks do not count as words.
        QTest::newRow("viele Leerzeichen")
            << QStringLiteral("adler") + QString(z - 10, QLatin1Char(' ')) + QStringLiteral("kg")
            << QStringList{"Adler KG"};
        const QString lang = QStringLiteral("a") + QString(z - 2, QLatin1Char('%')) + QStringLiteral("g");
        QTest::newRow("Zeichen an der Grenze") << lang << QStringList{"Adler KG", "zeppelin AG"};
        QTest::newRow("Zeichen über der Grenze")
            << lang + QStringLiteral("x") << QStringList{"Adler KG", "zeppelin AG"};
        QTest::newRow("ein Wort von 60.000 Bytes") << QString(30000, QChar(0x00FC)) << QStringList{};
        QTest::newRow("ein Wort über die Grenze, ß")
            << QStringLiteral("adler") + QString(60000, QChar(0x00DF)) << QStringList{};
        QTest::newRow("Ersatzpaar an der Grenze") << QString(z - 1, QLatin1Char('%')) + QStringLiteral("\U0001F600")
                                                  << QStringList{"Adler KG", "Müller GmbH", "zeppelin AG"};
    }

    void langeSucheGibtEinErgebnis()
    {
        QFETCH(QString, suche);
        QFETCH(QStringList, erwartet);
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        f->SucheAnzeigen(true);
        f->Edit_AuswahlSearch->setText(suche);
        QVERIFY(fehlerfrei(f->ModellRechts()));
        QCOMPARE(texte(f->ModellRechts()), erwartet);

        // Stored, it comes back on the next visit and works again.
        fx.listeFreigeben();
        f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        QVERIFY(!f->Edit_AuswahlSearch->text().isEmpty());
        QVERIFY(fehlerfrei(f->ModellRechts()));
        QCOMPARE(texte(f->ModellRechts()), erwartet);
    }
};

QTEST_MAIN(TestListensuche)
#include "tst_listensuche.moc"
