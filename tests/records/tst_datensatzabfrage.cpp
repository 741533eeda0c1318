// The records statement of a list (the rows picked through the indexes, the
// journal mark from one grouped pass) gives exactly what the straightforward
// statement gives: same rows, same order, same marks, the 200 limit.

#include "records/ListenModell.h"
#include "records/SorvantoListe.h"
#include "support/RecordsFixture.h"

#include <QLineEdit>
#include <QTest>

namespace {

constexpr int kListe = 60;

// The straightforward statement: the journal asked per row.
QStringList erwartet(RecordsFixture &fx, bool absteigend, const QString &bedingung = {})
{
    const QString sql =
        QStringLiteral("select OBJ_ID, SUB_ID, Sortierung, ifnull((select sum(mandantID) from QXU_SyncTabelleEDIT "
                       "where MandantID = QXU_SyncTabelle.MandantID and PLD_ID = QXU_SyncTabelle.PLD_ID and "
                       "OBJ_ID = QXU_SyncTabelle.OBJ_ID), 0), Text2 from QXU_SyncTabelle where MandantID = %1 "
                       "and PLD_ID = %2 %3 order by upper(Sortierung) %4 limit 200")
            .arg(RecordsFixture::M1)
            .arg(kListe)
            .arg(bedingung, absteigend ? QStringLiteral("desc") : QString());
    QStringList r;
    for (const QVariantList &z : fx.store().rows(sql))
        r << QStringLiteral("%1/%2 %3 %4 %5")
                 .arg(z[0].toInt())
                 .arg(z[1].toInt())
                 .arg(z[2].toString(), z[3].toDouble() > 0 ? QStringLiteral("geändert") : QStringLiteral("-"),
                      z[4].toString());
    return r;
}

QStringList gezeigt(const TListenModell *m)
{
    QStringList r;
    for (int i = 0; i < m->Count(); ++i) {
        const TListenEintrag &e = m->Eintrag(i);
        if (e.IstHeader || e.Tag < 0)
            continue; // the notice of pending new records
        r << QStringLiteral("%1/%2 %3 %4 %5")
                 .arg(e.Tag)
                 .arg(e.TagString, e.Text1, e.Bezeichnung.isEmpty() ? QStringLiteral("-") : QStringLiteral("geändert"),
                      e.Text2);
    }
    return r;
}

} // namespace

class TestDatensatzabfrage : public QObject {
    Q_OBJECT

private:
    // 260 records of mixed case (upper() decides the order), sub-rows of some,
    // the same record numbers in another list and in the other company, and
    // journal rows of several records: some twice, some only in the other
    // company or another list (which must not mark the record here).
    void fuellen(RecordsFixture &fx)
    {
        ListenDef d;
        d.zusatzFeld = QStringLiteral("Text2");
        d.farbeFeld = QStringLiteral("Text3");
        fx.liste(RecordsFixture::M1, kListe, QStringLiteral("Massen"), d);
        fx.liste(RecordsFixture::M1, kListe + 1, QStringLiteral("Andere"));
        fx.liste(RecordsFixture::M2, kListe, QStringLiteral("Massen"), d);
        fx.store().exec(QStringLiteral("BEGIN")); // one write of the file instead of hundreds
        const QStringList woerter{"apfel", "Birne", "KIWI", "dattel", "Erdbeere", "feige", "Ölbaum", "zitrone"};
        for (int i = 0; i < 260; ++i) {
            const int obj = 1000 + (i * 37) % 260;
            const QString sort =
                QStringLiteral("%1 %2").arg(woerter[i % woerter.size()]).arg(i, 3, 10, QLatin1Char('0'));
            fx.datensatz(RecordsFixture::M1, kListe, obj, sort, {{"Text2", QStringLiteral("zusatz %1").arg(i)}});
            if (i % 50 == 0)
                fx.datensatz(RecordsFixture::M1, kListe, obj, sort + QStringLiteral(" teil"), {}, 0, 1);
            if (i % 3 == 0)
                fx.datensatz(RecordsFixture::M2, kListe, obj, QStringLiteral("anderer Mandant %1").arg(i));
            if (i % 4 == 0)
                fx.datensatz(RecordsFixture::M1, kListe + 1, obj, QStringLiteral("andere Liste %1").arg(i));
        }
        for (const int i : {0, 5, 50, 51, 100, 150, 200, 259}) {
            const int obj = 1000 + (i * 37) % 260;
            fx.journal(RecordsFixture::M1, kListe, obj, 0, false);
            if (i % 2 == 0)
                fx.journal(RecordsFixture::M1, kListe, obj, 0, false);
        }
        for (const int i : {1, 2, 3, 4})
            fx.journal(RecordsFixture::M2, kListe, 1000 + (i * 37) % 260, 0, false);
        for (const int i : {6, 7})
            fx.journal(RecordsFixture::M1, kListe + 1, 1000 + (i * 37) % 260, 0, false);
        fx.journal(RecordsFixture::M1, kListe, 99999, 0, true); // a new record on its way
        fx.store().exec(QStringLiteral("COMMIT"));
    }

private slots:
    void gleichWieDieEinfacheAbfrage_data()
    {
        QTest::addColumn<bool>("absteigend");
        QTest::addColumn<QString>("suche");
        QTest::newRow("aufsteigend") << false << QString();
        QTest::newRow("absteigend") << true << QString();
        QTest::newRow("mit Suche") << false << QStringLiteral("e");
        QTest::newRow("mit Suche absteigend") << true << QStringLiteral("E 1");
    }

    void gleichWieDieEinfacheAbfrage()
    {
        QFETCH(bool, absteigend);
        QFETCH(QString, suche);
        RecordsFixture fx;
        fuellen(fx);
        TSorvantoListe *f = fx.neueListe();
        f->SortierungSpeichern(kListe, absteigend ? 1 : 0);
        f->StarteDatenanzeige(-1, false);
        const int i = [&] {
            for (int k = 0; k < f->ModellRechts()->Count(); ++k)
                if (f->ModellRechts()->Eintrag(k).Text1 == QLatin1String("Massen"))
                    return k;
            return -1;
        }();
        QVERIFY(i >= 0);
        f->ListView_RechtsItemClick(i);
        QString bedingung;
        if (!suche.isEmpty()) {
            f->SucheAnzeigen(true);
            f->Edit_AuswahlSearch->setText(suche);
            for (const QString &w : suche.split(QLatin1Char(' ')))
                bedingung +=
                    QStringLiteral(" and foldcase(Sortierung || ' ' || ifnull(Text2,'')) like '%%1%'").arg(w.toLower());
        }
        const QStringList soll = erwartet(fx, absteigend, bedingung);
        QVERIFY(soll.size() > 20);
        if (suche.isEmpty())
            QCOMPARE(soll.size(), 200);
        QCOMPARE(gezeigt(f->ModellRechts()), soll);
        if (suche.isEmpty())
            QVERIFY(soll.filter(QStringLiteral(" geändert ")).size() > 0);
        // The notice of the pending new record stays first.
        QCOMPARE(f->ModellRechts()->Eintrag(0).Tag, -1);
    }

    // A file whose sort-text index went away after it was looked for: the
    // list is read the plain way, with the same rows.
    void ohneSortierIndex()
    {
        RecordsFixture fx;
        fuellen(fx);
        TSorvantoListe *f = fx.neueListe();
        f->StarteDatenanzeige(-1, false);
        for (int k = 0; k < f->ModellRechts()->Count(); ++k)
            if (f->ModellRechts()->Eintrag(k).Text1 == QLatin1String("Massen")) {
                f->ListView_RechtsItemClick(k);
                break;
            }
        const QStringList soll = erwartet(fx, false);
        QCOMPARE(gezeigt(f->ModellRechts()), soll);
        fx.store().exec(QStringLiteral("drop index QXU_SyncTabelle_idx_Sortierung"));
        f->StarteDatenanzeige(-1, false);
        QCOMPARE(gezeigt(f->ModellRechts()), soll);
        f->StarteDatenanzeige(-1, false);
        QCOMPARE(gezeigt(f->ModellRechts()), soll);
    }
};

QTEST_MAIN(TestDatensatzabfrage)
#include "tst_datensatzabfrage.moc"
