// The list's copy in memory answers exactly as SQLite does: for group
// filters that hold what looks like a placeholder, that call the clock or
// chance or read other rows, for texts and search words that SQLite reads
// otherwise than C++ (unpaired surrogates, U+FFFE/U+FFFF, NUL), and for a
// seeded random set of such texts. Each case compares a fill that may be
// served from the copy with the records statement answered by SQLite, after
// the copy was read (and, for the clock, after SQLite's clock moved on).

#include "records/ListenModell.h"
#include "support/RecordsFixture.h"
#include "support/UhrVfs.h"

#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QTest>

namespace {

constexpr int Liste = 60;
constexpr int Gruppe = 5; // the permission group that has the case's filter
constexpr int OhneFilter = 6;

struct Zeile {
    int tag = 0;
    QString sub, text1, text2;
    bool operator==(const Zeile &) const = default;
};

QString zeigen(const QList<Zeile> &l)
{
    QStringList s;
    for (const Zeile &z : l) {
        QString t;
        for (const QChar c : z.text1 + QStringLiteral(" | ") + z.text2)
            t += c.unicode() < 0x20 || c.unicode() >= 0x7f
                     ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                     : QString(c);
        s << QString::number(z.tag) + QLatin1Char('/') + z.sub + QLatin1Char(' ') + t;
    }
    return s.join(QLatin1Char('\n'));
}

class Umgebung {
public:
    RecordsFixture fx;
    TSorvantoListe *f = nullptr;

    // 40 records with texts that look like placeholders and dates around
    // today, and the given further sort texts (Text2 the same).
    explicit Umgebung(const QString &filter, const QStringList &texte = {})
    {
        ListenDef d;
        d.zusatzFeld = QStringLiteral("Text2");
        fx.liste(RecordsFixture::M1, Liste, QStringLiteral("Liste"), d);
        const QDate heute = QDate::currentDate();
        fx.store().exec(QStringLiteral("BEGIN"));
        for (int i = 1; i <= 40; ++i) {
            const QString t1 = i % 3 == 0 ? QStringLiteral("x2")
                                          : (i % 3 == 1 ? QStringLiteral("%2 y") : QStringLiteral("v"));
            const QString t2 = i % 4 == 0 ? QStringLiteral("a1b")
                                          : (i % 4 == 1 ? QStringLiteral("1") : QStringLiteral("zz"));
            fx.datensatz(RecordsFixture::M1, Liste, i, QStringLiteral("Eintrag ") + QString::number(100 + i % 17),
                         {{QStringLiteral("Text1"), t1},
                          {QStringLiteral("Text2"), t2},
                          {QStringLiteral("Datum1"), heute.addDays(i % 3 - 1).toString(Qt::ISODate)}});
        }
        int obj = 1000;
        for (const QString &t : texte)
            fx.datensatz(RecordsFixture::M1, Liste, ++obj, t, {{QStringLiteral("Text2"), t}});
        fx.store().exec(QStringLiteral("COMMIT"));
        if (!filter.isEmpty()) {
            fx.filter(RecordsFixture::M1, 1, Liste, filter);
            fx.gruppenFilter(RecordsFixture::M1, 1, Gruppe, Liste, 1);
        }
        f = fx.neueListe();
        f->TableUserBerID = filter.isEmpty() ? OhneFilter : Gruppe;
        f->UserLPE_ID = 2;
        f->ListenID = Liste;
        f->ObjektID = 0;
        f->ParentID = 0;
        f->bListenAnsicht = true;
    }

    // One fill; ausKopie tells whether the copy answered it.
    QList<Zeile> fuellen(const QString &suche, int limit, bool schnell, bool *ausKopie = nullptr)
    {
        f->MaxListenEintraege = limit;
        f->SucheAnzeigen(!suche.isEmpty());
        {
            const QSignalBlocker b(f->Edit_AuswahlSearch);
            f->Edit_AuswahlSearch->setText(suche);
        }
        f->SchnellwegMaxZeilen = schnell ? 1'000'000 : 0;
        const int vorher = f->SchnellwegFuellungen();
        f->StarteDatenanzeige(-1, false);
        if (ausKopie)
            *ausKopie = f->SchnellwegFuellungen() == vorher + 1;
        QList<Zeile> r;
        const TListenModell *m = f->ModellRechts();
        for (int i = 0; i < m->Count(); ++i) {
            const TListenEintrag &e = m->Eintrag(i);
            r << Zeile{e.Tag, e.TagString, e.Text1, e.Text2};
        }
        return r;
    }

    // A fill that fills its limit, so the list's copy is read (when the list
    // may have one), and the wait for it.
    void kopieLesen()
    {
        fuellen(QString(), 1, true);
        QElapsedTimer zeit;
        zeit.start();
        while (f->ListenKopieImBau() && zeit.elapsed() < 20000)
            QCoreApplication::processEvents();
        QVERIFY(!f->ListenKopieImBau());
    }

    // The case's fill against the statement's answer at the same moment.
    bool vergleiche(const QString &suche, bool *ausKopie = nullptr)
    {
        const QList<Zeile> schnell = fuellen(suche, 200, true, ausKopie);
        const QList<Zeile> erwartet = fuellen(suche, 200, false);
        if (schnell == erwartet)
            return true;
        qWarning().noquote() << "search" << suche << "\nstatement:\n"
                             << zeigen(erwartet) << "\ncopy:\n"
                             << zeigen(schnell);
        return false;
    }
};

} // namespace

class tst_kopiegenau : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Before the first connection opens: every connection reads this clock.
        uhrvfs::einsetzen();
    }

    void cleanup() { uhrvfs::verschieben(0); }

    void wieSQLite_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("texte");
        QTest::addColumn<QString>("suche");
        QTest::addColumn<int>("uhrTage");
        QTest::addColumn<bool>("ausKopie");

        const QStringList keine;
        // Placeholders of QString::arg in the company's filter text.
        QTest::newRow("%1 im Filter") << "Text2 like '%1%'" << keine << "" << 0 << true;
        QTest::newRow("%2 im Filter") << "Text1 like '%2%'" << keine << "" << 0 << true;
        QTest::newRow("%2 am Ende") << "Text1 like '%2'" << keine << "" << 0 << true;
        QTest::newRow("[LPE_ID] zwischen %") << "Text1 like '%[LPE_ID]%'" << keine << "y" << 0 << true;
        // Harmless filters a word list kept off the copy.
        QTest::newRow("'unknown'") << "Text1 <> 'unknown'" << keine << "" << 0 << true;
        QTest::newRow("'selected'") << "Text2 <> 'selected'" << keine << "1" << 0 << true;
        QTest::newRow("bestaendige Funktionen")
            << "upper(Text1) like 'X%' or ifnull(Text2, '') = '1'" << keine << "" << 0 << true;
        // The clock, chance and other rows: SQLite answers every time.
        QTest::newRow("date()") << "Datum1 >= date()" << keine << "" << 1 << false;
        QTest::newRow("datetime()") << "Datum1 < datetime()" << keine << "" << 1 << false;
        QTest::newRow("unixepoch()") << "unixepoch(Datum1) + 86400 > unixepoch()" << keine << "" << 1 << false;
        QTest::newRow("random()") << "random() % 2 = 0 or 1" << keine << "" << 0 << false;
        QTest::newRow("Unterabfrage") << "OBJ_ID not in (select OBJ_ID from QXU_SyncTabelle where PLD_ID = 61)" << keine
                                      << "" << 0 << false;
        // Characters SQLite reads otherwise than C++ compares them.
        const QString hoch(QChar(0xD800)), tief(QChar(0xDC00)), fffe(QChar(0xFFFE)), ffff(QChar(0xFFFF)),
            ersatz(QChar(0xFFFD)), nul(QChar(0));
        QTest::newRow("Surrogat allein, Suche")
            << "" << QStringList{"a" + hoch + "b", "a" + hoch, hoch + "a", "ab"} << "a" << 0 << false;
        QTest::newRow("Surrogat allein, Reihenfolge")
            << "" << QStringList{hoch + "z", tief, "a" + tief + "a", QStringLiteral("😀"), "a" + hoch} << "" << 0
            << false;
        // A low surrogate without its high one before it, as data and as
        // search word.
        QTest::newRow("tiefes Surrogat allein, Daten")
            << "" << QStringList{tief, "a" + tief, tief + "a", "a" + tief + "b", "ab"} << "" << 0 << false;
        QTest::newRow("tiefes Surrogat allein, Daten, Suche")
            << "" << QStringList{"a" + tief + "b", "a" + tief, "ab"} << "a" << 0 << false;
        QTest::newRow("tiefes Surrogat allein, Suchwort")
            << "" << QStringList{"a" + ersatz + "b", "ab", "a"} << tief << 0 << false;
        QTest::newRow("tiefes Surrogat allein, Suchwort und Daten")
            << "" << QStringList{"a" + tief + "b", "a" + ersatz + "b", "ab"} << "a" + tief << 0 << false;
        QTest::newRow("U+FFFE und U+FFFF")
            << "" << QStringList{fffe + "a", "a" + ffff, "a" + ersatz, "a"} << "a" + ersatz << 0 << false;
        QTest::newRow("NUL") << "" << QStringList{"x" + nul + "a", "xa", nul} << "a" << 0 << false;
        QTest::newRow("Suchwort mit U+FFFE") << "" << QStringList{"b" + ersatz + "c"} << fffe << 0 << false;
        QTest::newRow("nur gewoehnliche Texte")
            << "" << QStringList{"a" + ersatz, QStringLiteral("😀a")} << "a" << 0 << true;
    }

    void wieSQLite()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, texte);
        QFETCH(QString, suche);
        QFETCH(int, uhrTage);
        QFETCH(bool, ausKopie);
        Umgebung u(filter, texte);
        u.kopieLesen();
        uhrvfs::verschieben(qint64(uhrTage) * 86'400'000);
        bool kopie = false;
        QVERIFY(u.vergleiche(suche, &kopie));
        QCOMPARE(kopie, ausKopie);
        // Once more: a refused list is not read again, an accepted one stays.
        QVERIFY(u.vergleiche(suche, &kopie));
        QCOMPARE(kopie, ausKopie);
    }

    // Random texts and searches from pieces that SQLite reads as they stand
    // and pieces it does not.
    void zufaellig()
    {
        const QStringList gewoehnlich{QStringLiteral("a"), QStringLiteral("A"),   QStringLiteral("1"),
                                      QStringLiteral("%"), QStringLiteral("_"),   QStringLiteral("ä"),
                                      QStringLiteral("😀"), QString(QChar(0xFFFD))};
        const QStringList alle = gewoehnlich
                                 + QStringList{QString(QChar(0xD800)), QString(QChar(0xDC00)), QString(QChar(0xFFFE)),
                                               QString(QChar(0xFFFF)), QString(QChar(0))};
        for (quint32 saat : {11u, 12u, 13u}) {
            QRandomGenerator z(saat);
            const auto text = [&](const QStringList &teile, int n) {
                QString s;
                for (int i = z.bounded(n + 1); i > 0; --i)
                    s += teile.at(z.bounded(teile.size()));
                return s;
            };
            // Ordinary texts but for the last seed, so both the copy and its
            // refusal are met; the searches take any piece.
            QStringList texte;
            for (int i = 0; i < 30; ++i)
                texte << text(saat == 13 ? alle : gewoehnlich, 4);
            Umgebung u(QString(), texte);
            u.kopieLesen();
            for (int i = 0; i < 8; ++i) {
                const QString suche = text(alle, 2);
                QVERIFY2(u.vergleiche(suche), qPrintable(QStringLiteral("seed %1, search %2").arg(saat).arg(i)));
            }
        }
    }
};

QTEST_MAIN(tst_kopiegenau)
#include "tst_kopiegenau.moc"
