// Launch lookups, version numbers and the log list of the data module.

#include "app/ListWidgetEntries.h"
#include "support/StoreFixture.h"

#include <QApplication>
#include <QListWidget>
#include <QRegularExpression>
#include <QtTest>

#include <stdexcept>

// Every test builds its own StoreFixture and calls start() before filling it, so rows from one
// data row or test never reach the next.
class TestStart : public QObject {
    Q_OBJECT

    static void liste(StoreFixture &env, int mandant, int pld, int objektTyp, const QString &idSpalte)
    {
        // Writes one list definition row; the id column text is stored exactly as given, so the
        // lookups can be tried with padded, odd or condition-like values.
        auto q = env.tdm().GetQueryInstance();
        q->setSql(QStringLiteral("INSERT INTO QXU_ListenDef (MandantID, PLD_ID, PLD_KeldObjektTyp, PLD_KeldIDSpalte) "
                                 "VALUES (:m, :p, :t, :s)"));
        q->setParam(QStringLiteral("m"), mandant);
        q->setParam(QStringLiteral("p"), pld);
        q->setParam(QStringLiteral("t"), objektTyp);
        q->setParam(QStringLiteral("s"), idSpalte);
        q->execSql();
    }

    // Zahl1 and Text1 default to 0 and an empty text, so most rows need only the four key numbers.
    static void datensatz(StoreFixture &env, int mandant, int pld, int obj, int par, double zahl1 = 0,
                          const QString &text1 = {})
    {
        auto q = env.tdm().GetQueryInstance();
        q->setSql(QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, Zahl1, Text1) "
                                 "VALUES (:m, :p, :o, :a, :z, :t)"));
        q->setParam(QStringLiteral("m"), mandant);
        q->setParam(QStringLiteral("p"), pld);
        q->setParam(QStringLiteral("o"), obj);
        q->setParam(QStringLiteral("a"), par);
        q->setParam(QStringLiteral("z"), zahl1);
        q->setParam(QStringLiteral("t"), text1);
        q->execSql();
    }

    // Two companies: 1 is logged in.
    static void fuelle(StoreFixture &env)
    {
        // List 10 has no id column, 11 a padded lower-case column name, 12 a text that is no
        // column name, 13 a column no row matches, and 20 belongs to company 2 only.
        liste(env, 1, 10, 500, QString());
        liste(env, 1, 11, 600, QStringLiteral(" zahl1\t")); // trimmed, any case
        liste(env, 1, 12, 800, QStringLiteral("Text1 = 0 or 1 = 1 --"));
        liste(env, 1, 13, 900, QStringLiteral("Text2"));
        liste(env, 2, 20, 700, QString());
        // In list 10, OBJ 5 has parent 3 and OBJ 7 is top-level; OBJ 6 exists only for company 2,
        // so company 1 must not see it.
        datensatz(env, 1, 10, 5, 3);
        datensatz(env, 1, 10, 7, 0);
        datensatz(env, 2, 10, 6, 0);
        // Zahl1 4711 is what the id column of list 11 is matched against, not OBJ_ID 8.
        datensatz(env, 1, 11, 8, 2, 4711);
        datensatz(env, 1, 12, 9, 0, 0, QStringLiteral("x"));
        datensatz(env, 2, 20, 1, 0);
        // The expected results below assume company 1 is the logged-in one, set after the inserts.
        dm->session.LoginMandantID = 1;
    }

private slots:
    void startIds_data()
    {
        QTest::addColumn<int>("objektArt");
        QTest::addColumn<int>("objektId");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("pldId");
        QTest::addColumn<int>("objId");
        QTest::addColumn<int>("parId");

        // When no list of company 1 has the object type, pld stays 0; when the list is found but
        // no record matches, pld is set and obj and par are 0.
        QTest::newRow("unknown object type") << 999 << 5 << false << 0 << 0 << 0;
        QTest::newRow("by OBJ_ID") << 500 << 5 << true << 10 << 5 << 3;
        QTest::newRow("top-level record") << 500 << 7 << true << 10 << 7 << 0;
        QTest::newRow("record only in other company") << 500 << 6 << false << 10 << 0 << 0;
        // Object id 4711 matches Zahl1 of the list 11 row, giving OBJ 8 under parent 2.
        QTest::newRow("by id column") << 600 << 4711 << true << 11 << 8 << 2;
        QTest::newRow("id column, not OBJ_ID") << 600 << 8 << false << 11 << 0 << 0;
        // Although this text as a condition would match every row, it is not a column name, so
        // nothing is found.
        QTest::newRow("id column not a column") << 800 << 9 << false << 12 << 0 << 0;
        QTest::newRow("id column without match") << 900 << 9 << false << 13 << 0 << 0;
        QTest::newRow("list of other company") << 700 << 1 << false << 0 << 0 << 0;
    }

    void startIds()
    {
        QFETCH(int, objektArt);
        QFETCH(int, objektId);
        QFETCH(bool, found);
        QFETCH(int, pldId);
        QFETCH(int, objId);
        QFETCH(int, parId);

        StoreFixture env;

        env.start();
        fuelle(env);
        // Starting the outputs at -1 shows that the lookup writes all three, including the zeros
        // when nothing is found.
        int pld = -1, obj = -1, par = -1;
        QCOMPARE(env.tdm().GibStartIDs(objektArt, objektId, pld, obj, par), found);
        QCOMPARE(pld, pldId);
        QCOMPARE(obj, objId);
        QCOMPARE(par, parId);
        // The count stays at the six rows from fuelle, so no lookup, not even the one on list 12,
        // changes the table.
        QCOMPARE(env.value(QStringLiteral("SELECT count(*) FROM QXU_SyncTabelle")).toInt(), 6);
    }

    void startExistiertDatensatz()
    {
        StoreFixture env;
        env.start();
        fuelle(env);
        Tdm &d = env.tdm();
        // Returns the record's PAR_ID (3, or 0 for a top-level one) and -1 when company, list and
        // object do not match a row.
        QCOMPARE(d.GibStartExistiertDatensatz(1, 10, 5), 3);
        QCOMPARE(d.GibStartExistiertDatensatz(1, 10, 7), 0);
        QCOMPARE(d.GibStartExistiertDatensatz(1, 10, 6), -1);
        QCOMPARE(d.GibStartExistiertDatensatz(2, 10, 6), 0);
        QCOMPARE(d.GibStartExistiertDatensatz(1, 99, 5), -1);

        // Without the table, the record check gives -1 instead of failing, and GibStartIDs reports
        // not found but still fills pld from the list definition.
        env.exec(QStringLiteral("DROP TABLE QXU_SyncTabelle"));
        QCOMPARE(d.GibStartExistiertDatensatz(1, 10, 5), -1);
        int pld, obj, par;
        QVERIFY(!d.GibStartIDs(500, 5, pld, obj, par));
        QCOMPARE(pld, 10);
    }

    void versionAlsZahl_data()
    {
        QTest::addColumn<QString>("ver");
        QTest::addColumn<qint64>("zahl");

        // Each part after the first is padded to five digits: 1, 00033, 00002 gives 10003300002;
        // two parts give 100033.
        QTest::newRow("1.33.2") << "1.33.2" << Q_INT64_C(10003300002);
        QTest::newRow("2.0.10") << "2.0.10" << Q_INT64_C(20000000010);
        QTest::newRow("1.33") << "1.33" << Q_INT64_C(100033);
        QTest::newRow("four parts") << "1.33.2.0" << Q_INT64_C(1000330000200000);
        // A part longer than five digits keeps its first five: 765432 becomes 76543, so the result
        // is 176543.
        QTest::newRow("part cut to five") << "1.765432" << Q_INT64_C(176543);
        QTest::newRow("single part") << "7" << Q_INT64_C(7);
    }

    void versionAlsZahl()
    {
        QFETCH(QString, ver);
        QFETCH(qint64, zahl);
        QCOMPARE(Tdm::GibVersionsinfoAlsZahl(ver), zahl);
    }

    void versionAlsZahlRejects_data()
    {
        QTest::addColumn<QString>("ver");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "1.3a.2";
        QTest::newRow("negative part") << "1.-2";
        QTest::newRow("blank") << "1. 2";
        // Five parts make 1 + 4 × 5 = 21 digits, more than a qint64 can hold.
        QTest::newRow("too many digits") << "9.99999.99999.99999.99999";
    }

    void versionAlsZahlRejects()
    {
        QFETCH(QString, ver);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Tdm::GibVersionsinfoAlsZahl(ver));
    }

    void exeVersionData()
    {
        const auto v = Tdm::GetEXEVersionData(QCoreApplication::applicationFilePath());
        QCOMPARE(v.FileVersion, QStringLiteral("1.33.2.0"));
        QCOMPARE(v.FileVersion.split(u'.').size(), 4);
        // An empty file carries no version data, so the call throws instead of returning empty
        // fields.
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("other.exe"));
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Tdm::GetEXEVersionData(other));
    }

    void logList()
    {
        Tdm d;
        QListWidget lv;
        // The fixed width forces the long line to wrap, which the height check below relies on.
        lv.resize(400, 300);

        // With the last argument false, nothing is added to the list.
        d.LogInTempListView(QStringLiteral("hidden"), ListWidgetEntries::of(&lv), false);
        QCOMPARE(lv.count(), 0);
        d.LogInTempListView(QStringLiteral("erste"), ListWidgetEntries::of(&lv), true);
        d.LogInTempListView(QStringLiteral("zweite Zeile, lang genug um umzubrechen, lang genug um umzubrechen, "
                                           "lang genug um umzubrechen, lang genug um umzubrechen"),
                            ListWidgetEntries::of(&lv), true);
        // The newest line goes on top: item 0 is the second call, item 1 the first.
        QCOMPARE(lv.count(), 2);
        // Each entry starts with the time as hh:mm:ss.zzz and a space.
        static const QRegularExpression zeit(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d (.*)$"));
        const auto m0 = zeit.match(lv.item(0)->text());
        const auto m1 = zeit.match(lv.item(1)->text());
        QVERIFY(m0.hasMatch());
        QVERIFY(m1.hasMatch());
        QVERIFY(m0.captured(1).startsWith(QStringLiteral("zweite")));
        QCOMPARE(m1.captured(1), QStringLiteral("erste"));
        // A wrapped line is taller than a one-line one.
        QVERIFY(lv.item(0)->sizeHint().height() > lv.item(1)->sizeHint().height());
        // Even a one-line entry gets a height above 20 pixels.
        QVERIFY(lv.item(1)->sizeHint().height() > 20);
    }

    void logThroughMainWindowHooks()
    {
        Tdm d;
        d.LogZeile(QStringLiteral("no list yet")); // nothing to write to
        auto *lv = new QListWidget;
        bool seiteSichtbar = false;
        d.SetLogListView(ListWidgetEntries::of(lv));
        // The lambda captures seiteSichtbar by reference, so changing the flag later decides
        // whether each line is written.
        d.SetLogAktivAbfrage([&] { return seiteSichtbar; });

        d.LogZeile(QStringLiteral("a"));
        QCOMPARE(lv->count(), 0);
        seiteSichtbar = true;
        d.LogZeile(QStringLiteral("b"));
        QCOMPARE(lv->count(), 1);

        // Deleting the widget clears the list the Tdm holds, so LogListView gives null and later
        // lines are dropped.
        delete lv;
        QCOMPARE(d.LogListView(), nullptr);
        d.LogZeile(QStringLiteral("c")); // the list is gone: dropped
    }
};

QTEST_MAIN(TestStart)
#include "tst_start.moc"
