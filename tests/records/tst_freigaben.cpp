// What a user may do with a record, decided from the list definition, the
// rights and the flags of the level shown: on the first display of a record
// as on every redraw, and again when a button is pressed. Around it: the
// journal acts are whole or nothing, a value that cannot be written is
// reported, company-defined linking columns are used only when they name a
// data column, the pending-new notice belongs to its parent, and a redraw of
// the right half leaves the left half alone.

#include "records/FrameEditBasis.h"
#include "records/FrameEditText1.h"
#include "records/ListenModell.h"
#include "support/EditFixture.h"
#include "support/ListenKlick.h"
#include "support/ModellZeilen.h"
#include "support/RecordsFixture.h"
#include "support/TestDialogs.h"

#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {

using modell::texte;
using modell::zeile;
constexpr int M = RecordsFixture::M1;

// A picture of the widget for a person to look at, only when asked for.
void bild(QWidget *w, const QString &name)
{
    const QString ordner = qEnvironmentVariable("SORVANTO_SCREENSHOTS");
    if (ordner.isEmpty())
        return;
    // The list view lays its entries out when the events reach it.
    QCoreApplication::processEvents();
    w->grab().save(ordner + QLatin1Char('/') + name);
}

int anzahl(RecordsFixture &fx, const QString &sql)
{
    return fx.store().value(sql).toInt();
}

struct Knoepfe {
    bool edit, loeschen, signieren, foto;
    bool operator==(const Knoepfe &o) const
    {
        return edit == o.edit && loeschen == o.loeschen && signieren == o.signieren && foto == o.foto;
    }
};

Knoepfe knoepfe(const TSorvantoListe *f)
{
    return {!f->Button_Edit->isHidden(), !f->Button_Delete->isHidden(), !f->ImageButtonUnterschrift->isHidden(),
            !f->Layout_FotoBtn->isHidden()};
}

char *toString(const Knoepfe &k)
{
    return QTest::toString(QStringLiteral("edit %1 loeschen %2 signieren %3 foto %4")
                               .arg(k.edit)
                               .arg(k.loeschen)
                               .arg(k.signieren)
                               .arg(k.foto));
}

} // namespace

Q_DECLARE_METATYPE(Knoepfe)

class TestFreigaben : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // The customer "Adler KG" of the demo, with or without a signature, in a
    // list that does or does not allow editing after a signature.
    void detailKnoepfe_data()
    {
        QTest::addColumn<bool>("signiert");
        QTest::addColumn<int>("editNachSign");
        QTest::addColumn<bool>("editRecht");
        QTest::addColumn<int>("dokNurAnzeige");
        QTest::addColumn<Knoepfe>("erwartet");

        QTest::newRow("offen") << false << 0 << true << 0 << Knoepfe{true, true, true, true};
        QTest::newRow("signiert") << true << 0 << true << 0 << Knoepfe{false, false, false, true};
        QTest::newRow("signiert, danach erlaubt") << true << 1 << true << 0 << Knoepfe{true, true, false, true};
        QTest::newRow("ohne bearbeitungsrecht") << false << 0 << false << 0 << Knoepfe{false, true, false, true};
        QTest::newRow("signiert, erlaubt, ohne recht") << true << 1 << false << 0 << Knoepfe{false, false, false, true};
        QTest::newRow("dokumente nur anzeigen") << false << 0 << true << 1 << Knoepfe{true, true, true, false};
    }

    void detailKnoepfe()
    {
        QFETCH(bool, signiert);
        QFETCH(int, editNachSign);
        QFETCH(bool, editRecht);
        QFETCH(int, dokNurAnzeige);
        QFETCH(Knoepfe, erwartet);

        RecordsFixture fx;
        fx.demo();
        fx.store().exec(QStringLiteral("update QXU_ListenDef set PLD_ErlaubeEditNachSign = :e, PLD_DokNurAnzeige = :d "
                                       "where PLD_ID = 10"),
                        {{"e", editNachSign}, {"d", dokNurAnzeige}});
        if (signiert)
            fx.registerDatei(M, 2, 10, 1, QStringLiteral("jpg"), QStringLiteral("sign.jpg"), QStringLiteral("s1.jpg"));
        TestDialogs dlg;
        dlg.antwort = false;
        TSorvantoListe *f = fx.neueListe();
        f->bBerechtigtEdit = editRecht;
        QCOMPARE(f->UpdateErlaubt(10), editRecht);
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, QStringLiteral("Adler KG")));
        QVERIFY(!f->bListenAnsicht);

        // The first display already, and every redraw after it.
        if (signiert && !editNachSign)
            bild(fx.host(), QStringLiteral("signiert-erste-anzeige.png"));
        QCOMPARE(knoepfe(f), erwartet);
        QCOMPARE(f->ToolBar_Unten->isHidden(), false);
        f->StarteDatenanzeige(-1, false);
        QCOMPARE(knoepfe(f), erwartet);

        // Pressed anyway (a button left from an earlier screen): asked again.
        f->Button_Edit->click();
        QCOMPARE(f->VSB != nullptr, erwartet.edit);
        QCOMPARE(anzahl(fx, "select count(*) from QXU_SyncTabelleEDIT"), erwartet.edit ? 1 : 0);
        if (f->VSB)
            f->Button_EditAbbrechen->click();
        QCOMPARE(anzahl(fx, "select count(*) from QXU_SyncTabelleEDIT"), 0);
        f->Button_Delete->click();
        QCOMPARE(dlg.fragen.size(), erwartet.loeschen ? 1 : 0);
        f->ImageButtonUnterschrift->click();
        QCOMPARE(f->UnterschriftLayout() != nullptr, erwartet.signieren);
        QStringList meldungen;
        if (!erwartet.edit)
            meldungen << QStringLiteral("Dieser Datensatz darf nicht bearbeitet werden.");
        if (!erwartet.loeschen)
            meldungen << QStringLiteral("Dieser Datensatz darf nicht gelöscht werden.");
        if (!erwartet.signieren)
            meldungen << QStringLiteral("Dieser Datensatz darf nicht unterschrieben werden.");
        QCOMPARE(dlg.meldungen, meldungen);
        if (f->UnterschriftLayout())
            f->UnterschriftLayoutFreigeben(false);
        QCOMPARE(f->TabControl1->currentWidget(), f->TabItem_QXU);
        QCOMPARE(knoepfe(f), erwartet);
    }

    // A list below a signed record: "Neu" follows the child list's own rule
    // on its first display too, and a press is asked again.
    void neuUnterSigniertemDatensatz_data()
    {
        QTest::addColumn<int>("editNachSignKind");
        QTest::addColumn<bool>("neu");
        QTest::newRow("kind erlaubt nach signatur") << 1 << true;
        QTest::newRow("kind verbietet nach signatur") << 0 << false;
    }

    void neuUnterSigniertemDatensatz()
    {
        QFETCH(int, editNachSignKind);
        QFETCH(bool, neu);
        RecordsFixture fx;
        fx.demo();
        // The customer list allows editing after signing, so its detail
        // hands an allowed level down; the child list decides for itself.
        fx.store().exec(QStringLiteral("update QXU_ListenDef set PLD_ErlaubeEditNachSign = 1 where PLD_ID = 10"));
        fx.store().exec(QStringLiteral("update QXU_ListenDef set PLD_ErlaubeEditNachSign = :e where PLD_ID = 30"),
                        {{"e", editNachSignKind}});
        fx.registerDatei(M, 1, 10, 1, QStringLiteral("jpg"), QStringLiteral("sign.jpg"), QStringLiteral("s1.jpg"));
        TestDialogs dlg;
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));
        QVERIFY(!f->Button_Edit->isHidden());
        QVERIFY(klicke(f, QStringLiteral("Ansprechpartner")));
        QVERIFY(f->bListenAnsicht);
        QCOMPARE(!f->Button_NEU->isHidden(), neu);
        f->StarteDatenanzeige(-1, false);
        QCOMPARE(!f->Button_NEU->isHidden(), neu);
        f->Button_NEU->click();
        QCOMPARE(f->VSB != nullptr, neu);
        QCOMPARE(dlg.meldungen.size(), neu ? 0 : 1);
        if (f->VSB)
            f->Button_EditAbbrechen->click();
    }

    // Each act writes its statements as one: a trigger that fails the
    // second statement leaves the journal and the data as they were.
    void journalAktGanzOderGarNicht_data()
    {
        QTest::addColumn<QString>("akt");
        QTest::addColumn<QString>("trigger"); // fails the act's second statement
        QTest::newRow("speichern") << "speichern"
                                   << "BEFORE UPDATE OF EDITstatus ON QXU_SyncTabelleEDIT WHEN NEW.EDITstatus = 2";
        QTest::newRow("loeschen") << "loeschen"
                                  << "BEFORE UPDATE OF TYPSQL ON QXU_SyncTabelleEDIT WHEN NEW.TYPSQL = 3";
        QTest::newRow("loeschen, datenzeile") << "loeschen"
                                              << "BEFORE DELETE ON QXU_SyncTabelle WHEN OLD.PLD_ID = 60";
        QTest::newRow("signieren") << "signieren"
                                   << "BEFORE UPDATE OF TYPSQL ON QXU_SyncTabelleEDIT WHEN NEW.TYPSQL = 4";
        QTest::newRow("funktion") << "funktion"
                                  << "BEFORE UPDATE OF TYPSQL ON QXU_SyncTabelleEDIT WHEN NEW.TYPSQL = 1007";
    }

    void journalAktGanzOderGarNicht()
    {
        QFETCH(QString, akt);
        QFETCH(QString, trigger);
        RecordsFixture fx;
        editfixture::aufbauen(fx);
        TestDialogs dlg;
        dlg.antwort = true;
        TSorvantoListe *f = fx.neueListe();
        editfixture::oeffnen(f, 1);
        const QString vorher = fx.store()
                                   .value("select Text1 from QXU_SyncTabelle where PLD_ID = 60 and OBJ_ID = 1 "
                                          "and SUB_ID = 0")
                                   .toString();
        if (akt == QLatin1String("speichern")) {
            f->Button_Edit->click();
            auto *titel = qobject_cast<TFrameEdit *>(editfixture::frame(f, 601));
            titel->Edit_Wert->setText(QStringLiteral("Geändert"));
            QVERIFY(titel->WertUebernehmen());
        }
        fx.store().exec(QStringLiteral("CREATE TRIGGER scheitern ") + trigger
                        + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'scheitert mit Absicht'); END"));

        if (akt == QLatin1String("speichern")) {
            f->Button_EditSpeichern->click();
            QVERIFY(f->VSB); // the editor stays open
            QCOMPARE(fx.store().value("select EDITstatus from QXU_SyncTabelleEDIT").toInt(), 1);
        } else if (akt == QLatin1String("loeschen")) {
            f->Button_Delete->click();
            QCOMPARE(dlg.fragen.size(), 1);
        } else if (akt == QLatin1String("signieren")) {
            QCOMPARE(f->UnterschriftEditEintrag(), TSorvantoListe::TJournalErgebnis::Fehler);
        } else {
            QCOMPARE(f->FunktionEditEintrag(7), TSorvantoListe::TJournalErgebnis::Fehler);
        }
        QCOMPARE(dlg.meldungen.size(), 1);
        QCOMPARE(fx.store()
                     .value("select Text1 from QXU_SyncTabelle where PLD_ID = 60 and OBJ_ID = 1 and SUB_ID = 0")
                     .toString(),
                 vorher);
        QCOMPARE(anzahl(fx, "select count(*) from QXU_SyncTabelleEDIT where EDITstatus = 2"), 0);
        QCOMPARE(anzahl(fx, "select count(*) from QXU_SyncTabelleEDIT"), akt == QLatin1String("speichern") ? 1 : 0);
    }

    // A value the journal does not take is reported and offered again.
    void journalWertFehler_data()
    {
        QTest::addColumn<bool>("zeileWeg");
        QTest::newRow("schreiben scheitert") << false;
        QTest::newRow("journalzeile verschwunden") << true;
    }

    void journalWertFehler()
    {
        QFETCH(bool, zeileWeg);
        RecordsFixture fx;
        editfixture::aufbauen(fx);
        TestDialogs dlg;
        TSorvantoListe *f = fx.neueListe();
        editfixture::oeffnen(f, 1);
        f->Button_Edit->click();
        QVERIFY(f->VSB);
        if (zeileWeg)
            fx.store().exec(QStringLiteral("delete from QXU_SyncTabelleEDIT"));
        else
            fx.store().exec(QStringLiteral("CREATE TRIGGER scheitern BEFORE UPDATE OF Text1 ON QXU_SyncTabelleEDIT "
                                           "BEGIN SELECT RAISE(ABORT, 'scheitert mit Absicht'); END"));
        auto *titel = qobject_cast<TFrameEdit *>(editfixture::frame(f, 601));
        titel->Edit_Wert->setText(QStringLiteral("Geändert"));
        QVERIFY(!titel->WertUebernehmen());
        QCOMPARE(dlg.meldungen, QStringList{QStringLiteral("Die Eingabe im Feld „Titel“ konnte nicht gespeichert "
                                                           "werden. Bitte versuchen Sie es noch einmal.")});
        // Saving commits the field again and stops there.
        f->Button_EditSpeichern->click();
        QVERIFY(f->VSB);
        QCOMPARE(dlg.meldungen.size(), 2);
        f->Button_EditAbbrechen->click();
    }

    // A field type beyond the known ones gets no frame, even when the
    // statement names it.
    void feldTypOhneRahmen()
    {
        RecordsFixture fx;
        editfixture::aufbauen(fx);
        fx.feld(M, 618, editfixture::kListe, QStringLiteral("Typ dreizehn"), QStringLiteral("Text10"), 99, 13);
        fx.store().exec(QStringLiteral("update QXU_ListenDef set PLD_SQLUpdate = PLD_SQLUpdate || ' [Text10]' "
                                       "where PLD_ID = 60"));
        TSorvantoListe *f = fx.neueListe();
        editfixture::oeffnen(f, 1);
        f->Button_Edit->click();
        QVERIFY(!editfixture::frames(f).isEmpty());
        QVERIFY(!editfixture::frame(f, 618));
        QVERIFY(editfixture::frame(f, 613));
        f->Button_EditAbbrechen->click();
    }

    // Linking columns of a parent definition come from the company: a text
    // that is no column of the data table is never used, neither when the
    // detail counts the children, nor when a click reads the parent's value,
    // nor when the child list is filled.
    void verknuepfungsSpalten_data()
    {
        QTest::addColumn<QString>("feldBez");
        QTest::addColumn<QString>("feldBezChild");
        QTest::addColumn<bool>("neuErlaubt"); // the child list accepts records: shown without a count
        QTest::addColumn<bool>("eintrag");
        QTest::addColumn<int>("objekt");
        QTest::addColumn<QStringList>("kinder");

        QTest::newRow("gueltig") << "Text4"
                                 << "Text5" << false << true << 17 << QStringList{"Bohrmaschine"};
        QTest::newRow("zaehlen, feindliche elternspalte") << "Text4 OR 1"
                                                          << "Text5" << false << false << 0 << QStringList{};
        QTest::newRow("zaehlen, feindliche kindspalte") << "Text4"
                                                        << "Text5 OR 1" << false << false << 0 << QStringList{};
        QTest::newRow("klick, feindliche elternspalte") << "Text4 OR 1"
                                                        << "Text5" << true << true << 0 << QStringList{};
        QTest::newRow("fuellen, feindliche kindspalte") << "Text4"
                                                        << "OBJ_ID OR MandantID" << true << true << 17 << QStringList{};
    }

    void verknuepfungsSpalten()
    {
        QFETCH(QString, feldBez);
        QFETCH(QString, feldBezChild);
        QFETCH(bool, neuErlaubt);
        QFETCH(bool, eintrag);
        QFETCH(int, objekt);
        QFETCH(QStringList, kinder);

        RecordsFixture fx;
        fx.demo();
        fx.store().exec(QStringLiteral("delete from QXU_SyncTabelle where PLD_ID = 99996"));
        fx.parentDef(M, 2, 50, 10, feldBez, feldBezChild, QStringLiteral("Verknüpfte Geräte"), 1);
        if (neuErlaubt)
            fx.store().exec(QStringLiteral("update QXU_ListenDef set PLD_SQLInsert = 'insert' where PLD_ID = 50"));
        // A record of the other company that a condition leaking out would show.
        fx.datensatz(RecordsFixture::M2, 50, 1, QStringLiteral("Fremdgerät"), {{"Text5", QStringLiteral("17")}});
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));
        QCOMPARE(zeile(f->ModellRechts(), QStringLiteral("Verknüpfte Geräte")) >= 0, eintrag);
        if (!eintrag)
            return;
        QVERIFY(klicke(f, QStringLiteral("Verknüpfte Geräte")));
        QVERIFY(f->bListenAnsicht);
        QCOMPARE(f->ListenID, 50);
        QCOMPARE(f->ObjektID, objekt);
        QCOMPARE(texte(f->ModellRechts()), kinder);
    }

    // The notice of a new record on its way stands only in the list it
    // belongs to: the list under the parent it was made for.
    void neuerEintragNurBeiSeinemParent()
    {
        RecordsFixture fx;
        fx.demo();
        fx.journal(M, 30, 0, 2, true); // a new contact of Adler KG (record 2)
        TSorvantoListe *f = fx.neueListe();
        const auto hinweis = [&] {
            const TListenModell *m = f->ModellRechts();
            return m->Count() > 0 && m->Eintrag(0).Tag == -1
                   && m->Eintrag(0).Bezeichnung == QLatin1String("Neuer Eintrag wird verarbeitet - bitte warten");
        };
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(!hinweis());
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));
        QVERIFY(klicke(f, QStringLiteral("Ansprechpartner")));
        QCOMPARE(texte(f->ModellRechts()), (QStringList{"Frau Berg", "Herr Kurz"}));
        QVERIFY(!hinweis());
        QTest::mouseClick(f->Button_Retour, Qt::LeftButton);
        QTest::mouseClick(f->Button_Retour, Qt::LeftButton);
        QVERIFY(klicke(f, QStringLiteral("Adler KG")));
        QVERIFY(klicke(f, QStringLiteral("Ansprechpartner")));
        QVERIFY(hinweis());
    }

    // A redraw of the right half only: the left list is neither filled nor
    // moved, and keeps its visibility.
    void nurRechts()
    {
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe(false, QSize(1000, 700));
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klickeLinks(f, QStringLiteral("Müller GmbH")));
        QCOMPARE(texte(f->ModellLinks()), (QStringList{"Adler KG", "Müller GmbH", "zeppelin AG"}));
        const int auswahl = f->ListView_Links->currentIndex().row();

        // New data arrives for both halves.
        fx.datensatz(M, 10, 4, QStringLiteral("Berger OHG"), {{"Text1", QStringLiteral("Berger OHG")}});
        fx.store().exec(QStringLiteral("update QXU_SyncTabelle set Header = 'Neu im Kopf' where PLD_ID = 10 and "
                                       "OBJ_ID = 1"));
        f->StarteDatenanzeige(-1, true);
        QCOMPARE(texte(f->ModellLinks()), (QStringList{"Adler KG", "Müller GmbH", "zeppelin AG"}));
        QCOMPARE(f->ListView_Links->currentIndex().row(), auswahl);
        QVERIFY(!f->Layout_Links->isHidden());
        QVERIFY(texte(f->ModellRechts()).contains(QStringLiteral("#Neu im Kopf")));

        f->StarteDatenanzeige(-1, false);
        QCOMPARE(texte(f->ModellLinks()), (QStringList{"Adler KG", "Berger OHG", "Müller GmbH", "zeppelin AG"}));
    }
};

QTEST_MAIN(TestFreigaben)
#include "tst_freigaben.moc"
