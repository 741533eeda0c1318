// Group filters that SQLite reads otherwise than a reading of quotes and
// brackets guesses (":a(')" is one parameter to SQLite, quote and all), that
// hold a parameter or a NUL, run a statement of their own or read another
// table, each through the three ways a list is read: its statement, its
// first rows picked in slices (a large list) and its copy in memory.
// Whatever the text, the fill ends, no table changes, and the list shows
// exactly the rows SQLite gives for the filter in its parentheses, or none
// when the filter is refused.

#include "records/ListenModell.h"
#include "support/ListenKlick.h"
#include "support/ModellZeilen.h"
#include "support/RecordsFixture.h"
#include "support/Wachhund.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

using modell::texte;

bool fehlerfrei(const TListenModell *m)
{
    for (int i = 0; i < m->Count(); ++i)
        if (m->Eintrag(i).IstHeader)
            return false;
    return true;
}

} // namespace

class TestGruppenfilter : public QObject {
    Q_OBJECT

private slots:
    void feindlicherFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("angenommen");
        const QString nul(QChar(0));
        QTest::newRow("zweite Anweisung hinter :a(')") << ":a(')); delete from Geheim; select [']) " << false;
        QTest::newRow("Kommentar hinter :a(')") << ":a(')) or (1 /* ' ) */" << false;
        QTest::newRow("bloßer Parameter") << "OBJ_ID <= :n" << false;
        // The copy binds :n itself, the statement does not.
        QTest::newRow("bloßer Parameter oder") << "OBJ_ID <= :n or Text3 = 'G'" << false;
        QTest::newRow("bloßer Parameter, null") << ":n is null" << false;
        QTest::newRow("Parameter ohne Namen") << "? is null" << false;
        QTest::newRow("NUL hinter :a(')") << ":a(')) " + nul + " [']) " << false;
        QTest::newRow("NUL am Ende") << "Text3 = 'G'" + nul << false;
        QTest::newRow("$a(' und zweite Anweisung") << "$a(')); delete from Geheim; select [']) " << false;
        QTest::newRow("@a(\" und Kommentar") << "@a(\")) or (1 /* \" ) */" << false;
        QTest::newRow("#a([ und Kommentar") << "#a([)) or (1 /* ] ) */" << false;
        QTest::newRow("zweite Anweisung") << "Text3 = 'G'); delete from Geheim; select (1" << false;
        QTest::newRow("andere Tabelle") << "exists (select 1 from Geheim)" << false;
        QTest::newRow("Zeilenkommentar frisst die Klammer") << "Text3 = 'G' or 1 --" << false;
        // What SQLite reads as a comment or a text stays one.
        QTest::newRow("Semikolon im Kommentar") << "Text3 = 'G' /* ; delete from Geheim */" << true;
        QTest::newRow("Parameter im Text") << "Text3 = ':a(' or upper(Text3) = 'R'" << true;
    }

    void feindlicherFilter()
    {
        QFETCH(QString, filter);
        QFETCH(bool, angenommen);
        // A statement text that made no progress once spun for ever.
        const Wachhund wache(30000, QTest::currentDataTag());
        RecordsFixture fx;
        fx.demo();
        fx.store().exec(QStringLiteral("create table Geheim (x); insert into Geheim values (1), (2), (3)"));
        fx.filter(RecordsFixture::M1, 1, 10, filter);
        fx.gruppenFilter(RecordsFixture::M1, 1, 5, 10, 1);
        // The rows the filter lets through, asked of SQLite.
        QStringList erwartet;
        if (angenommen)
            for (const QVariantList &z : fx.store().rows(
                     QStringLiteral("select Sortierung from QXU_SyncTabelle where MandantID = 11 and PLD_ID = 10 and (")
                     + filter + QStringLiteral(") order by upper(Sortierung)")))
                erwartet << z.at(0).toString();
        const QString vorher = fx.store().dataDump();

        // Every way is tried, and what went wrong in each is told at the end.
        QStringList fehler;
        for (const QString &weg :
             {QStringLiteral("Anweisung"), QStringLiteral("Vorauswahl"), QStringLiteral("Kopie")}) {
            TSorvantoListe *f = fx.neueListe();
            f->TableUserBerID = 5;
            f->VorauswahlAbZeilen = weg == QLatin1String("Vorauswahl") ? 1 : 1'000'000;
            f->VorauswahlScheibeIds = 2;
            f->SchnellwegMaxZeilen = weg == QLatin1String("Kopie") ? 1'000'000 : 0;
            // The copy is read once the statement fills its limit.
            f->MaxListenEintraege = weg == QLatin1String("Kopie") ? 1 : 200;
            f->StarteDatenanzeige(-1, false);
            oeffne(f, QStringLiteral("Kunden"));
            QElapsedTimer zeit;
            zeit.start();
            while ((f->ListeWirdGeladen() || f->ListenKopieImBau()) && zeit.elapsed() < 10000)
                QCoreApplication::processEvents();
            if (f->ListeWirdGeladen() || f->ListenKopieImBau())
                fehler << weg + QStringLiteral(": still reading");
            if (weg == QLatin1String("Kopie")) {
                f->MaxListenEintraege = 200;
                const int vorherKopie = f->SchnellwegFuellungen();
                f->StarteDatenanzeige(-1, false);
                if ((f->SchnellwegFuellungen() == vorherKopie + 1) != (angenommen && !erwartet.isEmpty()))
                    fehler << weg + QStringLiteral(": the copy answered ")
                                  + QString::number(f->SchnellwegFuellungen() - vorherKopie) + QStringLiteral(" times");
            }
            if (!fehlerfrei(f->ModellRechts()))
                fehler << weg + QStringLiteral(": the fill failed");
            if (texte(f->ModellRechts()) != erwartet)
                fehler << weg + QStringLiteral(": shows [") + texte(f->ModellRechts()).join(QStringLiteral(", "))
                              + QStringLiteral("] instead of [") + erwartet.join(QStringLiteral(", "))
                              + QStringLiteral("]");
            if (fx.store().dataDump() != vorher)
                fehler << weg + QStringLiteral(": tables changed, Geheim holds ")
                              + fx.store().value(QStringLiteral("select count(*) from Geheim")).toString()
                              + QStringLiteral(" rows");
        }
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestGruppenfilter)
#include "tst_gruppenfilter.moc"
