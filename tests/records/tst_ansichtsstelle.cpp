// Where a list view stands after it is filled again: a detail refreshed by
// a background download (the same record again) keeps the place the user
// scrolled to; a list shown in another order, with another search, or
// another list or record altogether starts at its top.

#include "records/ListenModell.h"
#include "support/ListenKlick.h"
#include "support/RecordsFixture.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// A record of the list shown: on the right, or in the split view on the
// left beside it.
void oeffneDatensatz(TSorvantoListe *f, int obj)
{
    const bool links = !f->QXUiAmPhone;
    const TListenModell *m = links ? f->ModellLinks() : f->ModellRechts();
    for (int i = 0; i < m->Count(); ++i)
        if (!m->Eintrag(i).IstHeader && m->Eintrag(i).Tag == obj) {
            if (links)
                f->ListView_LinksItemClick(i);
            else
                f->ListView_RechtsItemClick(i);
            return;
        }
    QFAIL("record not in the list");
}

QScrollBar *leiste(TSorvantoListe *f)
{
    return f->ListView_Rechts->verticalScrollBar();
}

// Scrolls the right view down to the given part of its range.
int scrolle(TSorvantoListe *f, double anteil)
{
    QApplication::processEvents();
    QScrollBar *s = leiste(f);
    const int wert = int(s->maximum() * anteil);
    s->setValue(wert);
    return s->value();
}

} // namespace

class TestAnsichtsStelle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // The detail taller than the view, refreshed as a finished download
    // refreshes it: it stays where it was.
    void detailBleibtStehen_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::newRow("eine Liste") << true;
        QTest::newRow("geteilte Ansicht") << false;
    }

    void detailBleibtStehen()
    {
        QFETCH(bool, phone);
        RecordsFixture fx;
        fx.demo();
        // A signature only the server has: shown empty until it is fetched.
        const QString name = QStringLiteral("Unterschrift_Mueller.jpg");
        fx.registerDatei(RecordsFixture::M1, 1, 10, 1, QStringLiteral("jpg"), name, name);
        TSorvantoListe *f = fx.neueListe(phone, QSize(phone ? 420 : 900, 300));
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Kunden"));
        oeffneDatensatz(f, 1);
        QVERIFY(!f->bListenAnsicht);
        QTRY_VERIFY(leiste(f)->maximum() > 200);
        const int wert = scrolle(f, 0.6);
        QVERIFY(wert > 100);

        // The fetched picture arrives and the detail is drawn again.
        QVERIFY(QDir().mkpath(QDir(f->QXUDateienPfad).filePath(QStringLiteral("Unterschriften"))));
        QImage bild(400, 150, QImage::Format_RGB32);
        bild.fill(Qt::white);
        QVERIFY(
            bild.save(QDir(QDir(f->QXUDateienPfad).filePath(QStringLiteral("Unterschriften"))).filePath(name), "JPG"));
        f->StarteDatenanzeige(-1, false);
        QApplication::processEvents();
        QCOMPARE(leiste(f)->value(), wert);
        // Also when the bars around the view change with the redraw.
        f->StarteDatenanzeige(-1, false);
        f->ToolBar_Unten->setVisible(!f->ToolBar_Unten->isVisible());
        QApplication::processEvents();
        QCOMPARE(leiste(f)->value(), wert);

        // Another record's detail starts at its top.
        if (phone) {
            f->Button_RetourClick();
            QVERIFY(f->bListenAnsicht);
        }
        oeffneDatensatz(f, 2);
        QApplication::processEvents();
        QCOMPARE(leiste(f)->value(), 0);
    }

    void listeVonOben_data()
    {
        QTest::addColumn<QString>("wie");
        QTest::newRow("neu gefüllt: bleibt") << "gleich";
        QTest::newRow("umsortiert: von oben") << "sortiert";
        QTest::newRow("gesucht: von oben") << "gesucht";
    }

    void listeVonOben()
    {
        QFETCH(QString, wie);
        RecordsFixture fx;
        fx.demo();
        fx.vieleDatensaetze(RecordsFixture::M1, 20, 80, QStringLiteral("Auftrag"), 10);
        TSorvantoListe *f = fx.neueListe(true, QSize(420, 400));
        f->StarteDatenanzeige(-1, false);
        oeffne(f, QStringLiteral("Aufträge"));
        QTRY_VERIFY(leiste(f)->maximum() > 1000);
        const int wert = scrolle(f, 1.0);
        QVERIFY(wert > 1000);

        if (wie == QLatin1String("gleich")) {
            f->StarteDatenanzeige(-1, false);
            QApplication::processEvents();
            QCOMPARE(leiste(f)->value(), wert);
            return;
        }
        if (wie == QLatin1String("sortiert")) {
            QTest::mouseClick(f->Button_sortierung, Qt::LeftButton);
            QCOMPARE(f->SortierungTag(), 1);
        } else {
            if (f->Layout_Search->isHidden())
                f->Button_showSearch->click();
            QVERIFY(!f->Layout_Search->isHidden());
            f->Edit_AuswahlSearch->insert(QStringLiteral("1"));
            QCOMPARE(f->Edit_AuswahlSearch->text(), QStringLiteral("1"));
        }
        QApplication::processEvents();
        QCOMPARE(leiste(f)->value(), 0);
    }
};

QTEST_MAIN(TestAnsichtsStelle)
#include "tst_ansichtsstelle.moc"
