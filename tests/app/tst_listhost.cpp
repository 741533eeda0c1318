// The records page hosting the list form: created and configured by the
// start view, reused by a second call, replaced by a login, and tied to the
// window's top bar, redraws and edit window.

#include "records/ListenModell.h"
#include "support/MainFormFixture.h"
#include "support/RecordsFixture.h"

#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

QStringList texte(const TListenModell *m)
{
    QStringList r;
    for (int i = 0; i < m->Count(); ++i)
        r << (m->Eintrag(i).IstHeader ? QLatin1Char('#') + m->Eintrag(i).HeaderText : m->Eintrag(i).Text1);
    return r;
}

void klicke(TSorvantoListe *f, const QString &text1)
{
    for (int i = 0; i < f->ModellRechts()->Count(); ++i)
        if (f->ModellRechts()->Eintrag(i).Text1 == text1) {
            const QRect r = f->ListView_Rechts->visualRect(f->ModellRechts()->index(i));
            QTest::mouseClick(f->ListView_Rechts->viewport(), Qt::LeftButton, {}, r.center());
            return;
        }
    QFAIL(qPrintable(text1));
}

} // namespace

class TestListHost : public QObject {
    Q_OBJECT

    // A stored, valid login of company 11 with the demo data: the start view
    // opens the records page.
    static TMainForm *starte(MainFormFixture &fx)
    {
        RecordsFixture daten(fx.store());
        daten.demo();
        fx.speichereLogin(5150, QStringLiteral("geheim"), QStringLiteral("Anna"), QStringLiteral("pw1"),
                          QStringLiteral("Firma Nord"), QStringLiteral("Anna Berg"), RecordsFixture::M1);
        fx.spiegeleUser(RecordsFixture::M1, QStringLiteral("Anna"), QStringLiteral("pw1"), 3, false);
        fx.merkeLetztenLogin(RecordsFixture::M1, QStringLiteral("Anna"));
        return fx.zeige();
    }

private slots:
    void startansichtZeigtListen()
    {
        MainFormFixture fx;
        TMainForm *w = starte(fx);
        TSorvantoListe *f = w->Listenform();
        QVERIFY(f);
        QCOMPARE(static_cast<SQLiteTurnMarks *>(f), fx.tdm().Fqxu);
        QCOMPARE(f->ContainerLayout->parentWidget(), w->ContainerLayout);
        QVERIFY(f->ContainerLayout->isVisible());
        QCOMPARE(texte(f->ModellRechts()), (QStringList{"Aufträge", "Kunden", "Geräte"}));
        QCOMPARE(f->MandantID, RecordsFixture::M1);
        QCOMPARE(f->TableUserBerID, 3);
        QVERIFY(f->ZeigeAlleListen && f->bBerechtigtInsert && f->bBerechtigtEdit && f->bBerechtigtDelete);
        QCOMPARE(f->MaxListenEintraege, 200);
        QCOMPARE(f->BildGroesseMax(), 1024);
        QVERIFY(f->QXUiAmPhone); // split view off
        QVERIFY(f->ZeigeSortierungASCDESC);
        QVERIFY(!f->ToolBar1->isVisible());
        QVERIFY(w->ToolBar1->isVisible());
        QVERIFY(w->ToolBar_News_Startseite->isVisible());

        // Inside a list the list form's own bar replaces the window's.
        klicke(f, QStringLiteral("Kunden"));
        QVERIFY(!w->ToolBar1->isVisible());
        QVERIFY(f->ToolBar1->isVisible());
        QVERIFY(!w->ToolBar_News_Startseite->isVisible());
        QTest::mouseClick(f->Button_Retour, Qt::LeftButton);
        QVERIFY(w->ToolBar1->isVisible());
    }

    void zweiterAufrufUndEinstellungen()
    {
        MainFormFixture fx;
        TMainForm *w = starte(fx);
        TSorvantoListe *f = w->Listenform();
        klicke(f, QStringLiteral("Kunden"));
        fx.tdm().InternalSchreibeINT(Schluessel::BilderPixelMax, 3);
        fx.tdm().InternalSchreibeBool(Schluessel::AnzeigeSplitten, true);
        w->QXUstarteAnsicht(0, 0, 0, true);
        QCOMPARE(w->Listenform(), f);
        QCOMPARE(f->ListenID, 0);
        QCOMPARE(f->BildGroesseMax(), 4096);
        QVERIFY(!f->QXUiAmPhone);
        QVERIFY(f->Layout_Links->isHidden());
        QCOMPARE(texte(f->ModellRechts()).size(), 3);
    }

    void redrawNachLaufUndEditFenster()
    {
        MainFormFixture fx;
        TMainForm *w = starte(fx);
        TSorvantoListe *f = w->Listenform();
        klicke(f, QStringLiteral("Kunden"));
        QCOMPARE(f->ModellRechts()->Count(), 3);
        RecordsFixture daten(fx.store());
        daten.datensatz(RecordsFixture::M1, 10, 9, QStringLiteral("Neu aus der Cloud"));

        // An editor is open: a run's report does not redraw.
        f->QXUReagiereAufEditStart();
        QVERIFY(w->QXUSyncGesperrt());
        w->ListenformNeuZeichnen();
        QCOMPARE(f->ModellRechts()->Count(), 3);

        // Saved: the edit window opens, redraws come back.
        f->QXUReagiereAufEditSpeichern(f);
        QVERIFY(!w->QXUSyncGesperrt());
        QVERIFY(fx.tdm().FTimeStampEditAbholen > QDateTime::currentDateTime().addSecs(15));
        w->ListenformNeuZeichnen();
        QCOMPARE(f->ModellRechts()->Count(), 4);

        f->QXUReagiereAufEditStart();
        f->QXUReagiereAufEditCancel();
        QVERIFY(!w->QXUSyncGesperrt());
        QVERIFY(fx.tdm().FThreadDatenAusCloud);
    }

    // Creating the company's list form drops the rows of editors that never
    // finished (the program ended while one was open); saved rows and other
    // companies' rows stay. An edit through the buttons holds the window's
    // refreshes back until it is saved, then opens the edit window.
    void offeneEditorZeilenUndEditUeberDieKnoepfe()
    {
        MainFormFixture fx;
        fx.store().exec("insert into QXU_SyncTabelleEDIT (MandantID, PLD_ID, OBJ_ID, EDITGUID, EDITistNeu, EDITstatus, "
                        "TYPSQL) values (11, 10, 1, '{A}', 0, 1, 2), (11, 10, 1, '{B}', 0, 2, 2), "
                        "(22, 10, 1, '{C}', 0, 1, 2)");
        TMainForm *w = starte(fx);
        TSorvantoListe *f = w->Listenform();
        const auto rows = fx.store().rows("select EDITGUID from QXU_SyncTabelleEDIT order by EDITGUID");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][0].toString(), QStringLiteral("{B}"));
        QCOMPARE(rows[1][0].toString(), QStringLiteral("{C}"));

        klicke(f, QStringLiteral("Kunden"));
        QVERIFY(!f->Button_NEU->isHidden());
        QTest::mouseClick(f->Button_NEU, Qt::LeftButton);
        QVERIFY(w->QXUSyncGesperrt());
        QCOMPARE(fx.store()
                     .value("select count(*) from QXU_SyncTabelleEDIT where EDITstatus = 1 and MandantID = 11")
                     .toInt(),
                 1);
        // A second start of the list form while the editor is open keeps its row.
        w->QXUstarteAnsicht(0, 0, 0, true);
        QCOMPARE(fx.store()
                     .value("select count(*) from QXU_SyncTabelleEDIT where EDITstatus = 1 and MandantID = 11")
                     .toInt(),
                 1);
        f->Button_EditSpeichern->click();
        QVERIFY(!w->QXUSyncGesperrt());
        QVERIFY(fx.tdm().FTimeStampEditAbholen > QDateTime::currentDateTime().addSecs(15));
        QCOMPARE(fx.store().value("select count(*) from QXU_SyncTabelleEDIT where EDITstatus = 2").toInt(), 2);
    }

    // Closing the window writes a search text still waiting for the typing
    // to rest, before the database is let go.
    void suchtextBeimSchliessen()
    {
        MainFormFixture fx;
        TMainForm *w = starte(fx);
        TSorvantoListe *f = w->Listenform();
        f->SuchtextRuheMs = 600'000; // no pause in the typing writes it
        klicke(f, QStringLiteral("Kunden"));
        f->SucheAnzeigen(true);
        QTest::keyClicks(f->Edit_AuswahlSearch, QStringLiteral("adler"));
        QTRY_VERIFY(!f->SucheAnstehend());
        QVERIFY(f->SuchtextWartet());
        w->close();
        QVERIFY(!f->SuchtextWartet());
        QCOMPARE(fx.store()
                     .value("select TXTVALUE from QXU_Grundlagen where MandantID = 11 and "
                            "KEYVALUE like 'PLD_Searchtext|10|%'")
                     .toString(),
                 QStringLiteral("adler"));
    }

    void ersetzteListenformHinterlaesstNichts()
    {
        MainFormFixture fx;
        TMainForm *w = starte(fx);
        QPointer<TSorvantoListe> alt = w->Listenform();
        klicke(alt, QStringLiteral("Kunden"));
        klicke(alt, QStringLiteral("Müller GmbH"));
        const QRect r = alt->ListView_Rechts->visualRect(alt->ModellRechts()->index(2));
        QTest::mouseClick(alt->ListView_Rechts->viewport(), Qt::RightButton, {}, r.center());
        QPointer<TForm_Textanzeige> fenster = alt->Textanzeige();
        QVERIFY(fenster);
        QPointer<QWidget> container = alt->ContainerLayout;

        // What a login does: the old form goes, a new one is configured.
        delete fx.tdm().Fqxu;
        fx.tdm().Fqxu = nullptr;
        w->QXUstarteAnsicht(0, 0, 0, true);
        QVERIFY(!alt);
        QVERIFY(!fenster);
        QVERIFY(!container);
        QVERIFY(w->Listenform());
        QCOMPARE(w->ContainerLayout->findChildren<QListView *>(QStringLiteral("ListView_Rechts")).size(), 1);
        w->resize(w->size() + QSize(10, 10));
        QApplication::processEvents();
        QCOMPARE(texte(w->Listenform()->ModellRechts()).size(), 3);
    }
};

QTEST_MAIN(TestListHost)
#include "tst_listhost.moc"
