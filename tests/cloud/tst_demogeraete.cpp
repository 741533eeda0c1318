// The demo company's appliances under their customer: a real sync run
// mirrors the company from the cloud stand-in (HTTP on loopback) into a real
// local store, the list form opens a customer's "Geräte des Kunden" and shows
// that customer's appliances, and an appliance added there reaches the
// stand-in with its customer and comes back into that child list.

#include "records/FrameEditText1.h"
#include "records/ListenModell.h"
#include "support/RecordsFixture.h"
#include "support/TestDialogs.h"
#include "support/UploadRunFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace {

const QString kGeraeteDesKunden = QStringLiteral("Geräte des Kunden");

int zeileMit(const TListenModell *m, const std::function<bool(const TListenEintrag &)> &passt)
{
    for (int i = 0; i < m->Count(); ++i)
        if (passt(m->Eintrag(i)))
            return i;
    return -1;
}

// From the list of lists into "Kunden", the customer's detail and its
// "Geräte des Kunden"; false when a step finds nothing to click.
bool oeffneGeraeteDesKunden(TSorvantoListe *f, int kunde)
{
    f->LPC().clear();
    f->ListenID = f->ObjektID = f->ParentID = f->SubID = 0;
    f->bListenAnsicht = true;
    f->StarteDatenanzeige(-1, false);
    const int liste = zeileMit(f->ModellRechts(), [](const TListenEintrag &e) { return e.Text1 == "Kunden"; });
    if (liste < 0)
        return false;
    f->ListView_RechtsItemClick(liste);
    const int datensatz = zeileMit(f->ModellRechts(), [&](const TListenEintrag &e) { return e.Tag == kunde; });
    if (datensatz < 0)
        return false;
    f->ListView_RechtsItemClick(datensatz);
    const int kind = zeileMit(f->ModellRechts(), [](const TListenEintrag &e) {
        return e.TextDatenTyp == QLatin1String("-1000") && e.Text1 == kGeraeteDesKunden;
    });
    if (kind < 0)
        return false;
    f->ListView_RechtsItemClick(kind);
    return f->bListenAnsicht && f->ListenID == 3;
}

QStringList datensaetze(const TListenModell *m)
{
    QStringList namen;
    for (int i = 0; i < m->Count(); ++i)
        if (!m->Eintrag(i).IstHeader)
            namen << m->Eintrag(i).Text1;
    namen.sort();
    return namen;
}

} // namespace

class tst_demogeraete : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void geraeteDesKunden_data()
    {
        QTest::addColumn<int>("kunde");
        QTest::addColumn<QStringList>("geraete");
        QTest::newRow("Bäckerei Sommer: zwei")
            << 1 << QStringList{QStringLiteral("Gasbrennwertkessel"), QStringLiteral("Warmwasserspeicher")};
        QTest::newRow("Weingut Albrecht: eines") << 2 << QStringList{QStringLiteral("Tauchpumpe")};
        // Offered all the same: the user may add an appliance there.
        QTest::newRow("Schule am See: keines") << 3 << QStringList{};
    }

    void geraeteDesKunden()
    {
        QFETCH(int, kunde);
        QFETCH(QStringList, geraete);
        UploadRunFixture u;
        u.laufen();
        RecordsFixture rf(u.store());
        TSorvantoListe *f = rf.neueListe();
        f->MandantID = UploadRunFixture::kMandant;

        QVERIFY(oeffneGeraeteDesKunden(f, kunde));
        QCOMPARE(f->Label_Top->text(), kGeraeteDesKunden);
        QCOMPARE(datensaetze(f->ModellRechts()), geraete);
        QVERIFY(f->Button_NEU->isVisibleTo(f->ContainerLayout));
    }

    void neuesGeraetGehoertDemKunden()
    {
        UploadRunFixture u;
        u.laufen();
        constexpr int M = UploadRunFixture::kMandant;
        TestDialogs dlg;
        RecordsFixture rf(u.store());
        TSorvantoListe *f = rf.neueListe();
        f->MandantID = M;
        f->UserLPE_ID = UploadRunFixture::kLPE;

        QVERIFY(oeffneGeraeteDesKunden(f, 2));
        f->Button_NEU->click();
        QVERIFY(f->VSB);
        auto *name = f->VSB->findChild<TFrameEdit *>(QStringLiteral("F40"));
        QVERIFY(name);
        name->Edit_Wert->setText(QStringLiteral("Hebeanlage"));
        QVERIFY(name->WertUebernehmen());
        f->Button_EditSpeichern->click();
        QVERIFY(dlg.meldungen.isEmpty());
        QCOMPARE(u.lokalWert("select PAR_ID from QXU_SyncTabelleEDIT where PLD_ID = 3 and EDITistNeu = 1").toInt(), 2);

        rf.listeFreigeben();
        u.laufen(); // uploads; the stand-in applies it
        int parent = -1;
        for (const QVariantMap &r : u.cloud().dataRows(M, 3))
            if (r.value("Text1").toString() == QStringLiteral("Hebeanlage"))
                parent = r.value("PAR_ID").toInt();
        QCOMPARE(parent, 2);

        u.laufen(); // brings it down
        f = rf.neueListe();
        f->MandantID = M;
        QVERIFY(oeffneGeraeteDesKunden(f, 2));
        QCOMPARE(datensaetze(f->ModellRechts()),
                 (QStringList{QStringLiteral("Hebeanlage"), QStringLiteral("Tauchpumpe")}));
        QVERIFY(oeffneGeraeteDesKunden(f, 1));
        QVERIFY(!datensaetze(f->ModellRechts()).contains(QStringLiteral("Hebeanlage")));
    }
};

QTEST_MAIN(tst_demogeraete)
#include "tst_demogeraete.moc"
