// The road from a keystroke to the server, once for each act: the list form
// of the demo company writes a new record, an edit, a delete and a cancel
// into the journal through its buttons and frames; a sync run against the
// cloud stand-in uploads the finished rows, the stand-in applies each, and
// the next run acknowledges them and brings the records back down.

#include "records/FrameEditText1.h"
#include "records/ListenModell.h"
#include "support/RecordsFixture.h"
#include "support/TestDialogs.h"
#include "support/UploadRunFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace {

void oeffne(TSorvantoListe *f, const QString &liste, int obj = 0)
{
    // From the list of lists, as after a start.
    f->LPC().clear();
    f->ListenID = f->ObjektID = f->ParentID = f->SubID = 0;
    f->bListenAnsicht = true;
    f->StarteDatenanzeige(-1, false);
    const TListenModell *m = f->ModellRechts();
    for (int i = 0; i < m->Count(); ++i)
        if (m->Eintrag(i).Text1 == liste) {
            f->ListView_RechtsItemClick(i);
            break;
        }
    QCOMPARE(f->bListenAnsicht, true);
    if (obj <= 0)
        return;
    m = f->ModellRechts();
    for (int i = 0; i < m->Count(); ++i)
        if (m->Eintrag(i).Tag == obj) {
            f->ListView_RechtsItemClick(i);
            return;
        }
    QFAIL("record not in the list");
}

void tippe(TSorvantoListe *f, int key, const QString &text)
{
    auto *fr = f->VSB->findChild<TFrameEdit *>(QStringLiteral("F%1").arg(key));
    QVERIFY(fr);
    fr->Edit_Wert->setFocus();
    fr->Edit_Wert->selectAll();
    // Key by key; letters QTest has no key for are inserted as typed.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(fr->Edit_Wert, c.toLatin1());
        else
            fr->Edit_Wert->insert(QString(c));
    }
    QVERIFY(fr->WertUebernehmen());
}

} // namespace

class tst_editweg : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void vomTastendruckZumServer()
    {
        UploadRunFixture u;
        u.laufen(); // the first run mirrors the demo company
        constexpr int M = UploadRunFixture::kMandant;
        TestDialogs dlg;
        dlg.antwort = true;
        RecordsFixture rf(u.store());
        TSorvantoListe *f = rf.neueListe();
        f->MandantID = M;
        f->UserLPE_ID = UploadRunFixture::kLPE;

        // New appliance.
        oeffne(f, QStringLiteral("Geräte"));
        f->Button_NEU->click();
        tippe(f, 40, QStringLiteral("Therme Nordwärme"));
        tippe(f, 43, QStringLiteral("K-1003"));
        f->Button_EditSpeichern->click();
        // Changed customer phone and turnover.
        oeffne(f, QStringLiteral("Kunden"), 1);
        f->Button_Edit->click();
        tippe(f, 4, QStringLiteral("+49 761 999"));
        tippe(f, 7, QStringLiteral("13.000,75"));
        f->Button_EditSpeichern->click();
        // A cancelled edit.
        oeffne(f, QStringLiteral("Kunden"), 2);
        f->Button_Edit->click();
        tippe(f, 1, QStringLiteral("Nie gespeichert"));
        f->Button_EditAbbrechen->click();
        // A deleted appliance.
        oeffne(f, QStringLiteral("Geräte"), 3);
        f->Button_Delete->click();
        QVERIFY(dlg.meldungen.isEmpty());

        const auto rows = u.lokal("select TYPSQL, EDITstatus, OBJ_ID from QXU_SyncTabelleEDIT order by TYPSQL");
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0][0].toInt(), 1);
        QCOMPARE(rows[1][0].toInt(), 2);
        QCOMPARE(rows[2][0].toInt(), 3);
        for (const auto &r : rows)
            QCOMPARE(r[1].toInt(), 2);

        rf.listeFreigeben();
        u.laufen(); // uploads; the stand-in applies each change
        // Applied by the stand-in (4), perhaps acknowledged in the same run (5).
        QCOMPARE(u.cloud()
                     .select("select count(*) n from QXU_Aenderungen where EditStatus >= 4 and Fehler is null")
                     .value(0)
                     .value("n")
                     .toInt(),
                 3);
        const auto kunde = u.cloud().dataRow(M, 1, 1);
        QCOMPARE(kunde->value("Text3").toString(), QStringLiteral("+49 761 999"));
        QCOMPARE(kunde->value("Zahl1").toDouble(), 13000.75);
        QCOMPARE(u.cloud().dataRow(M, 1, 2)->value("Text1").toString(), QStringLiteral("Weingut Albrecht"));
        QCOMPARE(u.cloud().dataRow(M, 3, 3)->value("FlagGeloescht").toInt(), 1);
        bool neu = false;
        for (const QVariantMap &r : u.cloud().dataRows(M, 3))
            neu = neu
                  || (r.value("Text1").toString() == QStringLiteral("Therme Nordwärme")
                      && r.value("Text4").toString() == QStringLiteral("K-1003"));
        QVERIFY(neu);

        u.laufen(); // acknowledges and brings the records down
        QCOMPARE(u.lokalWert("select count(*) from QXU_SyncTabelleEDIT").toInt(), 0);
        QCOMPARE(u.lokalWert("select count(*) from QXU_Aenderungen").toInt(), 0);
        QCOMPARE(u.lokalWert("select count(*) from QXU_SyncTabelle where MandantID = 1 and PLD_ID = 3 and "
                             "Text1 = 'Therme Nordwärme'")
                     .toInt(),
                 1);
        QCOMPARE(u.lokalWert("select Text3 from QXU_SyncTabelle where MandantID = 1 and PLD_ID = 1 and OBJ_ID = 1")
                     .toString(),
                 QStringLiteral("+49 761 999"));
    }
};

QTEST_MAIN(tst_editweg)
#include "tst_editweg.moc"
