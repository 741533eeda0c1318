// The column descriptions that schema, sync, journal and host stand-in read.

#include "support/StoreFixture.h"
#include "sync/SyncSeite.h"
#include "tables/DefinitionTabellen.h"
#include "tables/Spalten.h"

#include <QtTest>

using tables::Art;

class TestSpalten : public QObject {
    Q_OBJECT
private slots:
    void artFolgtDemTyp_data();
    void artFolgtDemTyp();
    void datentabelleWieDieSeite();
    void wertSpaltenNachArt();
    void definitionenImGebautenSpeicher();
};

void TestSpalten::artFolgtDemTyp_data()
{
    QTest::addColumn<QString>("def");
    QTest::addColumn<int>("art");
    QTest::newRow("integer") << "integer not null default 0" << int(Art::Ganzzahl);
    QTest::newRow("int") << "int not null default 0" << int(Art::Ganzzahl);
    QTest::newRow("float") << "float" << int(Art::Zahl);
    QTest::newRow("datetime") << "datetime" << int(Art::Datum);
    QTest::newRow("bit") << "bit default 0" << int(Art::Wahrheitswert);
    QTest::newRow("nvarchar") << "nvarchar(20) not null default ''" << int(Art::Text);
    QTest::newRow("guid") << "guid primary key not null" << int(Art::Text);
    QTest::newRow("interval is no int") << "interval" << int(Art::Text);
}

void TestSpalten::artFolgtDemTyp()
{
    QFETCH(QString, def);
    QFETCH(int, art);
    QCOMPARE(int(tables::artVon(def)), art);
}

// The page converter binds the data table's columns by position: the count
// and the kinds must match what the host sends.
void TestSpalten::datentabelleWieDieSeite()
{
    const tables::Tabelle &t = tables::syncTabelle();
    QCOMPARE(static_cast<size_t>(t.spalten.size()), kSyncSpaltenAnzahl);
    QCOMPARE(t.namen().mid(0, 6), (QStringList{"MandantID", "PLD_ID", "OBJ_ID", "PAR_ID", "Sortierung", "Header"}));
    QCOMPARE(t.namen().mid(39), (QStringList{"Memo1", "Memo2", "FlagGeloescht", "SUB_ID"}));
    QStringList verschluesselt;
    for (const tables::Spalte &s : t.spalten)
        if (s.verschluesselt)
            verschluesselt << s.name;
    QStringList erwartet{"Sortierung", "Header"};
    for (int i = 1; i <= 20; ++i)
        erwartet << QStringLiteral("Text%1").arg(i);
    erwartet << "Memo1"
             << "Memo2";
    QCOMPARE(verschluesselt, erwartet);
    QCOMPARE(t.spalten[41].art, Art::Wahrheitswert);
    QCOMPARE(t.spalten[42].art, Art::Ganzzahl);
}

void TestSpalten::wertSpaltenNachArt()
{
    QCOMPARE(tables::wertSpaltenNamen().size(), 35);
    QCOMPARE(tables::wertSpaltenNamen(u"Text").size(), 20);
    QCOMPARE(tables::wertSpaltenNamen(u"Zahl").last(), QStringLiteral("Zahl10"));
    QCOMPARE(tables::wertSpaltenNamen(u"Datum"), (QStringList{"Datum1", "Datum2", "Datum3"}));
    QCOMPARE(tables::wertSpaltenNamen(u"Memo"), (QStringList{"Memo1", "Memo2"}));
    for (const tables::Spalte &s : tables::wertSpalten())
        QVERIFY2(s.wert, qPrintable(s.name));
}

// The local definition tables are built step by step by the schema ladder,
// not from the description at once: a column described but added by no step
// would make the download's statement for its table fail on every store.
// The download converts only whole numbers, texts and flags, and must copy
// the key it later compares with the host's keys.
void TestSpalten::definitionenImGebautenSpeicher()
{
    StoreFixture store;
    store.startFromTemplate();
    QCOMPARE(tables::definitionsTabellen().size(), 8);
    for (const tables::DefTabelle &t : tables::definitionsTabellen()) {
        QStringList imSpeicher;
        for (const QVariantList &r : store.rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t.name)))
            imSpeicher << r.value(0).toString();
        QCOMPARE(imSpeicher, t.lokal().namen());
        QCOMPARE(t.spalten.first().lokal.name, QStringLiteral("MandantID"));

        bool schluesselKopiert = false;
        for (const tables::DefSpalte &s : t.vomHost()) {
            const QString was = t.name + u'.' + s.nameAufHost();
            QVERIFY2(imSpeicher.contains(s.nameAufHost(), Qt::CaseInsensitive), qPrintable(was));
            QVERIFY2(s.lokal.art == Art::Ganzzahl || s.lokal.art == Art::Text || s.lokal.art == Art::Wahrheitswert,
                     qPrintable(was));
            schluesselKopiert = schluesselKopiert || s.nameAufHost() == t.schluessel;
        }
        QVERIFY2(schluesselKopiert, qPrintable(t.name));
    }
    QCOMPARE(tables::definitionsTabelle(u"qxu_felderdef")->name, QStringLiteral("QXU_FelderDef"));
    QVERIFY(!tables::definitionsTabelle(u"QXU_SyncTabelle"));
}

QTEST_MAIN(TestSpalten)
#include "tst_spalten.moc"
