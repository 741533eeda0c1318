// List functions against the real store: the drawer shows the functions of
// the shown record's list with their heights, a choice asks (No the
// default), Yes writes one finished journal row with code 1000 + id, No
// writes nothing, and without the edit right there is no button.

#include "records/ListenModell.h"
#include "support/ListenKlick.h"
#include "support/RecordsFixture.h"
#include "support/TestDialogs.h"

#include <QApplication>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

using M = RecordsFixture;

// The description is long enough to wrap in the drawer, which the height check at 509 needs; as
// Memo1 of function 8 it comes back as the entry's Text2.
const QString kBeschreibung = QStringLiteral(
    "Prüft das Gerät des Kunden beim nächsten Besuch und legt einen Bericht an, der alle Werte enthält.");

// The demo with functions 7 and 8 of list 10, 9 of list 20, and one of the other company.
void funktionen(RecordsFixture &fx)
{
    // Functions are records of list 99997. The last argument names the list they belong to, which
    // the delete at 575 matches as PAR_ID. Function 8 adds a description (Memo1) and its own
    // question (Memo2).
    fx.demo();
    // Function 7 has no Memo2, so the question asked for it is built from its name, as checked at
    // 596.
    fx.datensatz(M::M1, 99997, 7, QString(), {{"Text1", QStringLiteral("Nachbestellen")}}, 10);
    fx.datensatz(
        M::M1, 99997, 8, QString(),
        {{"Text1", QStringLiteral("Prüfen")}, {"Memo1", kBeschreibung}, {"Memo2", QStringLiteral("Wirklich prüfen?")}},
        10);
    // Function 9 belongs to list 20, so it is absent from the drawer of list 10 (count 2 at 500),
    // yet starting it by id still asks (629).
    fx.datensatz(M::M1, 99997, 9, QString(), {{"Text1", QStringLiteral("Abrechnen")}}, 20);
    // Function 10 belongs to the other company and must never be offered or asked for in this
    // company's lists.
    fx.datensatz(M::M2, 99997, 10, QString(), {{"Text1", QStringLiteral("Fremde Funktion")}}, 10);
}

// Returns nullptr when either click fails, so every caller checks the result with QVERIFY before
// using it.
TSorvantoListe *zeigeMueller(RecordsFixture &fx, bool edit = true)
{
    TSorvantoListe *f = fx.neueListe();
    // Set before the first display, because the display is where the function button is shown or
    // hidden.
    f->bBerechtigtEdit = edit;
    f->StarteDatenanzeige(-1, false);
    if (!klicke(f, QStringLiteral("Kunden")) || !klicke(f, QStringLiteral("Müller GmbH")))
        return nullptr;
    return f;
}

// Counts every journal row of any company or list, so any stray write shows up.
int journalZeilen(RecordsFixture &fx)
{
    return fx.store().value(QStringLiteral("select count(*) from QXU_SyncTabelleEDIT")).toInt();
}

} // namespace

class TestFunktionen : public QObject {
    Q_OBJECT

private slots:
    void schubladeZeigtDieFunktionenDerListe()
    {
        RecordsFixture fx;
        funktionen(fx);
        TSorvantoListe *f = zeigeMueller(fx);
        QVERIFY(f);
        QVERIFY(!f->Button_Funktionen->isHidden());
        QVERIFY(f->MultiView_Funktionen->isHidden());

        QTest::mouseClick(f->Button_Funktionen, Qt::LeftButton);
        QVERIFY(f->MultiView_Funktionen->isVisible());
        // The pointer is kept across closing: the same model must be emptied (516, 522), not
        // replaced.
        const TListenModell *m = f->ModellFunktionen();
        QCOMPARE(m->Count(), 2);
        QCOMPARE(m->Eintrag(0).Tag, 7);
        QCOMPARE(m->Eintrag(0).Text1, QStringLiteral("Nachbestellen"));
        // An entry without a description has the base height of 44.
        QCOMPARE(m->Eintrag(0).Hoehe, 44);
        const TListenEintrag &pruefen = m->Eintrag(1);
        QCOMPARE(pruefen.Tag, 8);
        QCOMPARE(pruefen.Text2, kBeschreibung);
        // The expected height uses the description measured at the view width minus 40. For
        // example, if it takes 34 pixels there, the entry is 44 + 34 + 15 = 93 high.
        const int breite = f->ListView_Funktionen->width() - 40;
        const int detail = f->TextHoeheBerechnen(TListenDelegate::FontText2(), kBeschreibung, breite);
        // Without wrapping, the height check below would only test a single line.
        QVERIFY2(detail > QFontMetrics(TListenDelegate::FontText2()).height(), "the description wraps");
        QCOMPARE(pruefen.Text2Y, 40);
        QCOMPARE(pruefen.Hoehe, 44 + detail + 15);

        // Closing empties it; back in the list the button and the drawer are gone.
        QTest::mouseClick(f->Button_Funktionen, Qt::LeftButton);
        QVERIFY(!f->MultiView_Funktionen->isVisible());
        QCOMPARE(m->Count(), 0);
        QTest::mouseClick(f->Button_Funktionen, Qt::LeftButton);
        QVERIFY(f->MultiView_Funktionen->isVisible());
        // Called directly rather than by a mouse click on the return button.
        f->Button_RetourClick();
        QVERIFY(f->Button_Funktionen->isHidden());
        QVERIFY(!f->MultiView_Funktionen->isVisible());
        QCOMPARE(m->Count(), 0);
    }

    // A name wider than the drawer's first width widens it, so that it is
    // drawn on one line; one too long even for half the form wraps, and its
    // entry grows by its lines. Nothing is cut off.
    void langeNamenPassen()
    {
        RecordsFixture fx;
        fx.demo();
        const QString mittel = QStringLiteral("Gerät zur Prüfung vormerken");
        const QString lang = QStringLiteral("Gerät mit allen Zubehörteilen, Kabeln und Handbüchern zur jährlichen "
                                            "Prüfung beim Hersteller vormerken und den Kunden darüber informieren");
        fx.datensatz(M::M1, 99997, 7, QString(), {{"Text1", mittel}}, 10);
        fx.datensatz(M::M1, 99997, 8, QString(), {{"Text1", lang}, {"Memo1", kBeschreibung}}, 10);
        TSorvantoListe *f = zeigeMueller(fx);
        QVERIFY(f);
        // At 800 wide, half the form is 400, the upper bound checked at 547.
        f->ContainerLayout->resize(800, 600);
        f->ContainerLayout->show();
        QTest::mouseClick(f->Button_Funktionen, Qt::LeftButton);
        QVERIFY(f->MultiView_Funktionen->isVisible());
        if (const QString bilder = qEnvironmentVariable("SORVANTO_SCREENSHOTS"); !bilder.isEmpty())
            f->ContainerLayout->grab().save(bilder + QStringLiteral("/funktionen.png"));

        QVERIFY(f->MultiView_Funktionen->width() > 250);
        QVERIFY(f->MultiView_Funktionen->width() <= f->ContainerLayout->width() / 2);
        const TListenModell *m = f->ModellFunktionen();
        QCOMPARE(m->Count(), 2);
        const QFontMetrics fm(TListenDelegate::FontText1());
        // The viewport excludes the frame and any scroll bar, so this is the width really
        // available for drawing.
        const int sichtbar = f->ListView_Funktionen->viewport()->width();
        for (int i = 0; i < m->Count(); ++i) {
            const TListenEintrag &e = m->Eintrag(i);
            // Horizontal check: the name ends inside the visible width.
            QVERIFY2(e.Text1X + e.Text1Breite <= sichtbar, qPrintable(e.Text1));
            // Vertical check: the height the name needs at its own width fits the height it was
            // given.
            const int noetig = f->TextHoeheBerechnen(TListenDelegate::FontText1(), e.Text1, e.Text1Breite);
            QVERIFY2(noetig <= e.Text1Hoehe, qPrintable(e.Text1));
            QVERIFY(e.Hoehe >= e.Text1Y + e.Text1Hoehe);
            if (!e.Text2.isEmpty())
                QVERIFY(e.Text2Y >= e.Text1Y + e.Text1Hoehe);
        }
        QVERIFY2(fm.horizontalAdvance(mittel) <= m->Eintrag(0).Text1Breite, "the shorter name stays on one line");
        // The shorter name keeps the single-line base height of 44, as in the first test.
        QVERIFY(m->Eintrag(0).Hoehe == 44);
        // The long name wraps, so its text is taller than one line.
        QVERIFY(m->Eintrag(1).Text1Hoehe > fm.height());
    }

    void keinKnopfOhneRechtOderFunktion()
    {
        RecordsFixture fx;
        funktionen(fx);
        TSorvantoListe *f = zeigeMueller(fx, false);
        QVERIFY(f);
        QVERIFY(f->Button_Funktionen->isHidden());
        // Without the edit right, the drawer is disabled as well as the button being hidden.
        QVERIFY(!f->MultiView_Funktionen->isEnabled());
        // A list whose company offers no function (the other company's does not count).
        fx.store().exec(
            QStringLiteral("delete from QXU_SyncTabelle where PLD_ID = 99997 and MandantID = 11 and PAR_ID = 10"));
        // A fresh list, because button visibility is decided when the record is displayed.
        f = zeigeMueller(fx, true);
        QVERIFY(f);
        QVERIFY(f->Button_Funktionen->isHidden());
    }

    void jaSchreibtDieJournalzeile()
    {
        RecordsFixture fx;
        funktionen(fx);
        TestDialogs dialoge;
        TSorvantoListe *f = zeigeMueller(fx);
        QVERIFY(f);
        int gespeichert = 0;
        // Counts calls of the save hook; a Yes must call it exactly once.
        f->QXUReagiereAufEditSpeichern = [&gespeichert](QObject *) { ++gespeichert; };

        QTest::mouseClick(f->Button_Funktionen, Qt::LeftButton);
        // The centre of the first entry, which is function 7 (Nachbestellen).
        const QRect r = f->ListView_Funktionen->visualRect(f->ModellFunktionen()->index(0));
        QTest::mouseClick(f->ListView_Funktionen->viewport(), Qt::LeftButton, {}, r.center());
        // The drawer closes on the choice itself, before the question is answered.
        QVERIFY(!f->MultiView_Funktionen->isVisible());
        QCOMPARE(dialoge.fragen, QStringList{QStringLiteral("Soll \"Nachbestellen\" ausgeführt werden?")});
        // The question stays open until beantworte is called, so a row here would mean writing
        // before the answer.
        QCOMPARE(journalZeilen(fx), 0); // nothing before the answer

        dialoge.beantworte(true);
        const auto zeilen = fx.store().rows(QStringLiteral(
            "select MandantID, PLD_ID, OBJ_ID, SUB_ID, TYPSQL, EDITstatus, EDITistNeu, LPE_ID, Text1, Zahl2, EDITGUID "
            "from QXU_SyncTabelleEDIT"));
        QCOMPARE(zeilen.size(), 1);
        const QVariantList &z = zeilen.first();
        // Company 11, list 10, object 1, sub 0. TYPSQL 1007 is 1000 + function 7, EDITstatus 2 is
        // finished and EDITistNeu 0 is not new.
        QCOMPARE(z.mid(0, 8), (QVariantList{11, 10, 1, 0, 1007, 2, 0, 42}));
        // Text1 and Zahl2 carry the shown record's own values into the journal row.
        QCOMPARE(z[8].toString(), QStringLiteral("Müller GmbH"));
        QCOMPARE(z[9].toDouble(), 5678.25);
        // The row's EDITGUID must parse as a non-null UUID.
        QVERIFY(!QUuid(z[10].toString()).isNull());
        QCOMPARE(gespeichert, 1);
        // The detail now shows the record as being processed.
        QCOMPARE(f->ModellRechts()->Eintrag(0).HeaderText, QStringLiteral("geänderter Datensatz wird verarbeitet"));
    }

    void neinUndFremdeIds()
    {
        RecordsFixture fx;
        funktionen(fx);
        TestDialogs dialoge;
        TSorvantoListe *f = zeigeMueller(fx);
        QVERIFY(f);
        int gespeichert = 0;
        f->QXUReagiereAufEditSpeichern = [&gespeichert](QObject *) { ++gespeichert; };

        // Function 8 has a Memo2, so that text is asked instead of the built question.
        f->Funktionen_StartFunktion(8);
        QCOMPARE(dialoge.fragen.last(), QStringLiteral("Wirklich prüfen?"));
        dialoge.beantworte(false);
        // A function of another list is found by its id alone.
        f->Funktionen_StartFunktion(9);
        QCOMPARE(dialoge.fragen.last(), QStringLiteral("Soll \"Abrechnen\" ausgeführt werden?"));
        dialoge.beantworte(false);
        // Another company's function, an unknown id and no id ask nothing.
        f->Funktionen_StartFunktion(10);
        f->Funktionen_StartFunktion(4711);
        f->Funktionen_StartFunktion(0);
        QCOMPARE(dialoge.fragen.size(), 2);
        // Answering No writes no row and never calls the save hook.
        QCOMPARE(journalZeilen(fx), 0);
        QCOMPARE(gespeichert, 0);
    }

    void datensatzWegSchreibtNichts()
    {
        // The record went (a run removed it) while the question was open.
        RecordsFixture fx;
        funktionen(fx);
        TestDialogs dialoge;
        TSorvantoListe *f = zeigeMueller(fx);
        QVERIFY(f);
        int gespeichert = 0;
        f->QXUReagiereAufEditSpeichern = [&gespeichert](QObject *) { ++gespeichert; };
        f->Funktionen_StartFunktion(7);
        // The record is deleted while the question is still open, before it is answered.
        fx.store().exec(
            QStringLiteral("delete from QXU_SyncTabelle where MandantID = 11 and PLD_ID = 10 and OBJ_ID = 1"));
        dialoge.beantworte(true);
        QCOMPARE(journalZeilen(fx), 0);
        QCOMPARE(dialoge.meldungen.size(), 1); // the record is gone, nothing changed
        QCOMPARE(gespeichert, 0);
    }

    void echteFrageHatNeinAlsVorgabe()
    {
        RecordsFixture fx;
        funktionen(fx);
        TSorvantoListe *f = zeigeMueller(fx);
        QVERIFY(f);
        QString vorgabe;
        // Without TestDialogs a real QMessageBox opens modally. The zero-delay timer runs inside
        // its event loop, notes the default button and presses Return.
        QTimer::singleShot(0, [&vorgabe] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible())
                    continue;
                vorgabe = box->defaultButton() ? box->defaultButton()->text() : QString();
                // A button's text depends on locale and translation, so the default is compared
                // with the No button itself.
                if (box->defaultButton() == box->button(QMessageBox::No))
                    vorgabe = QStringLiteral("No");
                // Return presses the default button.
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        f->Funktionen_StartFunktion(7);
        // QTRY_COMPARE waits until the timer has run inside the box.
        QTRY_COMPARE(vorgabe, QStringLiteral("No"));
        QApplication::processEvents();
        // Return pressed the default No, so nothing was written.
        QCOMPARE(journalZeilen(fx), 0);
    }
};

QTEST_MAIN(TestFunktionen)
#include "tst_funktionen.moc"
