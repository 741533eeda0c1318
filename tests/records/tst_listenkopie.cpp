// A list's rows answered from its copy in memory are exactly the rows the
// records statement gives, in its order, on the same file: a table of cases
// and random texts, searches, directions, limits, group and parent filters
// and journal marks. And the copy is never stale: a change reported for the
// list's rows sends the next fill to the statement until a new copy is read;
// changes elsewhere keep it.

#include "records/ListCopies.h"
#include "records/ListenModell.h"
#include "store/DatenStand.h"
#include "support/RecordsFixture.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalBlocker>
#include <QTest>
#include <QThreadPool>

#include <functional>

namespace {

constexpr int Liste = 60;
constexpr int Kinder = 61;

struct Zeile {
    int tag = 0;
    QString sub, text1, text2, bez;
    bool operator==(const Zeile &) const = default;
};

QList<Zeile> zeilen(const TListenModell *m)
{
    QList<Zeile> r;
    for (int i = 0; i < m->Count(); ++i) {
        const TListenEintrag &e = m->Eintrag(i);
        r << Zeile{e.Tag, e.TagString, e.Text1, e.Text2, e.Bezeichnung};
    }
    return r;
}

QString zeigen(const QList<Zeile> &l)
{
    QStringList s;
    for (const Zeile &z : l)
        s << QStringLiteral("%1/%2 [%3] [%4] %5").arg(z.tag).arg(z.sub, z.text1, z.text2, z.bez);
    return s.join(QLatin1Char('\n'));
}

struct Fall {
    int pld = Liste;
    int par = 0;
    bool gruppe = false;
    QString suche;
    bool absteigend = false;
    int limit = 200;
};

QString zufallsText(QRandomGenerator &z, int maxLaenge)
{
    static const QStringList teile{
        QStringLiteral("a"),  QStringLiteral("A"),  QStringLiteral("ä"), QStringLiteral("Ä"), QStringLiteral("ß"),
        QStringLiteral("SS"), QStringLiteral("ss"), QStringLiteral("z"), QStringLiteral("Z"), QStringLiteral("é"),
        QStringLiteral("_"),  QStringLiteral("%"),  QStringLiteral(" "), QStringLiteral("1"), QStringLiteral("ü"),
        QStringLiteral("Ü"),  QStringLiteral("ẞ"),  QStringLiteral("😀"), QStringLiteral("İ"), QStringLiteral("b"),
        QStringLiteral("["),  QStringLiteral("'"),  QStringLiteral("Ω"), QStringLiteral("ω")};
    QString s;
    const int n = z.bounded(maxLaenge + 1);
    for (int i = 0; i < n; ++i)
        s += teile.at(z.bounded(teile.size()));
    return s;
}

class Umgebung {
public:
    RecordsFixture fx;
    TSorvantoListe *f = nullptr;

    // unterzeilen: some records get further rows (SUB_ID > 0), written
    // before their first row, so row ids and keys are in different orders.
    explicit Umgebung(quint32 saat, int zeilen, bool unterzeilen = false)
    {
        ListenDef d;
        d.zusatzFeld = QStringLiteral("Text2");
        d.farbeFeld = QStringLiteral("Text3");
        fx.liste(RecordsFixture::M1, Liste, QStringLiteral("Zufall"), d);
        fx.liste(RecordsFixture::M1, Kinder, QStringLiteral("Kinder"), d);
        fx.liste(RecordsFixture::M2, Liste, QStringLiteral("Fremd"), d);
        QRandomGenerator z(saat);
        QRandomGenerator u(saat + 1000); // the sub-rows' own, so the other rows stay as they were
        // One transaction for the rows: a commit each would take most of the test's time.
        fx.store().exec(QStringLiteral("BEGIN"));
        for (int i = 1; i <= zeilen; ++i) {
            const int pld = i % 5 == 0 ? Kinder : Liste;
            const int wahl = z.bounded(10);
            // Equal sort texts are frequent: few letters, short texts.
            const QString sort = wahl == 0 ? QString() : zufallsText(z, wahl == 1 ? 1 : 4);
            QVariantMap w;
            if (z.bounded(3) > 0)
                w.insert(QStringLiteral("Text2"), zufallsText(z, 5));
            w.insert(QStringLiteral("Text3"), z.bounded(2) ? QStringLiteral("G") : QStringLiteral("R"));
            const int par = z.bounded(3) + 4;
            const int sub = z.bounded(3);
            if (unterzeilen) {
                for (int weitere = u.bounded(3) * 10; weitere > 0; weitere -= 10)
                    fx.datensatz(RecordsFixture::M1, pld, i, u.bounded(2) ? sort : zufallsText(u, 3), w, par, weitere);
            }
            fx.datensatz(RecordsFixture::M1, pld, i, sort, w, par, sub);
            if (z.bounded(8) == 0)
                fx.journal(RecordsFixture::M1, pld, i, 0, false);
        }
        for (int i = 1; i <= 20; ++i)
            fx.datensatz(RecordsFixture::M2, Liste, i, zufallsText(z, 3));
        fx.journal(RecordsFixture::M1, Liste, 100000, 0, true);
        fx.store().exec(QStringLiteral("COMMIT"));
        // NULL sort texts, numbers where texts are expected.
        fx.store().exec(
            QStringLiteral("update QXU_SyncTabelle set Sortierung = NULL where MandantID = 11 and OBJ_ID % 7 = 0"));
        fx.store().exec(
            QStringLiteral("update QXU_SyncTabelle set Sortierung = 42 where MandantID = 11 and OBJ_ID % 11 = 0"));
        fx.store().exec(QStringLiteral(
            "update QXU_SyncTabelle set Sortierung = 1.5, Text2 = 7 where MandantID = 11 and OBJ_ID % 13 = 0"));
        fx.filter(RecordsFixture::M1, 1, Liste, QStringLiteral("Text3 = 'G' or Text2 like '%ä%'"));
        fx.gruppenFilter(RecordsFixture::M1, 1, 5, Liste, 1);
        fx.filter(RecordsFixture::M1, 2, Kinder, QStringLiteral("Text3 = 'R'"));
        fx.gruppenFilter(RecordsFixture::M1, 2, 5, Kinder, 2);
        f = fx.neueListe();
    }

    // The form set to show the case's list, sorted and searched as it says.
    void einstellen(const Fall &c)
    {
        f->TableUserBerID = c.gruppe ? 5 : 6;
        f->MaxListenEintraege = c.limit;
        f->ListenID = c.pld;
        f->ParentID = c.par;
        f->ObjektID = 0;
        f->bListenAnsicht = true;
        f->SortierungSpeichern(c.pld, c.absteigend ? 1 : 0);
        f->SucheAnzeigen(!c.suche.isEmpty());
        const QSignalBlocker b(f->Edit_AuswahlSearch);
        f->Edit_AuswahlSearch->setText(c.suche);
    }

    QList<Zeile> fuellen(const Fall &c, bool schnell)
    {
        einstellen(c);
        f->SchnellwegMaxZeilen = schnell ? 1'000'000 : 0;
        f->VorauswahlAbZeilen = 1'000'000;
        const int vorher = f->SchnellwegFuellungen();
        f->StarteDatenanzeige(-1, false);
        if (schnell && f->SchnellwegFuellungen() != vorher + 1)
            return {Zeile{-99, QStringLiteral("not from the copy"), {}, {}, {}}};
        return zeilen(f->ModellRechts());
    }

    // The statement alone on a fresh form: no rows picked beforehand, no copy.
    QList<Zeile> frisch(const Fall &c)
    {
        f = fx.neueListe();
        return fuellen(c, false);
    }

    // The statement alone, its first rows picked in slices of a few row
    // ids: the list shows that it loads, then the rows. Waehrend runs
    // between the first fill and the picking; Zwischen after every turn of
    // the event loop (a slice each) while the picking is waited for, as
    // long as it says so.
    QList<Zeile> fuellenVorab(const Fall &c, const std::function<void()> &Waehrend = {},
                              const std::function<bool()> &Zwischen = {}, int ScheibeIds = 37)
    {
        f->VorauswahlAbZeilen = 1;
        f->VorauswahlScheibeIds = ScheibeIds;
        einstellen(c);
        f->SchnellwegMaxZeilen = 0;
        f->StarteDatenanzeige(-1, false);
        const TListenModell *m = f->ModellRechts();
        if (!f->ListeWirdGeladen() || m->Count() < 1 || !m->Eintrag(m->Count() - 1).IstHeader)
            return {Zeile{-99, QStringLiteral("not loading"), {}, {}, {}}};
        if (Waehrend)
            Waehrend();
        QElapsedTimer zeit;
        zeit.start();
        while (f->ListeWirdGeladen() && zeit.elapsed() < 20000) {
            QCoreApplication::processEvents();
            if (Zwischen && f->ListeWirdGeladen() && !Zwischen())
                break;
        }
        if (f->ListeWirdGeladen())
            return {Zeile{-99, QStringLiteral("still loading"), {}, {}, {}}};
        return zeilen(m);
    }

    // The row of a record shown (z) moved to another row id.
    void zeileNach(int pld, const Zeile &z, const QString &rowid)
    {
        fx.store().exec(QStringLiteral("update QXU_SyncTabelle set rowid = %1 where MandantID = %2 and PLD_ID = %3 "
                                       "and OBJ_ID = %4 and SUB_ID = %5")
                            .arg(rowid)
                            .arg(RecordsFixture::M1)
                            .arg(pld)
                            .arg(z.tag)
                            .arg(z.sub));
    }

    // As a sync run writes a page: the record at the list's lowest row id
    // written again under a new row id (INSERT OR REPLACE), now and then
    // with a new sort text (Neu), and the change reported.
    void wieEinLauf(int pld, const QString &Neu = {})
    {
        const QString zeile = QStringLiteral("(select rowid from QXU_SyncTabelle where MandantID = %1 and PLD_ID = %2 "
                                             "order by rowid limit 1)")
                                  .arg(RecordsFixture::M1)
                                  .arg(pld);
        fx.store().exec(
            QStringLiteral("insert or replace into QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, SUB_ID, "
                           "Sortierung, Text2, Text3) select MandantID, PLD_ID, OBJ_ID, PAR_ID, SUB_ID, %1, Text2, "
                           "Text3 from QXU_SyncTabelle where rowid = ")
                .arg(Neu.isNull() ? QStringLiteral("Sortierung") : QStringLiteral("'") + Neu + QStringLiteral("'"))
            + zeile);
        DatenStand::Geaendert(RecordsFixture::M1, pld);
    }

    // Fills once so that the copy of the case's list is read, and waits for it.
    bool kopieLesen(const Fall &c)
    {
        Fall voll = c;
        voll.limit = 1;
        voll.suche.clear();
        // From a copy already, or the statement fills its limit and a copy is read.
        fuellen(voll, true);
        // The build's slices follow each other through the event loop;
        // processed without pauses, as a copy of small slices takes many.
        QElapsedTimer zeit;
        zeit.start();
        while (f->ListenKopieImBau() && zeit.elapsed() < 20000)
            QCoreApplication::processEvents();
        if (f->ListenKopieImBau())
            return false;
        const int vorher = f->SchnellwegFuellungen();
        fuellen(voll, true);
        return f->SchnellwegFuellungen() == vorher + 1;
    }

    void vergleiche(const Fall &c)
    {
        QVERIFY(kopieLesen(c));
        const QList<Zeile> erwartet = fuellen(c, false);
        const QList<Zeile> schnell = fuellen(c, true);
        if (schnell != erwartet)
            QFAIL(qPrintable(
                QStringLiteral("list %1 par %2 group %3 search \"%4\" desc %5 limit %6\nstatement:\n%7\ncopy:\n%8")
                    .arg(c.pld)
                    .arg(c.par)
                    .arg(c.gruppe)
                    .arg(c.suche)
                    .arg(c.absteigend)
                    .arg(c.limit)
                    .arg(zeigen(erwartet), zeigen(schnell))));
    }
};

} // namespace

class TestListenkopie : public QObject {
    Q_OBJECT

private slots:
    void wieDieAnweisung_data()
    {
        QTest::addColumn<QString>("suche");
        QTest::addColumn<bool>("absteigend");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("par");
        QTest::addColumn<bool>("gruppe");
        QTest::newRow("alles") << "" << false << 200 << 0 << false;
        QTest::newRow("absteigend") << "" << true << 200 << 0 << false;
        QTest::newRow("Grenze 7") << "" << false << 7 << 0 << false;
        QTest::newRow("Grenze 7 absteigend") << "" << true << 7 << 0 << false;
        QTest::newRow("Umlaut klein") << "ä" << false << 200 << 0 << false;
        QTest::newRow("Umlaut groß") << "Ä" << true << 200 << 0 << false;
        QTest::newRow("ß trifft SS") << "ss" << false << 200 << 0 << false;
        QTest::newRow("ẞ") << "ẞ" << false << 200 << 0 << false;
        QTest::newRow("Platzhalter _") << "a_b" << false << 200 << 0 << false;
        QTest::newRow("Platzhalter %") << "ä%z" << false << 200 << 0 << false;
        QTest::newRow("_ und Ersatzpaar") << "_😀" << false << 200 << 0 << false;
        QTest::newRow("zwei Wörter") << "a z" << false << 200 << 0 << false;
        QTest::newRow("führendes Leerzeichen") << " ü" << false << 200 << 0 << false;
        QTest::newRow("nur Leerzeichen") << "   " << false << 200 << 0 << false;
        QTest::newRow("Zahl") << "42" << false << 200 << 0 << false;
        QTest::newRow("Zahl mit Punkt") << "1.5 7" << false << 200 << 0 << false;
        QTest::newRow("Anführungszeichen") << "'" << false << 200 << 0 << false;
        QTest::newRow("Gruppenfilter") << "" << false << 200 << 0 << true;
        QTest::newRow("Gruppenfilter und Suche") << "a" << true << 5 << 0 << true;
        QTest::newRow("Eltern") << "" << false << 200 << 5 << false;
        QTest::newRow("Eltern, Suche, Gruppe") << "z" << false << 200 << 6 << true;
        QTest::newRow("İ") << "i̇" << false << 200 << 0 << false;
        QTest::newRow("Omega") << "ω" << false << 200 << 0 << false;
    }

    // The case of the current row of wieDieAnweisung_data's table.
    static Fall fallDerZeile()
    {
        QFETCH(QString, suche);
        QFETCH(bool, absteigend);
        QFETCH(int, limit);
        QFETCH(int, par);
        QFETCH(bool, gruppe);
        Fall c;
        c.pld = par ? Kinder : Liste;
        c.par = par;
        c.gruppe = gruppe;
        c.suche = suche;
        c.absteigend = absteigend;
        c.limit = limit;
        return c;
    }

    void wieDieAnweisung()
    {
        Umgebung u(7, 400);
        const Fall c = fallDerZeile();
        u.vergleiche(c);
    }

    // A large list's first rows picked in slices are the statement's rows,
    // the rows at the table's lowest row id and at the last row id of the
    // first slice among them.
    void vorabInScheiben_data() { wieDieAnweisung_data(); }

    void vorabInScheiben()
    {
        Umgebung u(7, 400, true);
        const Fall c = fallDerZeile();
        constexpr int scheibe = 37;
        // The case's first records, found by the statement alone, moved
        // where a walk is most easily wrong.
        QList<Zeile> saetze = u.frisch(c);
        saetze.removeIf([](const Zeile &z) { return z.tag == -1; });
        if (!saetze.isEmpty())
            u.zeileNach(c.pld, saetze[0], QStringLiteral("(select min(rowid) - 1 from QXU_SyncTabelle)"));
        if (saetze.size() >= 2) {
            const qint64 rand =
                u.fx.store().value(QStringLiteral("select min(rowid) from QXU_SyncTabelle")).toLongLong() - 1 + scheibe;
            u.fx.store().exec(
                QStringLiteral("update QXU_SyncTabelle set rowid = (select max(rowid) + 1 from QXU_SyncTabelle) "
                               "where rowid = %1")
                    .arg(rand));
            u.zeileNach(c.pld, saetze[1], QString::number(rand));
        }
        const QList<Zeile> erwartet = u.frisch(c);
        QVERIFY(!erwartet.isEmpty());
        for (int i = 0; i < std::min<qsizetype>(2, saetze.size()); ++i)
            QVERIFY2(erwartet.contains(saetze[i]), qPrintable(zeigen({saetze[i]})));
        u.f = u.fx.neueListe();
        const QList<Zeile> vorab = u.fuellenVorab(c, {}, {}, scheibe);
        QVERIFY2(vorab == erwartet,
                 qPrintable(QStringLiteral("statement:\n%1\npicked:\n%2").arg(zeigen(erwartet), zeigen(vorab))));
    }

    // Rows changed after the walk began, before it reached them, are shown.
    void vorabNachAenderung()
    {
        Umgebung u(3, 400);
        Fall c;
        const QList<Zeile> vorab = u.fuellenVorab(c, [&u] {
            u.fx.store().exec(QStringLiteral("update QXU_SyncTabelle set Sortierung = '  zuerst' where MandantID = %1 "
                                             "and PLD_ID = %2 and OBJ_ID = 398")
                                  .arg(RecordsFixture::M1)
                                  .arg(Liste));
            DatenStand::Geaendert(RecordsFixture::M1, Liste);
        });
        const QList<Zeile> erwartet = u.frisch(c);
        // After the rows without a sort text, which come first.
        QVERIFY(std::any_of(vorab.cbegin(), vorab.cend(),
                            [](const Zeile &z) { return z.text1 == QLatin1String("  zuerst"); }));
        QVERIFY2(vorab == erwartet,
                 qPrintable(QStringLiteral("statement:\n%1\npicked:\n%2").arg(zeigen(erwartet), zeigen(vorab))));
    }

    // A run writes the list while its first rows are picked, a page before
    // every slice: records written again under new row ids, some with a sort
    // text that puts them first or last. The walk does not start again: it
    // ends within a bounded number of slices, and the list shows exactly
    // what the statement gives then.
    void vorabWaehrendLaufSchreibt_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("absteigend");
        QTest::newRow("200") << 200 << false;
        QTest::newRow("7") << 7 << false;
        QTest::newRow("7 absteigend") << 7 << true;
    }

    void vorabWaehrendLaufSchreibt()
    {
        QFETCH(int, limit);
        QFETCH(bool, absteigend);
        Umgebung u(3, 400);
        Fall c;
        c.limit = limit;
        c.absteigend = absteigend;
        const int ids =
            u.fx.store().value(QStringLiteral("select max(rowid) - min(rowid) from QXU_SyncTabelle")).toInt();
        const int grenze = 2 * (ids / 37 + 1) + 10;
        int scheiben = 0;
        const QList<Zeile> vorab = u.fuellenVorab(c, {}, [&] {
            ++scheiben;
            u.wieEinLauf(Liste);
            if (scheiben % 3 == 0)
                u.wieEinLauf(Liste, scheiben % 2 ? QStringLiteral("!%1").arg(scheiben)
                                                 : QStringLiteral("zzz %1").arg(scheiben));
            return scheiben <= grenze;
        });
        QVERIFY2(scheiben <= grenze, qPrintable(QStringLiteral("%1 slices").arg(scheiben)));
        const QList<Zeile> erwartet = u.frisch(c);
        QVERIFY2(vorab == erwartet,
                 qPrintable(QStringLiteral("statement:\n%1\npicked:\n%2").arg(zeigen(erwartet), zeigen(vorab))));
    }

    // A row changed in place after the walk read its slice is not seen by
    // that walk; the next redraw shows records at once (those kept
    // meanwhile) and then the change.
    void vorabNichtFuerImmerAlt()
    {
        Umgebung u(5, 400);
        Fall c;
        c.limit = 7;
        c.absteigend = true;
        int scheiben = 0;
        bool geaendert = false;
        const QList<Zeile> vorab = u.fuellenVorab(c, {}, [&] {
            if (++scheiben != 2)
                return true;
            geaendert = true;
            // The last row of the first slice (read already) in the list's
            // order, not kept by it, now first.
            u.fx.store().exec(
                QStringLiteral("update QXU_SyncTabelle set Sortierung = 'ÿÿÿ zuerst' where rowid = (select rowid from "
                               "QXU_SyncTabelle where MandantID = %1 and PLD_ID = %2 and rowid <= (select min(rowid) "
                               "+ 36 from QXU_SyncTabelle) order by upper(Sortierung), rowid limit 1)")
                    .arg(RecordsFixture::M1)
                    .arg(Liste));
            DatenStand::Geaendert(RecordsFixture::M1, Liste);
            return true;
        });
        QVERIFY(geaendert);
        QVERIFY2(!vorab.isEmpty() && vorab.first().tag != -99, qPrintable(zeigen(vorab)));
        // The redraw after the run's report shows records at once, then the
        // rows the statement gives.
        u.f->StarteDatenanzeige(-1, false);
        const TListenModell *m = u.f->ModellRechts();
        QVERIFY(m->Count() > 0 && !m->Eintrag(m->Count() - 1).IstHeader);
        QTRY_VERIFY(!u.f->ListeWirdGeladen());
        const QList<Zeile> danach = zeilen(u.f->ModellRechts());
        const QList<Zeile> erwartet = u.frisch(c);
        QVERIFY(std::any_of(erwartet.cbegin(), erwartet.cend(),
                            [](const Zeile &z) { return z.text1 == QStringLiteral("ÿÿÿ zuerst"); }));
        QVERIFY2(danach == erwartet,
                 qPrintable(QStringLiteral("statement:\n%1\nshown:\n%2").arg(zeigen(erwartet), zeigen(danach))));
    }

    // A search right after another search of as many words (the same
    // statement, other values) shows its own rows.
    void vorabSucheNachSuche()
    {
        Umgebung u(8, 400);
        Fall a;
        a.suche = QStringLiteral("a z");
        Fall b;
        b.suche = QStringLiteral("ä 1");
        const QList<Zeile> erwartetA = u.frisch(a);
        const QList<Zeile> erwartetB = u.frisch(b);
        QVERIFY(erwartetA != erwartetB);
        u.f = u.fx.neueListe();
        QCOMPARE(zeigen(u.fuellenVorab(a)), zeigen(erwartetA));
        QCOMPARE(zeigen(u.fuellenVorab(b)), zeigen(erwartetB));
        // Back to the first: its rows are known and shown at once.
        u.einstellen(a);
        u.f->StarteDatenanzeige(-1, false);
        QVERIFY(!u.f->ListeWirdGeladen());
        QCOMPARE(zeigen(zeilen(u.f->ModellRechts())), zeigen(erwartetA));
    }

    // Split view with a large list on each side (the left reached through
    // a parent definition, the right another list): both wait for their
    // first rows, their walks go on side by side, neither begun twice, and
    // each side then shows what its statement gives.
    void vorabLinksUndRechts()
    {
        Umgebung u(4, 400);
        auto einrichten = [&u](int abZeilen) {
            TSorvantoListe *f = u.fx.neueListe(false, QSize(1000, 700));
            u.f = f;
            f->VorauswahlAbZeilen = abZeilen;
            f->VorauswahlScheibeIds = 37;
            f->SchnellwegMaxZeilen = 0;
            f->TableUserBerID = 6;
            auto oben = TListenPosition::CreateMitWerten(Kinder, 0, 0, 0, true, false);
            oben->leftPLD_ID = Liste;
            oben->leftOBJ_ID = 5;
            oben->leftbListenansicht = true;
            oben->leftbIstParentDefEintrag = true;
            oben->leftsFeldnameChildID = QStringLiteral("PAR_ID");
            f->LPC().Add(std::move(oben));
            f->LPC().StufeINC();
            f->ListenID = Kinder;
            f->bListenAnsicht = true;
            f->StarteDatenanzeige(-1, false);
            return f;
        };
        TSorvantoListe *f = einrichten(1'000'000);
        const QList<Zeile> links = zeilen(f->ModellLinks()), rechts = zeilen(f->ModellRechts());
        QVERIFY(links.size() > 1);
        QVERIFY(rechts.size() > 1);

        f = einrichten(1);
        for (const TListenModell *m : {f->ModellLinks(), f->ModellRechts()})
            QVERIFY(m->Count() >= 1 && m->Eintrag(m->Count() - 1).IstHeader);
        QTRY_VERIFY(!f->ListeWirdGeladen());
        QCOMPARE(f->VorauswahlGaenge(), 2);
        QCOMPARE(zeilen(f->ModellLinks()), links);
        QCOMPARE(zeilen(f->ModellRechts()), rechts);
    }

    void zufaellig()
    {
        for (quint32 saat : {1u, 2u, 3u}) {
            Umgebung u(saat, 300, true);
            // Small slices, so records' rows are split between slices.
            u.f->KopieScheibeZeilen = static_cast<int>(2 * saat + 1);
            QRandomGenerator z(saat * 977);
            for (int i = 0; i < 40; ++i) {
                Fall c;
                c.pld = z.bounded(4) == 0 ? Kinder : Liste;
                c.par = c.pld == Kinder ? 4 + z.bounded(3) : 0;
                c.gruppe = z.bounded(3) == 0;
                const int woerter = z.bounded(4);
                QStringList w;
                for (int k = 0; k < woerter; ++k)
                    w << zufallsText(z, 2);
                c.suche = w.join(QLatin1Char(' '));
                c.absteigend = z.bounded(2);
                c.limit = z.bounded(2) ? 200 : 1 + z.bounded(30);
                u.vergleiche(c);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

    // A list holds several rows per record (SUB_ID): rows of one record
    // split by a slice's end are all read into the copy.
    void unterzeilenAnScheibengrenzen_data()
    {
        QTest::addColumn<int>("datensaetze");
        QTest::addColumn<int>("unterzeilen");
        QTest::addColumn<int>("scheibe");
        QTest::newRow("5 x 2, Scheibe 3") << 5 << 2 << 3;
        QTest::newRow("4 x 3, Scheibe 2") << 4 << 3 << 2;
        QTest::newRow("Grenze am Ende eines Datensatzes") << 3 << 4 << 4;
        QTest::newRow("ein Datensatz") << 1 << 5 << 2;
        QTest::newRow("Scheibe 1") << 6 << 2 << 1;
        QTest::newRow("Scheibe größer als die Liste") << 3 << 3 << 50;
    }

    void unterzeilenAnScheibengrenzen()
    {
        QFETCH(int, datensaetze);
        QFETCH(int, unterzeilen);
        QFETCH(int, scheibe);
        Umgebung u(1, 0);
        // Sub-rows with gaps between their ids, the later ones written
        // first; half the sort texts equal, so the row ids decide.
        for (int obj = 1; obj <= datensaetze; ++obj)
            for (int k = unterzeilen - 1; k >= 0; --k)
                u.fx.datensatz(RecordsFixture::M1, Liste, obj * 3,
                               k % 2 ? QStringLiteral("gleich") : QStringLiteral("Z %1 %2").arg(obj).arg(k), {}, 0,
                               k * 7);
        u.fx.datensatz(RecordsFixture::M1, Kinder, 1, QStringLiteral("andere Liste"));
        u.f->KopieScheibeZeilen = scheibe;
        Fall c;
        u.vergleiche(c);
        QCOMPARE(u.f->ListenKopienZeilen(), datensaetze * unterzeilen);
    }

    // Rows written between the check of the copy and the read of the rows
    // it picked: a change reported for the list (a row replaced under a new
    // row id) sends the fill to the statement; a row of another list on a
    // freed row id, its change not yet reported, is not shown.
    void aenderungBeimLesen_data()
    {
        QTest::addColumn<bool>("gemeldet");
        QTest::newRow("ersetzt und gemeldet") << true;
        QTest::newRow("andere Liste auf freier Zeilennummer") << false;
    }

    void aenderungBeimLesen()
    {
        QFETCH(bool, gemeldet);
        Umgebung u(5, 200);
        Fall c;
        QVERIFY(u.kopieLesen(c));
        StoreFixture &db = u.fx.store();
        bool gelaufen = false;
        u.f->FVorAbfrage = [&](const QString &was) {
            if (gelaufen || was != QLatin1String("Datensaetze"))
                return;
            gelaufen = true;
            const QString liste = QStringLiteral(" from QXU_SyncTabelle where MandantID = %1 and PLD_ID = %2")
                                      .arg(RecordsFixture::M1)
                                      .arg(Liste);
            if (gemeldet) {
                db.exec(
                    QStringLiteral("insert or replace into QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, SUB_ID, "
                                   "Sortierung) select MandantID, PLD_ID, OBJ_ID, PAR_ID, SUB_ID, 'ersetzt'")
                    + liste + QStringLiteral(" order by OBJ_ID limit 1"));
                DatenStand::Geaendert(RecordsFixture::M1, Liste);
            } else {
                const qint64 frei = db.value(QStringLiteral("select max(rowid)") + liste).toLongLong();
                db.exec(QStringLiteral("delete from QXU_SyncTabelle where rowid = %1").arg(frei));
                db.exec(QStringLiteral("insert into QXU_SyncTabelle (rowid, MandantID, PLD_ID, OBJ_ID, Sortierung) "
                                       "values (%1, %2, %3, 9999, 'fremd')")
                            .arg(frei)
                            .arg(RecordsFixture::M1)
                            .arg(Kinder));
            }
        };
        const int vorher = u.f->SchnellwegFuellungen();
        u.fuellen(c, true);
        const QList<Zeile> gezeigt = zeilen(u.f->ModellRechts());
        const bool ausKopie = u.f->SchnellwegFuellungen() == vorher + 1;
        QVERIFY(gelaufen);
        u.f->FVorAbfrage = nullptr;
        const QList<Zeile> erwartet = u.fuellen(c, false);
        QVERIFY(std::any_of(erwartet.cbegin(), erwartet.cend(),
                            [](const Zeile &z) { return z.text1 == QLatin1String("ersetzt"); })
                == gemeldet);
        QVERIFY2(gezeigt == erwartet,
                 qPrintable(QStringLiteral("statement:\n%1\nshown:\n%2").arg(zeigen(erwartet), zeigen(gezeigt))));
        // Unreported, the rows read are taken: the statement gives no others.
        QCOMPARE(ausKopie, !gemeldet);
    }

    // A change reported for the list's rows sends the next fill to the
    // statement, which shows it; changes reported for another list or
    // company, and writes nobody reports (a run's keys, the search text),
    // keep the copy.
    void nieVeraltet()
    {
        Umgebung u(5, 200);
        Fall c;
        QVERIFY(u.kopieLesen(c));
        QVERIFY(u.f->ListenKopieAktiv(Liste));
        DatenStand::Geaendert(RecordsFixture::M1, Kinder);
        DatenStand::Geaendert(RecordsFixture::M2, 0);
        u.fx.store().exec(QStringLiteral("update QXU_Grundlagen set MandantID = MandantID"));
        QVERIFY(u.f->ListenKopieAktiv(Liste));

        u.fx.datensatz(RecordsFixture::M1, Liste, 5000, QStringLiteral("!!! ganz vorn"));
        DatenStand::Geaendert(RecordsFixture::M1, Liste);
        QVERIFY(!u.f->ListenKopieAktiv(Liste));
        QList<Zeile> l = u.fuellen(c, true);
        QCOMPARE(l.size(), 1); // not from the copy
        l = u.fuellen(c, false);
        QVERIFY(std::any_of(l.cbegin(), l.cend(),
                            [](const Zeile &z) { return z.text1 == QLatin1String("!!! ganz vorn"); }));
        // A new copy holds the row.
        u.vergleiche(c);

        // A change of the whole company counts for every list.
        u.fx.store().exec(QStringLiteral("delete from QXU_SyncTabelle where OBJ_ID = 5000"));
        DatenStand::Geaendert(RecordsFixture::M1, 0);
        QVERIFY(!u.f->ListenKopieAktiv(Liste));
        u.vergleiche(c);
    }

    // A group filter that reads other rows or the clock could change its
    // result without a change of the list's rows: such a list is always
    // answered by its statement.
    void filterMitUnterabfrageOderUhr_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("Unterabfrage") << "OBJ_ID not in (select OBJ_ID from QXU_SyncTabelle where PLD_ID = 61)";
        QTest::newRow("Uhr") << "ifnull(Datum1, date('now')) <= date('now')";
        QTest::newRow("Zufall") << "random() % 2 = 0 or 1";
    }

    void filterMitUnterabfrageOderUhr()
    {
        QFETCH(QString, filter);
        Umgebung u(3, 100);
        u.fx.filter(RecordsFixture::M1, 3, Liste, filter);
        u.fx.gruppenFilter(RecordsFixture::M1, 3, 8, Liste, 3);
        TSorvantoListe *f = u.f;
        f->TableUserBerID = 8;
        f->MaxListenEintraege = 1;
        f->ListenID = Liste;
        f->bListenAnsicht = true;
        f->StarteDatenanzeige(-1, false);
        QCOMPARE(f->ModellRechts()->Count(), 2); // the pending-new notice and one record
        QVERIFY(!f->ListenKopieImBau());
        f->StarteDatenanzeige(-1, false);
        QCOMPARE(f->SchnellwegFuellungen(), 0);
    }

    // Memory is bounded: a list over the limit is searched by the statement,
    // copies unused for long go, at most two are kept, a company's copies
    // go when another company is shown.
    void speicherBegrenzt()
    {
        Umgebung u(9, 200);
        Fall c;
        QVERIFY(u.kopieLesen(c));
        QVERIFY(u.f->ListenKopienBytes() > 0);
        u.f->KopieHaltenMs = 50;
        QTRY_VERIFY(!u.f->ListenKopieAktiv(Liste));
        QCOMPARE(u.f->ListenKopienZeilen(), 0);

        u.f->KopieHaltenMs = 180'000;
        Fall kinder;
        kinder.pld = Kinder;
        kinder.par = 5;
        Fall gruppe;
        gruppe.gruppe = true;
        QVERIFY(u.kopieLesen(c));
        QVERIFY(u.kopieLesen(kinder));
        QVERIFY(u.kopieLesen(gruppe));
        QVERIFY(u.f->ListenKopienZeilen()
                <= u.fx.store().value(QStringLiteral("select count(*) from QXU_SyncTabelle")).toInt());

        u.f->MandantID = RecordsFixture::M2;
        u.f->StarteDatenanzeige(-1, false);
        QCOMPARE(u.f->ListenKopienZeilen(), 0);
        u.f->MandantID = RecordsFixture::M1;

        u.f->ListenKopienVerwerfen();
        u.fuellen(c, false);
        u.f->SchnellwegMaxZeilen = 10;
        u.f->MaxListenEintraege = 1;
        u.f->StarteDatenanzeige(-1, false);
        QVERIFY(u.f->ListenKopieImBau());
        QTRY_VERIFY(!u.f->ListenKopieImBau());
        QVERIFY(!u.f->ListenKopieAktiv(Liste));
        QCOMPARE(u.f->ListenKopienZeilen(), 0);
    }

    // The bound on a copy's memory holds for the most the copy takes while
    // it is built: at least its raw rows and its own rows at once (32 and
    // 16 bytes a row, the rows counted by SQLite) beside its texts. A list
    // is refused a copy just below that and served just above.
    void speicherSpitze()
    {
        Umgebung u(9, 3000);
        Fall c;
        QVERIFY(u.kopieLesen(c));
        const qint64 spitze = u.f->ListenKopienSpitze();
        const qint64 zeilen = u.fx.store()
                                  .value(QStringLiteral("select count(*) from QXU_SyncTabelle where MandantID = %1 "
                                                        "and PLD_ID = %2")
                                             .arg(RecordsFixture::M1)
                                             .arg(Liste))
                                  .toLongLong();
        QCOMPARE(qint64(u.f->ListenKopienZeilen()), zeilen);
        QVERIFY2(
            spitze >= u.f->ListenKopienBytes() + 32 * zeilen - 1024,
            qPrintable(
                QStringLiteral("peak %1, held %2, %3 rows").arg(spitze).arg(u.f->ListenKopienBytes()).arg(zeilen)));
        for (const auto &[anteil, bedient] : {std::pair{0.9, false}, std::pair{1.1, true}}) {
            u.f->ListenKopienVerwerfen();
            u.f->KopieMaxBytes = static_cast<qint64>(static_cast<double>(spitze) * anteil);
            QCOMPARE(u.kopieLesen(c), bedient);
            QCOMPARE(u.f->ListenKopieAktiv(Liste), bedient);
        }
    }

    // A list over the bound (of rows or of bytes) is not read again on
    // every later fill and key, only once its rows changed or the bound
    // grew; its fills show what the statement gives.
    void zuGrossNurEinmalGelesen_data()
    {
        QTest::addColumn<int>("maxZeilen");
        QTest::addColumn<qint64>("maxBytes");
        QTest::newRow("Zeilen") << 10 << ListCopies::defaultMaxBytes();
        QTest::newRow("Bytes") << 1'000'000 << qint64(500);
    }

    void zuGrossNurEinmalGelesen()
    {
        QFETCH(int, maxZeilen);
        QFETCH(qint64, maxBytes);
        Umgebung u(4, 200);
        Fall c;
        c.limit = 1;
        const QList<Zeile> erwartet = u.fuellen(c, false);
        auto fuellen = [&](const QString &suche) {
            u.f->SchnellwegMaxZeilen = maxZeilen;
            u.f->KopieMaxBytes = maxBytes;
            u.f->SucheAnzeigen(!suche.isEmpty());
            const QSignalBlocker b(u.f->Edit_AuswahlSearch);
            u.f->Edit_AuswahlSearch->setText(suche);
            u.f->StarteDatenanzeige(-1, false);
        };
        fuellen({});
        QVERIFY(u.f->ListenKopieImBau());
        QTRY_VERIFY(!u.f->ListenKopieImBau());
        QVERIFY(!u.f->ListenKopieAktiv(Liste));

        fuellen({});
        QVERIFY(!u.f->ListenKopieImBau());
        QCOMPARE(zeilen(u.f->ModellRechts()), erwartet);
        fuellen(QStringLiteral("a"));
        QVERIFY(!u.f->ListenKopieImBau());

        // Changed rows may fit again.
        DatenStand::Geaendert(RecordsFixture::M1, Liste);
        fuellen({});
        QVERIFY(u.f->ListenKopieImBau());
        QTRY_VERIFY(!u.f->ListenKopieImBau());
        // So may a larger bound.
        maxZeilen = 1'000'000;
        maxBytes = ListCopies::defaultMaxBytes();
        fuellen({});
        QVERIFY(u.f->ListenKopieImBau());
        QTRY_VERIFY(!u.f->ListenKopieImBau());
        QVERIFY(u.f->ListenKopieAktiv(Liste));
    }

    // The copy is sorted on a pool thread. Meanwhile the list's fills come
    // from its statement and start no second read; rows changed meanwhile
    // or a drop (logging out) discard the sorted copy; otherwise it answers
    // as the statement does.
    void sortiertNebenher()
    {
        Umgebung u(6, 300);
        Fall c;
        // The pool's one thread held, so the sort waits until released;
        // released on every way out, or the test's end would wait for it.
        struct Halter {
            QThreadPool *pool = QThreadPool::globalInstance();
            const int threads = pool->maxThreadCount();
            QSemaphore semaphore;
            bool gehalten = false;
            Halter() { pool->setMaxThreadCount(1); }
            void festhalten()
            {
                pool->start([this] { semaphore.acquire(); });
                gehalten = true;
            }
            void loslassen()
            {
                if (gehalten)
                    semaphore.release();
                gehalten = false;
                pool->waitForDone();
            }
            ~Halter()
            {
                loslassen();
                pool->setMaxThreadCount(threads);
            }
        } halter;

        for (const bool geaendert : {true, false}) {
            const QList<Zeile> erwartet = u.fuellen(c, false);
            u.f->ListenKopienVerwerfen();
            halter.festhalten();
            Fall voll = c;
            voll.limit = 1;
            u.fuellen(voll, true);
            QTRY_VERIFY(u.f->ListenKopieWirdSortiert());
            QVERIFY(!u.f->ListenKopieAktiv(Liste));
            QList<Zeile> l = u.fuellen(c, true);
            QCOMPARE(l.size(), 1); // not from the copy
            QCOMPARE(zeilen(u.f->ModellRechts()), erwartet);
            QVERIFY(u.f->ListenKopieWirdSortiert());
            if (geaendert) {
                u.fx.datensatz(RecordsFixture::M1, Liste, 7000, QStringLiteral("!!! neu"));
                DatenStand::Geaendert(RecordsFixture::M1, Liste);
            } else {
                u.f->ListenKopienVerwerfen();
            }
            halter.loslassen();
            QTRY_VERIFY(!u.f->ListenKopieImBau());
            QVERIFY(!u.f->ListenKopieAktiv(Liste));
        }

        // Unhindered, the copy sorted on its thread answers as the statement.
        Fall suche = c;
        suche.suche = QStringLiteral("a");
        u.vergleiche(c);
        u.vergleiche(suche);
        Fall ab = c;
        ab.absteigend = true;
        u.vergleiche(ab);
    }
};

QTEST_MAIN(TestListenkopie)
#include "tst_listenkopie.moc"
