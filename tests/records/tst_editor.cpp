// The record editor and the selection list on real widgets: which fields get
// which frame and start value, the focused field committed on "Speichern"
// and before the selection list opens, decimal numbers that survive an edit
// in a comma and a point locale, and the selection list's limit, order,
// search (a quote, umlauts) and hand-back into the combo frame.
//
// With SORVANTO_SCREENSHOTS set to a folder, pictures of the editor and the
// selection list are written there.

#include "records/FrameEditBasis.h"
#include "records/FrameEditCombo1.h"
#include "records/FrameEditDate1.h"
#include "records/FrameEditDateTime1.h"
#include "records/FrameEditMemo1.h"
#include "records/FrameEditText1.h"
#include "records/FrameEditTime1.h"
#include "support/EditFixture.h"
#include "support/TestDialogs.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

using namespace editfixture;

namespace {

QVariant journal(RecordsFixture &fx, const QString &spalte)
{
    return fx.store().value(QStringLiteral("select ") + spalte + QStringLiteral(" from QXU_SyncTabelleEDIT"));
}

QStringList auswahlTexte(TSorvantoListe *f)
{
    QStringList r;
    for (int i = 0; i < f->AuswahlModell()->rowCount(); ++i)
        r << f->AuswahlModell()->item(i)->text();
    return r;
}

void bild(QWidget *w, const QString &name)
{
    const QString ordner = qEnvironmentVariable("SORVANTO_SCREENSHOTS");
    if (ordner.isEmpty())
        return;
    // Layouts still posted are done before the picture is taken.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    w->grab().save(ordner + QLatin1Char('/') + name);
}

} // namespace

class tst_editor : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RecordsFixture> fx;
    std::unique_ptr<TestDialogs> dlg;
    TSorvantoListe *f = nullptr;

    void starten(const QLocale &locale, QSize groesse = QSize(480, 1500))
    {
        QLocale::setDefault(locale);
        fx = std::make_unique<RecordsFixture>();
        aufbauen(*fx);
        dlg = std::make_unique<TestDialogs>();
        f = fx->neueListe(true, groesse);
        fx->host()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx->host()));
    }

private slots:
    void cleanup()
    {
        fx.reset();
        dlg.reset();
    }

    // Every field type gets its frame, in field order, with the record's
    // value; fields the statement does not bracket, control columns and
    // type 0 get none; filling reports nothing.
    void jederFrameTyp()
    {
        starten(QLocale(QLocale::German, QLocale::Germany), QSize(480, 1700));
        oeffnen(f, 1);
        f->Button_Edit->click();
        const QList<TFrameEditBasis *> liste = frames(f);
        QStringList namen, klassen;
        for (TFrameEditBasis *fr : liste) {
            namen << fr->objectName();
            klassen << QString::fromLatin1(fr->metaObject()->className());
        }
        QCOMPARE(namen, (QStringList{"F601", "F602", "F603", "F604", "F605", "F606", "F607", "F608", "F609", "F610",
                                     "F611", "F612", "F613"}));
        QCOMPARE(klassen, (QStringList{"TFrameEdit", "TFrameMemo", "TFrameEdit", "TFrameEdit", "TFrameEditDate",
                                       "TFrameEditDateTime", "TFrameEditTime", "TFrameMemo", "TFrameEdit", "TFrameEdit",
                                       "TFrameEdit", "TFrameMemo", "TFrameEditCombo"}));
        QCOMPARE(liste[0]->Bezeichnung->text(), QStringLiteral("Titel"));
        QCOMPARE(liste[0]->FeldName(), QStringLiteral("Text1"));
        QCOMPARE(liste[0]->property("Tag").toInt(), 601);
        QCOMPARE(qobject_cast<TFrameEdit *>(liste[0])->Edit_Wert->text(), QStringLiteral("Heizung warten"));
        QCOMPARE(qobject_cast<TFrameMemo *>(liste[1])->EditMemo->toPlainText(),
                 QStringLiteral("Zeile eins\nZeile zwei"));
        QCOMPARE(qobject_cast<TFrameEdit *>(liste[2])->Edit_Wert->text(), QStringLiteral("12"));
        QCOMPARE(qobject_cast<TFrameEdit *>(liste[3])->Edit_Wert->text(), QStringLiteral("5678,25"));
        auto *datum = qobject_cast<TFrameEditDate *>(liste[4]);
        QCOMPARE(datum->Edit_DateEdit1->date(), QDate(2024, 3, 5));
        QVERIFY(datum->CheckBox_Wert->isChecked());
        auto *termin = qobject_cast<TFrameEditDateTime *>(liste[5]);
        QCOMPARE(termin->Wert(), QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
        auto *beginn = qobject_cast<TFrameEditTime *>(liste[6]);
        QCOMPARE(beginn->Edit_TimeEdit1->time(), QTime(9, 15));
        auto *status = qobject_cast<TFrameEditCombo *>(liste[12]);
        QCOMPARE(status->Edit_ComboEdit->text(), QStringLiteral("Offen"));
        QVERIFY(!status->Edit_ComboEdit->isEnabled()); // picked from the list only
        QCOMPARE(status->DropDownKEY(), kAuswahl);
        QCOMPARE(journal(*fx, "Datum3").toString(), QStringLiteral("1899-12-30 09:15:00.000"));
        bild(fx->host(), QStringLiteral("edit-editor.png"));

        // Saving at once writes the copy unchanged: nothing was reported.
        f->Button_EditSpeichern->click();
        QCOMPARE(fx->store()
                     .value("select count(*) from QXU_SyncTabelle where PLD_ID = 60 and OBJ_ID = 1 and "
                            "SUB_ID = 0 and Zahl2 = 5678.25 and Datum1 = '2024-03-05 00:00:00.000'")
                     .toInt(),
                 1);
    }

    // A new record starts with empty fields: date and time frames unticked
    // showing today, the column NULL as long as the box stays off.
    void neuerDatensatzLeer()
    {
        starten(QLocale(QLocale::German, QLocale::Germany), QSize(480, 1700));
        oeffnen(f);
        f->Button_NEU->click();
        auto *datum = qobject_cast<TFrameEditDate *>(frame(f, 605));
        QVERIFY(!datum->CheckBox_Wert->isChecked());
        QCOMPARE(datum->Edit_DateEdit1->date(), QDate::currentDate());
        QCOMPARE(qobject_cast<TFrameEdit *>(frame(f, 603))->Edit_Wert->text(), QString());
        bild(fx->host(), QStringLiteral("edit-neu.png"));
        f->Button_EditSpeichern->click();
        QVERIFY(journal(*fx, "Datum1").isNull());
        QCOMPARE(journal(*fx, "EDITstatus").toInt(), 2);
    }

    // A decimal number keeps every digit through the editor and a typed one
    // is read in the locale of the machine, comma or point.
    void dezimalzahlUeberlebt_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<double>("gespeichert");
        QTest::newRow("komma") << QLocale(QLocale::German, QLocale::Germany) << "5678,25"
                               << "1.234,5" << 1234.5;
        QTest::newRow("punkt") << QLocale(QLocale::English, QLocale::UnitedStates) << "5678.25"
                               << "1,234.5" << 1234.5;
    }
    void dezimalzahlUeberlebt()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, start);
        QFETCH(QString, getippt);
        QFETCH(double, gespeichert);
        starten(locale);
        oeffnen(f, 1);
        f->Button_Edit->click();
        auto *betrag = qobject_cast<TFrameEdit *>(frame(f, 604));
        QCOMPARE(betrag->Edit_Wert->text(), start);
        // Leaving the field unchanged reports nothing: the stored number stays exact.
        betrag->Edit_Wert->setFocus();
        qobject_cast<TFrameEdit *>(frame(f, 601))->Edit_Wert->setFocus();
        QCOMPARE(journal(*fx, "Zahl2").toDouble(), 5678.25);
        betrag->Edit_Wert->setFocus();
        betrag->Edit_Wert->selectAll();
        QTest::keyClicks(betrag->Edit_Wert, getippt);
        f->Button_EditSpeichern->click();
        QCOMPARE(fx->store()
                     .value("select Zahl2 from QXU_SyncTabelle where PLD_ID = 60 and OBJ_ID = 1 and SUB_ID = 0")
                     .toDouble(),
                 gespeichert);
    }

    // The selection list: 200 values at most in Zahl2, Text1 order, only the
    // key's and the company's; searching with a quote and umlauts; picking a
    // value hands it back to the combo frame, which reports it; picking the
    // value the field holds writes nothing; back changes nothing.
    void auswahlliste()
    {
        starten(QLocale(QLocale::German, QLocale::Germany), QSize(480, 800));
        oeffnen(f, 1);
        f->Button_Edit->click();
        auto *titel = qobject_cast<TFrameEdit *>(frame(f, 601));
        titel->Edit_Wert->setFocus();
        titel->Edit_Wert->selectAll();
        QTest::keyClicks(titel->Edit_Wert, QStringLiteral("Vor der Auswahl"));
        QStringList vsb;
        f->QXUVertScrollBoxStatus = [&](QObject *, bool b) { vsb << (b ? "+" : "-"); };

        auto *status = qobject_cast<TFrameEditCombo *>(frame(f, 613));
        status->Button1->click();
        // The text typed into the focused field was taken first.
        QCOMPARE(journal(*fx, "Text1").toString(), QStringLiteral("Vor der Auswahl"));
        QCOMPARE(f->TabControl1->currentWidget(), f->TabItem_Auswahl);
        QCOMPARE(f->Label_AuswahlOben->text(), QStringLiteral("Status"));
        QCOMPARE(vsb, QStringList{"-"});

        QStringList texte = auswahlTexte(f);
        QCOMPARE(texte.size(), 200);
        // Zahl2 -1 first (three values by text), then the groups of i % 5.
        QCOMPARE(texte.mid(0, 4), (QStringList{"O'Brien prüft", "Offen", "Übergabe", "Wert 005"}));
        QVERIFY(!texte.contains(QStringLiteral("Anderer Schlüssel")));
        QVERIFY(!texte.contains(QStringLiteral("Andere Firma")));
        QVERIFY(!texte.contains(QStringLiteral("Wert 249"))); // beyond the 200

        QVERIFY(!f->Layout_AuswahlSuche->isHidden());
        f->Edit_AuswahlSuche->setText(QStringLiteral("o'brien"));
        QCOMPARE(auswahlTexte(f), QStringList{QStringLiteral("O'Brien prüft")});
        bild(fx->host(), QStringLiteral("edit-auswahl-suche.png"));
        f->Edit_AuswahlSuche->setText(QStringLiteral("ÜBER"));
        QCOMPARE(auswahlTexte(f), QStringList{QStringLiteral("Übergabe")});
        f->Edit_AuswahlSuche->setText(QStringLiteral("wert  249"));
        QCOMPARE(auswahlTexte(f), QStringList{QStringLiteral("Wert 249")}); // found beyond the first 200
        f->Edit_AuswahlSuche->setText(QStringLiteral("%' or 1=1 --"));
        QVERIFY(auswahlTexte(f).isEmpty());
        f->Button_EditAuswahlSucheClear->click();
        QCOMPARE(auswahlTexte(f).size(), 200);
        bild(fx->host(), QStringLiteral("edit-auswahl.png"));

        // The value the field holds already: nothing is written.
        f->ListView_AuswahlItemClick(auswahlTexte(f).indexOf(QStringLiteral("Offen")));
        QCOMPARE(f->TabControl1->currentWidget(), f->TabItem_EditVSB);
        QCOMPARE(vsb, (QStringList{"-", "+"}));
        QCOMPARE(journal(*fx, "Text6").toString(), QStringLiteral("Offen"));
        fx->store().exec("update QXU_SyncTabelleEDIT set Text6 = 'unberührt'");
        status->Button1->click();
        f->ListView_AuswahlItemClick(auswahlTexte(f).indexOf(QStringLiteral("Offen")));
        QCOMPARE(journal(*fx, "Text6").toString(), QStringLiteral("unberührt"));

        // Back without a choice changes nothing.
        status->Button1->click();
        f->Button_AuswahlAbbrechen->click();
        QCOMPARE(f->TabControl1->currentWidget(), f->TabItem_EditVSB);
        QCOMPARE(status->Edit_ComboEdit->text(), QStringLiteral("Offen"));
        QCOMPARE(journal(*fx, "Text6").toString(), QStringLiteral("unberührt"));

        // A new choice goes to the field and into the journal at once.
        status->Button1->click();
        f->ListView_AuswahlItemClick(auswahlTexte(f).indexOf(QStringLiteral("Übergabe")));
        QCOMPARE(status->Edit_ComboEdit->text(), QStringLiteral("Übergabe"));
        QCOMPARE(journal(*fx, "Text6").toString(), QStringLiteral("Übergabe"));

        // Hiding the search bar with a text in it clears it and shows all.
        status->Button1->click();
        f->Edit_AuswahlSuche->setText(QStringLiteral("Offen"));
        QCOMPARE(auswahlTexte(f).size(), 1);
        f->Button_AuswahlSucheToggle->click();
        QVERIFY(f->Layout_AuswahlSuche->isHidden());
        QCOMPARE(f->Edit_AuswahlSuche->text(), QString());
        QCOMPARE(auswahlTexte(f).size(), 200);
    }

    // The host's callbacks in their order; starting again while an editor
    // is open opens no second act.
    void rufeUndEinAktZurZeit()
    {
        starten(QLocale(QLocale::German, QLocale::Germany), QSize(480, 800));
        QStringList rufe;
        f->QXUReagiereAufEditStart = [&] { rufe << "start"; };
        f->QXUReagiereAufEditSpeichern = [&](QObject *s) {
            QCOMPARE(s, static_cast<QObject *>(f));
            // The act is finished when the host hears of it.
            QCOMPARE(journal(*fx, "EDITstatus").toInt(), 2);
            rufe << "speichern";
        };
        f->QXUReagiereAufEditCancel = [&] { rufe << "cancel"; };
        f->QXUVertScrollBoxStatus = [&](QObject *, bool b) { rufe << (b ? "vsb+" : "vsb-"); };
        oeffnen(f, 1);
        f->Button_Edit->click();
        f->Button_Edit->click();
        QCOMPARE(fx->store().value("select count(*) from QXU_SyncTabelleEDIT").toInt(), 1);
        f->Button_EditSpeichern->click();
        QCOMPARE(rufe, (QStringList{"start", "vsb+", "speichern", "vsb-"}));
    }
};

QTEST_MAIN(tst_editor)
#include "tst_editor.moc"
