// The list form's own writes of data rows count as changes of their list
// (DatenStand), so a copy of the list in memory is not used after them: an
// edit saved and a record deleted.

#include "records/FrameEditText1.h"
#include "store/DatenStand.h"
#include "support/EditFixture.h"
#include "support/TestDialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace editfixture;

class tst_kopieaktuell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void speichernZaehlt()
    {
        RecordsFixture fx;
        aufbauen(fx);
        TestDialogs dlg;
        TSorvantoListe *f = fx.neueListe();
        oeffnen(f, 1, 1);
        f->Button_Edit->click();
        auto *titel = qobject_cast<TFrameEdit *>(frame(f, 601));
        QVERIFY(titel);
        // Selecting all before typing makes the keys replace the title field's text with "Neu", so
        // the count below finds exactly one such row.
        titel->Edit_Wert->setFocus();
        titel->Edit_Wert->selectAll();
        QTest::keyClicks(titel->Edit_Wert, QStringLiteral("Neu"));
        // Both stands are read after the edit but before the save, so only the save's own write
        // can move them.
        const quint64 vorher = DatenStand::Stand(RecordsFixture::M1, kListe);
        // The neighbouring list kListe + 1 is the control: its stand must stay equal, so a save
        // counts for its own list only.
        const quint64 andere = DatenStand::Stand(RecordsFixture::M1, kListe + 1);
        f->Button_EditSpeichern->click();
        QCOMPARE(fx.store().value(QStringLiteral("select count(*) from QXU_SyncTabelle where Text1 = 'Neu'")).toInt(),
                 1);
        // Strictly greater: any rise shows the write was counted, without fixing by how much.
        QVERIFY(DatenStand::Stand(RecordsFixture::M1, kListe) > vorher);
        QCOMPARE(DatenStand::Stand(RecordsFixture::M1, kListe + 1), andere);
    }

    void loeschenZaehlt()
    {
        RecordsFixture fx;
        aufbauen(fx);
        TestDialogs dlg;
        // Set before the delete button is clicked; with it the click below removes the record
        // rather than leaving it.
        dlg.antwort = true;
        TSorvantoListe *f = fx.neueListe();
        oeffnen(f, 1);
        const quint64 vorher = DatenStand::Stand(RecordsFixture::M1, kListe);
        f->Button_Delete->click();
        // Zero rows left for list kListe, OBJ_ID 1, SUB_ID 0 proves the delete reached the store
        // before its stand is checked.
        QCOMPARE(fx.store()
                     .value(QStringLiteral(
                                "select count(*) from QXU_SyncTabelle where PLD_ID = %1 and OBJ_ID = 1 and SUB_ID = 0")
                                .arg(kListe))
                     .toInt(),
                 0);
        QVERIFY(DatenStand::Stand(RecordsFixture::M1, kListe) > vorher);
    }
};

QTEST_MAIN(tst_kopieaktuell)
#include "tst_kopieaktuell.moc"
