// A record's detail and the ways through the lists: every display type in
// the German locale, skipped values, child lists, the stack through three
// levels and back, the split view, and the text window.

#include "records/ListenModell.h"
#include "support/ListenKlick.h"
#include "support/ModellZeilen.h"
#include "support/RecordsFixture.h"

#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

using modell::texte;
using modell::zeile;

// Returns the first entry of the model whose caption equals bez, or null when none has it; several
// tests rely on the null to prove that a field was left out of the detail.
const TListenEintrag *feld(const TListenModell *m, const QString &bez)
{
    // A linear scan in model order, so with two entries of the same caption the upper one wins.
    for (int i = 0; i < m->Count(); ++i)
        if (m->Eintrag(i).Bezeichnung == bez)
            return &m->Eintrag(i);
    return nullptr;
}

using Ebenen = QList<QPair<int, bool>>;

} // namespace

// Each slot builds its own RecordsFixture and form, so no data or navigation state carries from
// one test to the next.
class TestDetail : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every slot: the German default locale is what makes numbers read 5.678,25
    // and dates 05.03.2024 in all expectations below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // Opens the demo list Kunden and its record Müller GmbH and checks the whole detail: a journal
    // notice, header, every value type, the child lists and the documents, in that order.
    void alleAnzeigetypen()
    {
        RecordsFixture fx;
        fx.demo();
        // Angebot.pdf is set up both as a registered file and as a local file under the same key
        // c1.pdf, yet the expected texts list it only once.
        fx.registerDatei(RecordsFixture::M1, 1, 10, 0, QStringLiteral("pdf"), QStringLiteral("Angebot.pdf"),
                         QStringLiteral("c1.pdf"));
        fx.lokaleDatei(RecordsFixture::M1, 10, 1, QStringLiteral("pdf"), QStringLiteral("Angebot.pdf"),
                       QStringLiteral("c1.pdf"), true);
        fx.lokaleDatei(RecordsFixture::M1, 10, 1, QStringLiteral("JPEG"), QStringLiteral("Foto.jpg"),
                       QStringLiteral("c2.jpg"), false);
        // One journal row for record 1 of list 10 is what puts the notice "geänderter Datensatz
        // wird verarbeitet" at the very top.
        fx.journal(RecordsFixture::M1, 10, 1, 0, false);
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));
        // A record click leaves the list view for the detail view.
        QVERIFY(!f->bListenAnsicht);

        const TListenModell *m = f->ModellRechts();
        // Texts starting with # are headers, as the Stammkunde header checked in textfenster
        // shows; the fields Leer, Intern and Kein Feld are missing from this list on purpose.
        QCOMPARE(texte(m), (QStringList{"#geänderter Datensatz wird verarbeitet",
                                        "#Stammkunde",
                                        "Müller GmbH",
                                        "Zweizeilige\nNotiz",
                                        "8",
                                        "5.678,25",
                                        "05.03.2024",
                                        "05.03.2024 14:30:00",
                                        "Hauptstraße 1, 12345 Musterstadt",
                                        "+49 30 123456",
                                        "info@mueller.example",
                                        "https://mueller.example",
                                        "Ein langer Text",
                                        "09:15:00",
                                        "abc",
                                        "#Weiterführend...",
                                        "Ansprechpartner",
                                        "Geräte des Kunden",
                                        "#Dokumente",
                                        "Foto.jpg",
                                        "Angebot.pdf"}));
        // Captions, colour letters, kinds and the field-action mark.
        QCOMPARE(feld(m, "Betrag")->FarbeText1, QRgb(0xFFE94130));
        // Type 4 is the decimal type, the same number wertFormatieren uses for its Dezimal rows.
        QCOMPARE(feld(m, "Betrag")->TextDatenTyp, QStringLiteral("4"));
        // Only address, phone, mail and web carry the action mark; plain text, long text and time
        // do not.
        for (const char *mitAktion : {"Adresse", "Telefon", "E-Mail", "Web"})
            QVERIFY2(feld(m, mitAktion)->AccessoryVisible, mitAktion);
        for (const char *ohne : {"Name", "Langtext", "Uhrzeit"})
            QVERIFY2(!feld(m, ohne)->AccessoryVisible, ohne);
        QVERIFY(!feld(m, "Leer"));   // blank
        QVERIFY(!feld(m, "Intern")); // shown only in the editor
        QVERIFY(!feld(m, "Kein Feld"));
        // Child lists: direct (accepts records) and through the parent definition.
        const TListenEintrag &ansprech = m->Eintrag(zeile(m, "Ansprechpartner"));
        // Child-list entries carry the kind -1000 and the child list's number in Tag; 30 is the
        // number that splitview sees reported when Ansprechpartner opens.
        QCOMPARE(ansprech.TextDatenTyp, QStringLiteral("-1000"));
        QCOMPARE(ansprech.Tag, 30);
        // A direct child list is keyed by OBJ_ID and accepts new records ("1").
        QCOMPARE(ansprech.TextFeldnameID, QStringLiteral("OBJ_ID"));
        QCOMPARE(ansprech.TextPARAllowEdit, QStringLiteral("1"));
        const TListenEintrag &geraete = m->Eintrag(zeile(m, "Geräte des Kunden"));
        // This child list goes through the parent definition: Müller's Text4 is matched against
        // the child's Text5, and "0" forbids new or edited records there.
        QCOMPARE(geraete.Tag, 50);
        QCOMPARE(geraete.TextFeldnameID, QStringLiteral("Text4"));
        QCOMPARE(geraete.TextFeldnameChildID, QStringLiteral("Text5"));
        QCOMPARE(geraete.TextPARAllowEdit, QStringLiteral("0"));
        // Documents: registered and local once; a local one not uploaded yet.
        const TListenEintrag &doc = m->Eintrag(zeile(m, "Angebot.pdf"));
        // Documents have kind -3000 and keep the file key in TextFeldnameID.
        QCOMPARE(doc.TextDatenTyp, QStringLiteral("-3000"));
        QCOMPARE(doc.TextFeldnameID, QStringLiteral("c1.pdf"));
        QVERIFY(doc.BildVisible && !doc.Bild.isNull());
        // Toolbar: edit, delete, sign, photos.
        QVERIFY(!f->Button_Edit->isHidden());
        QVERIFY(!f->Button_Delete->isHidden());
        QVERIFY(!f->ImageButtonUnterschrift->isHidden());
        QVERIFY(!f->Layout_FotoBtn->isHidden());
        QVERIFY(f->Button_NEU->isHidden());
        QVERIFY(!f->ToolBar_Unten->isHidden());
    }

    // Adler KG (record 2) gets a registered jpg flagged as its signature, and its date field holds
    // day 0.
    void leeresDatumUndUnterschrift()
    {
        RecordsFixture fx;
        fx.demo();
        fx.registerDatei(RecordsFixture::M1, 2, 10, 1, QStringLiteral("jpg"), QStringLiteral("sign.jpg"),
                         QStringLiteral("s1.jpg"));
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, QStringLiteral("Adler KG")));
        const TListenModell *m = f->ModellRechts();
        // Day 0 counts as an empty date, and empty values produce no entry at all.
        QVERIFY(!feld(m, "Datum")); // day 0 is the empty date
        QVERIFY(texte(m).contains(QStringLiteral("#Unterschrift")));
        // The signature entry comes last, with kind -2000 and a fixed height of 100.
        const TListenEintrag &sig = m->Eintrag(m->Count() - 1);
        QCOMPARE(sig.TextDatenTyp, QStringLiteral("-2000"));
        QCOMPARE(sig.Hoehe, 100);
        QVERIFY(f->ImageButtonUnterschrift->isHidden()); // signed once
        // Once a signature exists, the level no longer allows editing, which also hides the sign
        // button.
        QVERIFY(f->LPC().Letzte()->bUnterschriftVorhanden);
        QVERIFY(!f->LPC().Letzte()->bEditierenErlaubt); // list does not allow editing after signing
    }

    // Rows give the raw value, display type, column name, decimal places and expected text: types
    // 1 text, 3 integer, 4 decimal, 5 date, 6 date-time and 12 time; types 0 and 13 give nothing.
    void wertFormatieren_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<int>("typ");
        QTest::addColumn<QString>("feldName");
        QTest::addColumn<int>("dez");
        QTest::addColumn<QString>("erwartet");
        // 5678.25 with 2 places in German reads 5.678,25; with 0 places the same value reads
        // 5.678.
        QTest::newRow("Dezimal 2") << QVariant(5678.25) << 4 << "Zahl3" << 2 << "5.678,25";
        QTest::newRow("Dezimal 0") << QVariant(5678.25) << 4 << "Zahl3" << 0 << "5.678";
        // A null value yields an empty text, whatever the type.
        QTest::newRow("Dezimal Null") << QVariant() << 4 << "Zahl3" << 2 << "";
        // In a Text column the stored text is passed through untouched, even for a numeric or date
        // type.
        QTest::newRow("Dezimal in Textspalte") << QVariant("12,5 kg") << 4 << "Text5" << 2 << "12,5 kg";
        // Integers are rounded, 7.6 to 8, and the decimal places are ignored.
        QTest::newRow("Ganzzahl gerundet") << QVariant(7.6) << 3 << "Zahl1" << 2 << "8";
        QTest::newRow("Ganzzahl in Textspalte") << QVariant("7.6") << 3 << "Text2" << 2 << "7.6";
        QTest::newRow("Datum") << QVariant("2024-03-05 00:00:00.000") << 5 << "Datum1" << 2 << "05.03.2024";
        QTest::newRow("Datum in Textspalte") << QVariant("gestern") << 5 << "Text3" << 2 << "gestern";
        QTest::newRow("Datum und Uhrzeit")
            << QVariant("2024-03-05 14:30:00.000") << 6 << "Datum2" << 2 << "05.03.2024 14:30:00";
        // A date-time at exactly midnight is shown as the date alone.
        QTest::newRow("Datum um Mitternacht")
            << QVariant("2024-03-05 00:00:00.000") << 6 << "Datum2" << 2 << "05.03.2024";
        // Times are stored on the day 1899-12-30 and only the clock part is shown.
        QTest::newRow("Uhrzeit") << QVariant("1899-12-30 09:15:00.000") << 12 << "Datum3" << 2 << "09:15:00";
        QTest::newRow("Typ 0") << QVariant("x") << 0 << "Text1" << 2 << "";
        QTest::newRow("Typ 13") << QVariant("x") << 13 << "Text1" << 2 << "";
        QTest::newRow("Text") << QVariant("Hallo") << 1 << "Text1" << 2 << "Hallo";
    }

    // Defines field 7 of list 10 with the row's type and places, then formats one value through
    // FeldWertFormatieren.
    void wertFormatieren()
    {
        QFETCH(QVariant, wert);
        QFETCH(int, typ);
        QFETCH(QString, feldName);
        QFETCH(int, dez);
        QFETCH(QString, erwartet);
        RecordsFixture fx;
        fx.feld(RecordsFixture::M1, 7, 10, QStringLiteral("Betrag"), feldName, 1, typ, QStringLiteral("S"), dez);
        TSorvantoListe *f = fx.neueListe();
        // ListenID must name the list that holds field 7, since the formatting is asked with the
        // field number only.
        f->ListenID = 10;
        // Pre-filled with "alt" so the rows expecting an empty text prove the old text is
        // replaced, not kept.
        QString text = QStringLiteral("alt");
        f->FeldWertFormatieren(wert, typ, 7, feldName, text);
        QCOMPARE(text, erwartet);
    }

    // Each row picks a record and the user's insert right and gives the expected entries from the
    // child-list header onward.
    void kindListenUndEinfuegeRegeln_data()
    {
        QTest::addColumn<QString>("datensatz");
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QStringList>("erwartet");
        // Müller has children in both; Adler one in Ansprechpartner; zeppelin none.
        QTest::newRow("Müller, mit Einfügen")
            << "Müller GmbH" << true << QStringList{"#Weiterführend...", "Ansprechpartner", "Geräte des Kunden"};
        QTest::newRow("Müller, ohne Einfügen")
            << "Müller GmbH" << false << QStringList{"#Weiterführend...", "Ansprechpartner", "Geräte des Kunden"};
        QTest::newRow("Adler, ohne Einfügen")
            << "Adler KG" << false << QStringList{"#Weiterführend...", "Ansprechpartner"};
        // With the insert right, Ansprechpartner shows even without children because that relation
        // accepts new records; Geräte, which forbids them, does not.
        QTest::newRow("zeppelin, mit Einfügen")
            << "zeppelin AG" << true << QStringList{"#Weiterführend...", "Ansprechpartner"};
        // The header stands even without entries.
        QTest::newRow("zeppelin, ohne Einfügen") << "zeppelin AG" << false << QStringList{"#Weiterführend..."};
    }

    void kindListenUndEinfuegeRegeln()
    {
        QFETCH(QString, datensatz);
        QFETCH(bool, insert);
        QFETCH(QStringList, erwartet);
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe();
        // Set before StarteDatenanzeige so the first display already follows the insert right.
        f->bBerechtigtInsert = insert;
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, datensatz));
        const QStringList alle = texte(f->ModellRechts());
        const int ab = alle.indexOf(QStringLiteral("#Weiterführend..."));
        QVERIFY(ab >= 0);
        // Only the tail from the header is compared, so the record's other fields do not matter
        // here.
        QCOMPARE(alle.mid(ab), erwartet);
    }

    // The user's group 5 is given lists 10 and 50 only, so the child list 30 (Ansprechpartner)
    // must vanish while 50 stays.
    void kindListeNichtSichtbarFuerGruppe()
    {
        RecordsFixture fx;
        fx.demo();
        fx.gruppenListe(RecordsFixture::M1, 1, 5, 10);
        fx.gruppenListe(RecordsFixture::M1, 2, 5, 50);
        TSorvantoListe *f = fx.neueListe();
        // Without this switch off, all lists would show regardless of the group.
        f->ZeigeAlleListen = false;
        f->TableUserBerID = 5;
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));
        const QStringList alle = texte(f->ModellRechts());
        QVERIFY(!alle.contains(QStringLiteral("Ansprechpartner")));
        QVERIFY(alle.contains(QStringLiteral("Geräte des Kunden")));
    }

    // Walks list, record, child list through the parent definition and child record, then back
    // four times, recording each level change.
    void stapelDreiEbenenUndZurueck()
    {
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe();
        Ebenen ebenen;
        // Collects each reported pair of list number and whether a list (true) or a record (false)
        // is shown.
        f->QXUGibListenEbene = [&](QObject *, int id, bool la) { ebenen << qMakePair(id, la); };
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        // Stufe counts the levels on the stack: 1 for the list of lists, one more per click.
        QCOMPARE(f->LPC().Stufe(), 2);
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));
        QCOMPARE(f->LPC().Stufe(), 3);
        QCOMPARE(f->Label_Top->text(), QStringLiteral("Kunden"));

        // Through the parent definition: the child list keyed by Müller's Text4.
        QVERIFY(klicke(f, QStringLiteral("Geräte des Kunden")));
        QCOMPARE(f->LPC().Stufe(), 4);
        // ObjektID 17 is Müller's Text4 value; ParentID stays 0 because this relation is not keyed
        // by the record number.
        QCOMPARE(f->ObjektID, 17);
        QCOMPARE(f->ParentID, 0);
        QVERIFY(f->LPC().Letzte()->bIstParentDefEintrag);
        QCOMPARE(f->LPC().Letzte()->ChildWertID, 17);
        QVERIFY(!f->LPC().Letzte()->bParentEditierenErlaubt);
        QCOMPARE(texte(f->ModellRechts()), QStringList{"Bohrmaschine"});
        QCOMPARE(f->Label_Top->text(), QStringLiteral("Geräte des Kunden"));
        QVERIFY(klicke(f, QStringLiteral("Bohrmaschine")));
        QCOMPARE(f->LPC().Stufe(), 5);
        QVERIFY(texte(f->ModellRechts()).contains(QStringLiteral("Bohrmaschine")));
        // The relation's "0" clears bParentEditierenErlaubt, and the edit button follows it.
        QVERIFY(f->Button_Edit->isHidden()); // the relation forbids editing

        // Four backs take the stack from level 5 to level 1.
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(f->Button_Retour, Qt::LeftButton);
        QCOMPARE(f->LPC().Stufe(), 1);
        QCOMPARE(f->ListenID, 0);
        QCOMPARE(texte(f->ModellRechts()), (QStringList{"Aufträge", "Kunden", "Geräte"}));
        // Each step, forward and back, reports exactly once, so the back path mirrors the forward
        // one.
        QCOMPARE(ebenen, (Ebenen{{0, true},
                                 {10, true},
                                 {10, false},
                                 {50, true},
                                 {50, false},
                                 {50, true},
                                 {10, false},
                                 {10, true},
                                 {0, true}}));

        // The direct child list shows only this record's children.
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));
        QVERIFY(klicke(f, QStringLiteral("Ansprechpartner")));
        // The direct relation filters by Müller's OBJ_ID 1, and its "1" shows the new-record
        // button.
        QCOMPARE(f->ParentID, 1);
        QCOMPARE(texte(f->ModellRechts()), (QStringList{"Frau Berg", "Herr Kurz"}));
        QVERIFY(!f->Button_NEU->isHidden());
    }

    // A record asked for directly sits alone at level 1; going back must fall to the list of lists
    // rather than fail.
    void leererStapelOhneAbsturz()
    {
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe();
        // A record asked for directly, before anything was shown.
        f->ListenID = 10;
        f->ObjektID = 1;
        f->ParentID = 0;
        f->bListenAnsicht = false;
        f->StarteDatenanzeige(-1, false);
        QVERIFY(texte(f->ModellRechts()).contains(QStringLiteral("Müller GmbH")));
        QCOMPARE(f->LPC().Stufe(), 1);
        QTest::mouseClick(f->Button_Retour, Qt::LeftButton);
        // ListenID 0 is the list of lists, whose three entries are then shown.
        QCOMPARE(f->ListenID, 0);
        QCOMPARE(texte(f->ModellRechts()).size(), 3);
    }

    void splitview()
    {
        RecordsFixture fx;
        fx.demo();
        // Gives one field three decimal places, which is why the amount later reads 5.678,250.
        fx.store().exec("update QXU_FelderDef set PFD_AnzDezStellen = 3 where PFD_KEY = 104");
        // A 1000 wide form turns on the split view; the left half is then 500 wide.
        TSorvantoListe *f = fx.neueListe(false, QSize(1000, 700));
        Ebenen ebenen;
        f->QXUGibListenEbene = [&](QObject *, int id, bool la) { ebenen << qMakePair(id, la); };
        f->StarteDatenanzeige(-1, false);
        // At the top level there is nothing for the left side, so it stays hidden.
        QVERIFY(f->Layout_Links->isHidden());
        QCOMPARE(texte(f->ModellRechts()).size(), 3);

        // A list: its records on the left, the right half empty.
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(!f->Layout_Links->isHidden());
        QCOMPARE(f->Layout_Links->width(), 500);
        QCOMPARE(texte(f->ModellLinks()), (QStringList{"Adler KG", "Müller GmbH", "zeppelin AG"}));
        QCOMPARE(f->ModellRechts()->Count(), 0);

        // A record on the left: its details on the right, the left list keeps its items.
        ebenen.clear();
        // A click on the left keeps the level at 2 and reports only the record, not a new list.
        QVERIFY(klickeLinks(f, QStringLiteral("Müller GmbH")));
        QCOMPARE(texte(f->ModellLinks()).size(), 3);
        QCOMPARE(f->ListView_Links->currentIndex().row(), 1);
        QVERIFY(texte(f->ModellRechts()).contains(QStringLiteral("5.678,250")));
        QCOMPARE(f->LPC().Stufe(), 2);
        QCOMPARE(ebenen, (Ebenen{{10, false}}));

        // A child list: Müller's details move left, the children show right.
        ebenen.clear();
        QVERIFY(klicke(f, QStringLiteral("Ansprechpartner")));
        QCOMPARE(f->LPC().Stufe(), 3);
        // Opening a child list reports the parent record again and then list 30 as a list.
        QCOMPARE(ebenen, (Ebenen{{10, false}, {30, true}}));
        QCOMPARE(texte(f->ModellRechts()), (QStringList{"Frau Berg", "Herr Kurz"}));
        // The left detail formats with its own list's decimal places.
        QVERIFY(texte(f->ModellLinks()).contains(QStringLiteral("5.678,250")));
        QCOMPARE(f->ListView_Links->currentIndex().row(), zeile(f->ModellLinks(), QStringLiteral("Ansprechpartner")));

        // A child record on the right, then back twice.
        QVERIFY(klicke(f, QStringLiteral("Herr Kurz")));
        QCOMPARE(f->LPC().Stufe(), 3);
        QVERIFY(!f->bListenAnsicht);
        // The first back returns to the child list at the same level; only the second drops to
        // level 2.
        QTest::mouseClick(f->Button_Retour, Qt::LeftButton);
        QCOMPARE(f->LPC().Stufe(), 3);
        QCOMPARE(texte(f->ModellRechts()), (QStringList{"Frau Berg", "Herr Kurz"}));
        QTest::mouseClick(f->Button_Retour, Qt::LeftButton);
        QCOMPARE(f->LPC().Stufe(), 2);
        QCOMPARE(texte(f->ModellLinks()).size(), 3);
        QVERIFY(texte(f->ModellRechts()).contains(QStringLiteral("Müller GmbH")));
    }

    void textfenster()
    {
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));
        // Right-clicks the middle of the entry whose first text is text1.
        const auto rechtsKlick = [&](const QString &text1) {
            const QRect r = f->ListView_Rechts->visualRect(f->ModellRechts()->index(zeile(f->ModellRechts(), text1)));
            QTest::mouseClick(f->ListView_Rechts->viewport(), Qt::RightButton, {}, r.center());
        };
        rechtsKlick(QStringLiteral("Ein langer Text"));
        // QPointer turns null once the window is deleted, which the end of the test relies on.
        QPointer<TForm_Textanzeige> fenster = f->Textanzeige();
        QVERIFY(fenster);
        QCOMPARE(fenster->TextTitel(), QStringLiteral("Langtext"));
        QCOMPARE(fenster->MemoFeld->toPlainText(), QStringLiteral("Ein langer Text"));
        rechtsKlick(QStringLiteral("+49 30 123456"));
        // A second right-click reuses the same window and only changes its title and text.
        QCOMPARE(f->Textanzeige(), fenster.data());
        QCOMPARE(fenster->TextTitel(), QStringLiteral("Telefon"));
        // Below the last entry nothing happens.
        QTest::mouseClick(f->Button_Retour, Qt::LeftButton);
        QVERIFY(klicke(f, QStringLiteral("Adler KG")));
        // Adler KG has fewer entries, so a point just above the bottom of the viewport hits none;
        // the title must stay Telefon.
        QTest::mouseClick(f->ListView_Rechts->viewport(), Qt::RightButton, {},
                          QPoint(10, f->ListView_Rechts->viewport()->height() - 2));
        QCOMPARE(fenster->TextTitel(), QStringLiteral("Telefon"));
        // A header has no value of its own: an empty text under the default title.
        QTest::mouseClick(f->Button_Retour, Qt::LeftButton);
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));
        const TListenModell *m = f->ModellRechts();
        int kopf = -1;
        for (int i = 0; i < m->Count() && kopf < 0; ++i)
            if (m->Eintrag(i).IstHeader && m->Eintrag(i).HeaderText == QLatin1String("Stammkunde"))
                kopf = i;
        QVERIFY(kopf >= 0);
        QTest::mouseClick(f->ListView_Rechts->viewport(), Qt::RightButton, {},
                          f->ListView_Rechts->visualRect(m->index(kopf)).center());
        QCOMPARE(fenster->TextTitel(), QStringLiteral("Textanzeige"));
        QCOMPARE(fenster->MemoFeld->toPlainText(), QString());
        // The window goes with the form.
        fx.listeFreigeben();
        QVERIFY(!fenster);
    }

    // The host's colours reach the list and selection screens: backgrounds
    // follow the background colour, the selection title the caption colour.
    void farbenDerFlaechen()
    {
        RecordsFixture fx;
        TSorvantoListe *f = fx.neueListe();
        const auto hintergrund = [](QWidget *w) { return w->palette().color(QPalette::Window).rgba(); };
        const auto schrift = [](QWidget *w) { return w->palette().color(QPalette::WindowText).rgba(); };
        // Each setter is checked right away against the widget palettes, without any display being
        // started.
        f->Setqxu_ColorHintergrund(0xFF123456);
        f->Setqxu_ColorBeschriftung(0xFF654321);
        f->Setqxu_ColorSchriftTop(0xFFABCDEF);
        for (QWidget *w : {static_cast<QWidget *>(f->ColorBox_qxu), static_cast<QWidget *>(f->ColorBox_Auswahl),
                           static_cast<QWidget *>(f->ColorBox_AuswahlOben), static_cast<QWidget *>(f->ColorBox_Search)})
            QCOMPARE(hintergrund(w), QRgb(0xFF123456));
        for (QWidget *w : {static_cast<QWidget *>(f->Label_AuswahlOben), static_cast<QWidget *>(f->Label_AuswahlSuche),
                           static_cast<QWidget *>(f->Label_Suche)})
            QCOMPARE(schrift(w), QRgb(0xFF654321));
        QCOMPARE(schrift(f->Label_Top), QRgb(0xFFABCDEF));
    }
};

// QTEST_MAIN provides main and runs every private slot in order; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestDetail)
#include "tst_detail.moc"
