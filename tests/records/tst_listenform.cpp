// The list form against a fixture database: the list of lists, the records
// of a list with their order, limit, colours, second lines and notices, the
// search bar, sort and search kept per list, hostile search text and
// company-defined SQL, and a fill that fails.

#include "records/ListenModell.h"
#include "support/ListenKlick.h"
#include "support/ModellZeilen.h"
#include "support/RecordsFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>

namespace {

using modell::texte;

// Types key by key (also letters that QTest's key clicks do not know).
void tippe(TSorvantoListe *f, const QString &text)
{
    f->Edit_AuswahlSearch->clear();
    for (const QChar c : text)
        f->Edit_AuswahlSearch->insert(QString(c));
    QTRY_VERIFY(!f->SucheAnstehend());
}

QVariant wert(RecordsFixture &fx, const QString &sql)
{
    return fx.store().value(sql);
}

} // namespace

class TestListenform : public QObject {
    Q_OBJECT

private slots:
    void listeDerListen_data()
    {
        QTest::addColumn<bool>("alle");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("alle Listen") << true << QStringList{"Aufträge", "Kunden", "Geräte"};
        QTest::newRow("Listen der Gruppe") << false << QStringList{"Kunden", "Geräte"};
    }

    void listeDerListen()
    {
        QFETCH(bool, alle);
        QFETCH(QStringList, erwartet);
        RecordsFixture fx;
        fx.demo();
        fx.gruppenListe(RecordsFixture::M1, 1, 5, 10);
        fx.gruppenListe(RecordsFixture::M1, 2, 5, 50);
        fx.gruppenListe(RecordsFixture::M1, 3, 6, 20); // another group
        fx.gruppenListe(RecordsFixture::M2, 4, 5, 20); // another company
        TSorvantoListe *f = fx.neueListe();
        f->ZeigeAlleListen = alle;
        f->TableUserBerID = 5;
        QList<QPair<int, bool>> ebenen;
        QList<bool> news;
        f->QXUGibListenEbene = [&](QObject *, int id, bool la) { ebenen << qMakePair(id, la); };
        f->QXUToolbarNewsAnzeige = [&](QObject *, bool b) { news << b; };
        f->StarteDatenanzeige(-1, false);

        QCOMPARE(texte(f->ModellRechts()), erwartet);
        QCOMPARE(ebenen, (QList<QPair<int, bool>>{{0, true}}));
        QCOMPARE(news, QList<bool>{true});
        QCOMPARE(f->LPC().Stufe(), 1);
        QCOMPARE(f->LPC().Letzte()->PLD_ID, 0);
        QVERIFY(f->ToolBar1->isHidden());      // no title at the start list
        QVERIFY(f->Button_Retour->isHidden()); // no end-of-display callback
        QVERIFY(f->ToolBar_Unten->isHidden());
        QVERIFY(!f->bBinBeimListeFuellen);
    }

    void leereGruppe()
    {
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe();
        f->ZeigeAlleListen = false;
        f->TableUserBerID = 9;
        f->StarteDatenanzeige(-1, false);
        QCOMPARE(f->ModellRechts()->Count(), 0);
    }

    void datensaetzeFarbenZweiteZeileUndZugang()
    {
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));

        // Ordered by the upper-cased sort text; the other company's rows never show.
        QCOMPARE(texte(f->ModellRechts()), (QStringList{"Adler KG", "Müller GmbH", "zeppelin AG"}));
        const TListenModell *m = f->ModellRechts();
        QCOMPARE(m->Eintrag(0).FarbeText1, QRgb(0xFF08B26F)); // "G"
        QCOMPARE(m->Eintrag(1).FarbeText1, QRgb(0xFFE94130)); // "R"
        QCOMPARE(m->Eintrag(2).FarbeText1, QRgb(0xFF49534B)); // "r" is no code
        QCOMPARE(m->Eintrag(1).Text2, QStringLiteral("Ölkännchen-Vertrieb"));
        QCOMPARE(m->Eintrag(1).FarbeText2, QRgb(0xFFE94130));
        QVERIFY(m->Eintrag(0).Text2.isEmpty());
        QVERIFY(m->Eintrag(1).Hoehe > m->Eintrag(0).Hoehe); // the second line takes room
        QCOMPARE(m->Eintrag(1).Tag, 1);
        QCOMPARE(m->Eintrag(1).TagString, QStringLiteral("0"));
        QCOMPARE(f->Label_Top->text(), QStringLiteral("Kunden"));
        QVERIFY(!f->ToolBar1->isHidden());
        QVERIFY(!f->Button_NEU->isHidden()); // insert statement and right
        QVERIFY(!f->Button_sortierung->isHidden());
        QVERIFY(f->Layout_Search->isHidden()); // fewer than 20 rows

        // Screen readers read the main text and the second line.
        QAccessibleInterface *liste = QAccessible::queryAccessibleInterface(f->ListView_Rechts);
        QVERIFY(liste);
        QAccessibleInterface *eintrag = nullptr;
        for (int i = 0; i < liste->childCount() && !eintrag; ++i) {
            QAccessibleInterface *c = liste->child(i);
            if (c && c->text(QAccessible::Name) == QStringLiteral("Müller GmbH"))
                eintrag = c;
        }
        QVERIFY(eintrag);
        QVERIFY(eintrag->text(QAccessible::Description).contains(QStringLiteral("Ölkännchen-Vertrieb")));
    }

    void limitUndSuchleiste_data()
    {
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<int>("erwartet");
        QTest::addColumn<bool>("suchleiste");
        QTest::newRow("19 Zeilen") << 19 << 19 << false;
        QTest::newRow("20 Zeilen") << 20 << 20 << true;
        QTest::newRow("230 Zeilen") << 230 << 200 << true;
    }

    void limitUndSuchleiste()
    {
        QFETCH(int, anzahl);
        QFETCH(int, erwartet);
        QFETCH(bool, suchleiste);
        RecordsFixture fx;
        fx.liste(RecordsFixture::M1, 60, QStringLiteral("Massen"));
        fx.vieleDatensaetze(RecordsFixture::M1, 60, anzahl, QStringLiteral("Eintrag"));
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Massen"));
        QCOMPARE(f->ModellRechts()->Count(), erwartet);
        QCOMPARE(f->ModellRechts()->Eintrag(0).Text1, QStringLiteral("Eintrag 001"));
        QCOMPARE(f->ModellRechts()->Eintrag(erwartet - 1).Text1,
                 QStringLiteral("Eintrag %1").arg(erwartet, 3, 10, QLatin1Char('0')));
        QCOMPARE(!f->Layout_Search->isHidden(), suchleiste);
    }

    // Opening a record far down the list while the search box has the focus:
    // hiding the box during the fill moves the focus to the list, and Qt asks
    // the model about rows of the list that is just being replaced.
    void detailAusLangerListeMitSuchfokus()
    {
        RecordsFixture fx;
        fx.liste(RecordsFixture::M1, 60, QStringLiteral("Massen"));
        fx.vieleDatensaetze(RecordsFixture::M1, 60, 40, QStringLiteral("Eintrag"));
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Massen"));
        QCOMPARE(f->ModellRechts()->Count(), 40);
        f->SucheAnzeigen(true);
        QWidget *fenster = f->Edit_AuswahlSearch->window();
        fenster->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fenster));
        f->Edit_AuswahlSearch->setFocus();
        QVERIFY(f->Edit_AuswahlSearch->hasFocus());
        for (const int zeileNr : {11, 25, 39}) {
            // As a tap does: the row becomes current, then the record opens.
            f->ListView_Rechts->setCurrentIndex(f->ModellRechts()->index(zeileNr));
            f->Edit_AuswahlSearch->setFocus();
            f->ListView_RechtsItemClick(zeileNr);
            const QStringList t = texte(f->ModellRechts());
            QVERIFY2(!t.join(QLatin1Char('|')).contains(QStringLiteral("nicht geladen")),
                     qPrintable(t.join(QLatin1Char('|'))));
            QVERIFY(!f->bListenAnsicht);
            QCOMPARE(f->ObjektID, zeileNr + 1);
            f->HardwareRetourPressed();
            QCOMPARE(f->ModellRechts()->Count(), 40);
            f->SucheAnzeigen(true);
            f->Edit_AuswahlSearch->setFocus();
        }
    }

    void hinweiseZuOffenenAenderungen()
    {
        RecordsFixture fx;
        fx.demo();
        fx.journal(RecordsFixture::M1, 10, 2, 0, false); // Adler changed
        fx.journal(RecordsFixture::M1, 10, 0, 0, true);  // a new record on its way
        fx.journal(RecordsFixture::M2, 10, 1, 0, false); // the other company's Müller
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        const TListenModell *m = f->ModellRechts();
        QCOMPARE(m->Count(), 4);
        QCOMPARE(m->Eintrag(0).Tag, -1);
        QCOMPARE(m->Eintrag(0).Bezeichnung, QStringLiteral("Neuer Eintrag wird verarbeitet - bitte warten"));
        QVERIFY(!m->Eintrag(0).AccessoryVisible);
        QCOMPARE(m->Eintrag(1).Text1, QStringLiteral("Adler KG"));
        QCOMPARE(m->Eintrag(1).Bezeichnung, QStringLiteral("geänderter Datensatz wird verarbeitet"));
        QVERIFY(m->Eintrag(2).Bezeichnung.isEmpty());

        // The notice leads nowhere.
        f->ListView_RechtsItemClick(0);
        QVERIFY(f->bListenAnsicht);
        QCOMPARE(f->LPC().Stufe(), 2);
    }

    void sortierungGespeichertUndWiederhergestellt()
    {
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        QCOMPARE(f->SortierungTag(), 0);

        QTest::mouseClick(f->Button_sortierung, Qt::LeftButton);
        QCOMPARE(f->SortierungTag(), 1);
        QCOMPARE(texte(f->ModellRechts()), (QStringList{"zeppelin AG", "Müller GmbH", "Adler KG"}));
        QCOMPARE(wert(fx, "select INTVALUE from QXU_Grundlagen where MandantID = 11 and KEYVALUE = "
                          "'PLD_OrderAscDesc|10|anna'")
                     .toInt(),
                 1);

        // Back and in again, and in a new list form: still descending.
        f->Button_RetourClick();
        oeffne(f, QStringLiteral("Kunden"));
        QCOMPARE(f->SortierungTag(), 1);
        f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        QCOMPARE(texte(f->ModellRechts()).first(), QStringLiteral("zeppelin AG"));

        QTest::mouseClick(f->Button_sortierung, Qt::LeftButton);
        QCOMPARE(wert(fx, "select INTVALUE from QXU_Grundlagen where MandantID = 11 and KEYVALUE = "
                          "'PLD_OrderAscDesc|10|anna'")
                     .toInt(),
                 0);
        QCOMPARE(wert(fx, "select count(*) from QXU_Grundlagen where KEYVALUE like 'PLD_OrderAscDesc|%'").toInt(), 1);

        // A stored 2 is ascending; the other company has its own row.
        fx.store().exec("update QXU_Grundlagen set INTVALUE = 2 where KEYVALUE = 'PLD_OrderAscDesc|10|anna'");
        fx.store().exec("insert into QXU_Grundlagen (MandantID, KEYVALUE, INTVALUE) values "
                        "(22, 'PLD_OrderAscDesc|10|anna', 1)");
        f->StarteDatenanzeige(-1, false);
        QCOMPARE(f->SortierungTag(), 0);
    }

    void sucheGespeichertWiederhergestelltGeleert()
    {
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        QTest::mouseClick(f->Button_showSearch, Qt::LeftButton);
        QVERIFY(!f->Layout_Search->isHidden());

        QTest::keyClicks(f->Edit_AuswahlSearch, QStringLiteral(" adler "));
        QTRY_VERIFY(!f->SucheAnstehend());
        QCOMPARE(texte(f->ModellRechts()), QStringList{"Adler KG"});
        // Written once the typing rests.
        QTRY_COMPARE(wert(fx, "select TXTVALUE from QXU_Grundlagen where MandantID = 11 and KEYVALUE = "
                              "'PLD_Searchtext|10|anna'")
                         .toString(),
                     QStringLiteral("adler"));

        // A new list form (a login) opens the list with the stored search.
        f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        QCOMPARE(f->Edit_AuswahlSearch->text(), QStringLiteral("adler"));
        QVERIFY(!f->Layout_Search->isHidden());
        QCOMPARE(texte(f->ModellRechts()), QStringList{"Adler KG"});

        // The search button clears, stores the empty text and hides the bar.
        QTest::mouseClick(f->Button_showSearch, Qt::LeftButton);
        QVERIFY(f->Layout_Search->isHidden());
        QVERIFY(f->Edit_AuswahlSearch->text().isEmpty());
        QCOMPARE(f->ModellRechts()->Count(), 3);
        QCOMPARE(wert(fx, "select TXTVALUE from QXU_Grundlagen where KEYVALUE = 'PLD_Searchtext|10|anna'").toString(),
                 QString());

        // Back from a searched list stores an empty text: it opens unfiltered.
        QTest::mouseClick(f->Button_showSearch, Qt::LeftButton);
        tippe(f, QStringLiteral("zepp"));
        QCOMPARE(texte(f->ModellRechts()), QStringList{"zeppelin AG"});
        QTest::mouseClick(f->Button_Retour, Qt::LeftButton);
        QCOMPARE(f->ListenID, 0);
        oeffne(f, QStringLiteral("Kunden"));
        QCOMPARE(f->ModellRechts()->Count(), 3);
        QVERIFY(f->Edit_AuswahlSearch->text().isEmpty());
    }

    void sucheOhneGrossKleinschreibung_data()
    {
        QTest::addColumn<QString>("suche");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("müller") << "müller" << QStringList{"Müller GmbH"};
        QTest::newRow("MÜLLER") << "MÜLLER" << QStringList{"Müller GmbH"};
        QTest::newRow("zweite Zeile Umlaut") << "ölkännchen" << QStringList{"Müller GmbH"};
        QTest::newRow("zwei Wörter") << "gmbh vertrieb" << QStringList{"Müller GmbH"};
        QTest::newRow("zwei Wörter, eins fehlt") << "gmbh luft" << QStringList{};
        QTest::newRow("ß und SS") << "STRASSE" << QStringList{"Straßenbau"};
        QTest::newRow("Prozent bleibt Platzhalter")
            << "%" << QStringList{"Adler KG", "Müller GmbH", "O'Brien & Co", "Straßenbau", "zeppelin AG"};
        QTest::newRow("Anführungszeichen") << "'" << QStringList{"O'Brien & Co"};
        QTest::newRow("O'Brien") << "o'brien" << QStringList{"O'Brien & Co"};
        QTest::newRow("Einschleusung") << "a') or 1=1 --" << QStringList{};
        QTest::newRow("Klammer") << "[x]" << QStringList{};
        QTest::newRow("Kommentar") << "--" << QStringList{};
        QTest::newRow("Semikolon") << "x'; drop table QXU_SyncTabelle; --" << QStringList{};
    }

    void sucheOhneGrossKleinschreibung()
    {
        QFETCH(QString, suche);
        QFETCH(QStringList, erwartet);
        RecordsFixture fx;
        fx.demo();
        fx.datensatz(RecordsFixture::M1, 10, 4, QStringLiteral("O'Brien & Co"));
        fx.datensatz(RecordsFixture::M1, 10, 5, QStringLiteral("Straßenbau"));
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        f->SucheAnzeigen(true);
        tippe(f, suche);
        QCOMPARE(texte(f->ModellRechts()), erwartet);
        QVERIFY(!f->bBinBeimListeFuellen);
        QCOMPARE(wert(fx, "select count(*) from QXU_SyncTabelle where PLD_ID = 10").toInt(), 6);
        // The form keeps redrawing after whatever was typed.
        tippe(f, QStringLiteral("adler"));
        QCOMPARE(texte(f->ModellRechts()), QStringList{"Adler KG"});
    }

    // Every key searches at once, also keys typed right after each other:
    // each key's result is shown before the next key.
    void jederTastendruckSucht()
    {
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe();
        int suchen = 0;
        f->FVorAbfrage = [&](const QString &was) {
            if (was == QLatin1String("Datensaetze"))
                ++suchen;
        };
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        f->SucheAnzeigen(true);
        suchen = 0;
        const QString gespeichert =
            QStringLiteral("select TXTVALUE from QXU_Grundlagen where KEYVALUE = 'PLD_Searchtext|10|anna' and "
                           "MandantID = %1")
                .arg(RecordsFixture::M1);
        const QList<QPair<QString, QStringList>> schritte{
            {QStringLiteral("g"), {"Adler KG", "Müller GmbH", "zeppelin AG"}},
            {QStringLiteral("gm"), {"Müller GmbH"}},
            {QStringLiteral("gmb"), {"Müller GmbH"}},
            {QStringLiteral("gmbx"), {}},
        };
        int n = 0;
        for (const auto &[text, erwartet] : schritte) {
            QTest::keyClicks(f->Edit_AuswahlSearch, text.right(1));
            ++n;
            QCOMPARE(f->Edit_AuswahlSearch->text(), text);
            QCOMPARE(suchen, n);
            QCOMPARE(texte(f->ModellRechts()), erwartet);
        }
        QTRY_COMPARE(wert(fx, gespeichert).toString(), QStringLiteral("gmbx"));
        QTest::keyClick(f->Edit_AuswahlSearch, Qt::Key_Backspace);
        QCOMPARE(suchen, n + 1);
        QCOMPARE(texte(f->ModellRechts()), QStringList{"Müller GmbH"});
    }

    // Keys that arrive while a long search runs do not each search in turn:
    // the next search takes the text as it is by then.
    void tastenWaehrendLangerSucheErsetzenSie()
    {
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe();
        int suchen = 0;
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        f->SucheAnzeigen(true);
        f->FVorAbfrage = [&](const QString &was) {
            if (was == QLatin1String("Datensaetze")) {
                ++suchen;
                QThread::msleep(TSorvantoListe::SucheLangMs + 10); // a list that takes long to search
            }
        };
        f->Edit_AuswahlSearch->insert(QStringLiteral("a"));
        QCOMPARE(suchen, 1); // at once
        QCOMPARE(texte(f->ModellRechts()), (QStringList{"Adler KG", "zeppelin AG"}));
        // Four keys arrive before the window gets back to its events.
        for (const char *c : {"d", "l", "e", "r"})
            f->Edit_AuswahlSearch->insert(QString::fromLatin1(c));
        QTRY_COMPARE(texte(f->ModellRechts()), QStringList{"Adler KG"});
        QCOMPARE(suchen, 2);
        QTRY_COMPARE(wert(fx, QStringLiteral("select TXTVALUE from QXU_Grundlagen where KEYVALUE = "
                                             "'PLD_Searchtext|10|anna' and MandantID = %1")
                                  .arg(RecordsFixture::M1))
                         .toString(),
                     QStringLiteral("adler"));

        // A search still waiting when the user goes back does not follow him.
        f->Edit_AuswahlSearch->insert(QStringLiteral("x"));
        f->HardwareRetourPressed();
        const QStringList listen = texte(f->ModellRechts());
        QCoreApplication::processEvents();
        QCOMPARE(suchen, 2);
        QCOMPARE(texte(f->ModellRechts()), listen);
    }

    // The search text is written when the typing rests or the list is
    // left, once for many keys; until then the list's own fills see the
    // text typed, also when it was typed away to nothing.
    void suchtextEinmalNachDemTippen_data()
    {
        QTest::addColumn<QString>("weg");
        QTest::newRow("Ruhe") << "Ruhe";
        QTest::newRow("Datensatz geöffnet") << "Datensatz";
        QTest::newRow("Form verlassen") << "Retour";
        QTest::newRow("Form freigegeben") << "Freigabe";
    }

    void suchtextEinmalNachDemTippen()
    {
        QFETCH(QString, weg);
        RecordsFixture fx;
        fx.demo();
        // Counts the writes of search texts, whatever the statement.
        fx.store().exec("create table SuchtextZaehler (n integer)");
        fx.store().exec("create trigger SuchtextGeschrieben after insert on QXU_Grundlagen "
                        "when new.KEYVALUE like 'PLD_Searchtext|%' "
                        "begin insert into SuchtextZaehler values (1); end");
        fx.store().exec(QStringLiteral("insert into QXU_Grundlagen (MandantID, KEYVALUE, TXTVALUE) values "
                                       "(%1, 'PLD_Searchtext|10|anna', 'müller')")
                            .arg(RecordsFixture::M1));
        fx.store().exec("delete from SuchtextZaehler");
        const auto schreibungen = [&] { return wert(fx, "select count(*) from SuchtextZaehler").toInt(); };
        const auto gespeichert = [&] {
            return wert(fx, QStringLiteral("select TXTVALUE from QXU_Grundlagen where KEYVALUE = "
                                           "'PLD_Searchtext|10|anna' and MandantID = %1")
                                .arg(RecordsFixture::M1))
                .toString();
        };

        TSorvantoListe *f = fx.neueListe();
        f->SetStartListenID(10);
        // A pause that no typing here reaches: every write below comes from
        // leaving the list or from the last key's shorter pause.
        f->SuchtextRuheMs = 600'000;
        f->StarteDatenanzeige(-1, false);
        QCOMPARE(f->Edit_AuswahlSearch->text(), QStringLiteral("müller"));
        QCOMPARE(texte(f->ModellRechts()), QStringList{"Müller GmbH"});

        // Typed away to nothing: the fill does not bring the stored text back.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(f->Edit_AuswahlSearch, Qt::Key_Backspace);
        QTRY_VERIFY(!f->SucheAnstehend());
        QCOMPARE(f->Edit_AuswahlSearch->text(), QString());
        QCOMPARE(f->ModellRechts()->Count(), 3);

        QTest::keyClicks(f->Edit_AuswahlSearch, QStringLiteral("adle"));
        if (weg == QLatin1String("Ruhe"))
            f->SuchtextRuheMs = 20;
        QTest::keyClicks(f->Edit_AuswahlSearch, QStringLiteral("r"));
        QTRY_VERIFY(!f->SucheAnstehend());
        QCOMPARE(texte(f->ModellRechts()), QStringList{"Adler KG"});

        if (weg == QLatin1String("Ruhe")) {
            QTRY_COMPARE(gespeichert(), QStringLiteral("adler"));
        } else {
            QCOMPARE(schreibungen(), 0);
            QCOMPARE(gespeichert(), QStringLiteral("müller"));
            if (weg == QLatin1String("Datensatz"))
                oeffne(f, QStringLiteral("Adler KG"));
            else if (weg == QLatin1String("Retour"))
                f->Button_RetourClick();
            else
                fx.listeFreigeben();
            QCOMPARE(gespeichert(), QStringLiteral("adler"));
        }
        QCOMPARE(schreibungen(), 1);

        // A new form of the same user opens the list with that text.
        f = fx.neueListe();
        f->SetStartListenID(10);
        f->StarteDatenanzeige(-1, false);
        QCOMPARE(f->Edit_AuswahlSearch->text(), QStringLiteral("adler"));
        QCOMPARE(texte(f->ModellRechts()), QStringList{"Adler KG"});
    }

    void gruppenFilterInKlammern()
    {
        RecordsFixture fx;
        fx.demo();
        fx.datensatz(RecordsFixture::M1, 10, 6, QStringLiteral("o'neil"),
                     {{"Text1", QStringLiteral("o'neil")}, {"Zahl3", 42.0}});
        // An "or" in the filter must not reach other lists or the other company.
        fx.filter(RecordsFixture::M1, 1, 10, QStringLiteral("Text3 = 'G' or 1=1"));
        fx.gruppenFilter(RecordsFixture::M1, 1, 5, 10, 1);
        // Placeholders: the short name as a text literal, the personnel id as a number.
        fx.filter(RecordsFixture::M1, 2, 20, QStringLiteral("Text1 = '[UserKurz]' or Zahl3 = [LPE_ID]"));
        fx.gruppenFilter(RecordsFixture::M1, 2, 5, 20, 2);
        fx.datensatz(RecordsFixture::M1, 20, 7, QStringLiteral("für o'neil"), {{"Text1", QStringLiteral("o'neil")}});
        fx.datensatz(RecordsFixture::M1, 20, 8, QStringLiteral("für Nummer 42"), {{"Zahl3", 42.0}});
        TSorvantoListe *f = fx.neueListe();
        f->TableUserBerID = 5;
        f->UserKurz = QStringLiteral("o'neil");
        f->UserLPE_ID = 42;
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        QCOMPARE(texte(f->ModellRechts()), (QStringList{"Adler KG", "Müller GmbH", "o'neil", "zeppelin AG"}));
        f->Button_RetourClick();
        oeffne(f, QStringLiteral("Aufträge"));
        QCOMPARE(texte(f->ModellRechts()), (QStringList{"für Nummer 42", "für o'neil"}));
    }

    void fremdeSpaltennamenWerdenNichtVerwendet()
    {
        RecordsFixture fx;
        ListenDef d;
        d.zusatzFeld = QStringLiteral("Text2 from QXU_User --");
        d.farbeFeld = QStringLiteral("Nirgends");
        fx.liste(RecordsFixture::M1, 70, QStringLiteral("Seltsam"), d);
        fx.datensatz(RecordsFixture::M1, 70, 1, QStringLiteral("Eins"), {{"Text2", QStringLiteral("zweite")}});
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Seltsam"));
        QCOMPARE(texte(f->ModellRechts()), QStringList{"Eins"});
        QVERIFY(f->ModellRechts()->Eintrag(0).Text2.isEmpty());
        QCOMPARE(f->ModellRechts()->Eintrag(0).FarbeText1, QRgb(0xFF49534B));
    }

    void fehlgeschlagenesFuellenBleibtBedienbar()
    {
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        f->FVorAbfrage = [](const QString &was) {
            if (was == QLatin1String("Datensaetze"))
                throw platform::sql::SqlError(QStringLiteral("database is locked"), 5);
        };
        oeffne(f, QStringLiteral("Kunden"));
        QVERIFY(!f->bBinBeimListeFuellen);
        QCOMPARE(f->ModellRechts()->Count(), 1);
        QVERIFY(f->ModellRechts()->Eintrag(0).IstHeader);
        QVERIFY(
            f->ModellRechts()->Eintrag(0).HeaderText.startsWith(QStringLiteral("Daten konnten nicht geladen werden")));
        f->FVorAbfrage = nullptr;
        f->StarteDatenanzeige(-1, false);
        QCOMPARE(f->ModellRechts()->Count(), 3);
    }

    void ohneSuchtextSpalteWirdNichtsGespeichert()
    {
        RecordsFixture fx;
        fx.demo();
        // A list definitions table without the search-text column.
        fx.store().exec("create table ListenOhneSuche as select * from QXU_ListenDef");
        fx.store().exec("alter table ListenOhneSuche drop column PLD_Searchtext");
        TSorvantoListe *f = fx.neueListe();
        f->SetTableListen(QStringLiteral("ListenOhneSuche"));
        QVERIFY(!f->SearchTextSpeichern());
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        f->SucheAnzeigen(true);
        tippe(f, QStringLiteral("adler"));
        QCOMPARE(f->ModellRechts()->Count(), 1);
        QCOMPARE(wert(fx, "select count(*) from QXU_Grundlagen where KEYVALUE like 'PLD_Searchtext|%' and "
                          "TXTVALUE <> ''")
                     .toInt(),
                 0);
        f->SetTableListen(QStringLiteral("GibtEsNicht"));
        QVERIFY(!f->SearchTextSpeichern());
    }

    void kleineRegeln()
    {
        RecordsFixture fx;
        fx.demo();
        TSorvantoListe *f = fx.neueListe();

        // The start values set the current position; set first, they are overwritten.
        f->ListenID = 7;
        f->SetStartListenID(5);
        QCOMPARE(f->ListenID, 5);
        f->SetStartListenID(0);
        f->ListenID = 0;

        // The scan picture follows its switch.
        f->SetQXUScanFunktionAktivListe(true);
        QVERIFY(!f->Image_ScanBarcodeUebersicht->isHidden());
        f->SetQXUScanFunktionAktivListe(false);
        QVERIFY(f->Image_ScanBarcodeUebersicht->isHidden());
        f->SetBildGroesseMax(1024);
        QCOMPARE(f->FotoAktionMaxGroesse(), 1024);

        // Without its callback the action button never shows.
        f->showAktionsbutton = true;
        f->StarteDatenanzeige(-1, false);
        QVERIFY(f->Layout_Aktionsbuttons->isHidden());
        int gedrueckt = 0;
        f->QXUAktionsButtonPressedMitListenIDundObjektID = [&](QObject *, int, int) { ++gedrueckt; };
        f->StarteDatenanzeige(-1, false);
        QVERIFY(!f->Layout_Aktionsbuttons->isHidden());
        QCOMPARE(f->ButtonAktionButton1->text(), QStringLiteral("drück mich für Aktionen"));
        QTest::mouseClick(f->ButtonAktionButton1, Qt::LeftButton);
        QCOMPARE(gedrueckt, 1);

        // While another screen is shown a redraw changes nothing; the hardware
        // back key brings the list screen back from the empty one.
        oeffne(f, QStringLiteral("Kunden"));
        f->TabControl1->setCurrentWidget(f->TabItem_LEER);
        fx.datensatz(RecordsFixture::M1, 10, 9, QStringLiteral("Neu"));
        f->StarteDatenanzeige(-1, false);
        QCOMPARE(f->ModellRechts()->Count(), 3);
        f->HardwareRetourPressed();
        QCOMPARE(f->TabControl1->currentWidget(), f->TabItem_QXU);
        f->StarteDatenanzeige(-1, false);
        QCOMPARE(f->ModellRechts()->Count(), 4);
        f->HardwareRetourPressed();
        QCOMPARE(f->ListenID, 0);

        // Back at the start list: the end-of-display callback, nothing else.
        int beendet = 0;
        f->QXUAnzeigeBeendet = [&](QObject *) { ++beendet; };
        oeffne(f, QStringLiteral("Kunden"));
        QTest::mouseClick(f->Button_Retour, Qt::LeftButton);
        QCOMPARE(beendet, 0);
        QVERIFY(!f->Button_Retour->isHidden()); // kept at the list of lists while the callback is set
        QTest::mouseClick(f->Button_Retour, Qt::LeftButton);
        QCOMPARE(beendet, 1);
        QCOMPARE(f->LPC().Stufe(), 1);
        QCOMPARE(f->ContainerLayout->parentWidget(), fx.host());
    }
};

QTEST_MAIN(TestListenform)
#include "tst_listenform.moc"
