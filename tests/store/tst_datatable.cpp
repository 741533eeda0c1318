// The one owner of the data table's writes: each kind of write reports its
// change (DatenStand) for its list, or for its company, by the time its
// COMMIT runs and once more after it, and leaves the rows SQLite then shows.
// A change inside a transaction it does not hold writes nothing.

#include "platform/sql.h"
#include "store/DataTable.h"
#include "store/DatenStand.h"
#include "support/StoreFixture.h"
#include "tables/SyncTabelle.h"

#include <QtTest>

#include <limits>
#include <vector>

namespace {

// The company whose rows every write in this test targets; the row of kAndere must come through
// each write unchanged.
constexpr int M = 3;
constexpr int kAndere = 4; // another company on the device

} // namespace

// One StoreFixture serves every data row; each row rebuilds its table contents through zeilen, so
// no row depends on what the previous one wrote.
class tst_datatable : public QObject {
    Q_OBJECT

private:
    StoreFixture m_store;

    // Each call builds a fresh DataTable whose factory asks the fixture's tdm for a query instance
    // whenever one is needed.
    DataTable tabelle()
    {
        return DataTable([this] { return m_store.tdm().GetQueryInstance(); });
    }

    // Records 1 and 2 of list 1, record 3 of list 2, flagged as given; one
    // row of another company.
    void zeilen(bool geflaggt)
    {
        // Clearing the whole table first gives every data row the same four rows, whatever the
        // previous write left behind.
        m_store.exec(QStringLiteral("DELETE FROM QXU_SyncTabelle"));
        // The flag applies only to company M's rows. The foreign row is always flagged, so
        // "markierteLoeschen", which removes flagged rows, must also show that it leaves another
        // company's flagged row alone.
        m_store.exec(QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, Text1, "
                                    "FlagGeloescht, SUB_ID) VALUES (:m, 1, 1, 0, 'eins', :f, 0), "
                                    "(:m, 1, 2, 0, 'zwei', :f, 0), (:m, 2, 3, 0, 'drei', :f, 0), "
                                    "(:a, 1, 1, 0, 'fremd', 1, 0)"),
                     {{"m", M}, {"a", kAndere}, {"f", geflaggt ? 1 : 0}});
    }

    // Renders the table as "company/list/object text", with " x" appended for a set FlagGeloescht,
    // sorted and joined by ", ". For example, (3, 1, 2, 'zwei', 1) becomes "3/1/2 zwei x".
    QString bestand()
    {
        QStringList r;
        for (const QVariantList &z :
             m_store.rows(QStringLiteral("SELECT MandantID, PLD_ID, OBJ_ID, Text1, FlagGeloescht FROM QXU_SyncTabelle "
                                         "ORDER BY MandantID, PLD_ID, OBJ_ID")))
            r << QStringLiteral("%1/%2/%3 %4%5")
                     .arg(z[0].toInt())
                     .arg(z[1].toInt())
                     .arg(z[2].toInt())
                     .arg(z[3].toString(), z[4].toInt() ? QStringLiteral(" x") : QString());
        return r.join(QStringLiteral(", "));
    }

private slots:
    // The store is started from the template only once; the data rows below share it.
    void initTestCase() { m_store.startFromTemplate(); }

    // "danach" is the bestand() text expected after the commit. For example, "behalten" starts
    // with every row flagged and keeps record 1/2, so only "3/1/2 zwei" loses its " x".
    void meldetVorUndNachDemCommit_data()
    {
        QTest::addColumn<QString>("was");
        QTest::addColumn<bool>("geflaggt");
        QTest::addColumn<int>("liste"); // the list whose count moves; 0: the company's
        QTest::addColumn<QString>("danach");
        QTest::newRow("Zeile einfuegen") << "einfuegen" << false << 2
                                         << "3/1/1 eins, 3/1/2 zwei, 3/2/3 drei, 3/2/4 neu, 4/1/1 fremd x";
        QTest::newRow("Satz behalten") << "behalten" << true << 1
                                       << "3/1/1 eins x, 3/1/2 zwei, 3/2/3 drei x, 4/1/1 fremd x";
        QTest::newRow("markieren") << "markieren" << false << 0
                                   << "3/1/1 eins x, 3/1/2 zwei x, 3/2/3 drei x, 4/1/1 fremd x";
        QTest::newRow("Markierte loeschen") << "markierteLoeschen" << true << 0 << "4/1/1 fremd x";
        QTest::newRow("Werte speichern") << "werte" << false << 1
                                         << "3/1/1 eins, 3/1/2 geaendert, 3/2/3 drei, 4/1/1 fremd x";
        QTest::newRow("Satz loeschen") << "loeschen" << false << 1 << "3/1/1 eins, 3/2/3 drei, 4/1/1 fremd x";
        QTest::newRow("Mandant entfernen") << "mandant" << false << 0 << "4/1/1 fremd x";
    }
    void meldetVorUndNachDemCommit()
    {
        QFETCH(QString, was);
        QFETCH(bool, geflaggt);
        QFETCH(int, liste);
        QFETCH(QString, danach);
        zeilen(geflaggt);
        // The list that moves, and one whose count must stay (none when the
        // whole company moves).
        const int beobachtet = liste == 0 ? 1 : liste;
        // The list that must not move is the other of lists 1 and 2: liste 1 gives 2, liste 2
        // gives 1, and liste 0 gives 0, which means no list is checked.
        const int ruhig = liste == 0 ? 0 : 3 - liste;
        const quint64 vorher = DatenStand::Stand(M, beobachtet);
        const quint64 andere = ruhig ? DatenStand::Stand(M, ruhig) : 0;
        const quint64 fremd = DatenStand::Stand(kAndere, 1);
        quint64 beimCommit = 0;
        platform::sql::TransactionHolder::Options o;
        // The hook sees each SQL text the transaction runs. At COMMIT it records the watched
        // count, which proves the report was made before the commit executed.
        o.hook = [&](const QString &sql) {
            if (sql.startsWith(QLatin1String("COMMIT")))
                beimCommit = DatenStand::Stand(M, beobachtet);
        };
        {
            // The Change and the DataTable end at the closing brace, so the checks after it see
            // the state after both the commit and their teardown.
            DataTable t = tabelle();
            DataTable::Change c = t.begin(M, o);
            if (was == QLatin1String("einfuegen")) {
                DataTable::RowInsert einfuegen(t);
                // The slots follow the order of QXU_SyncTabelleSpalten(); any slot not set stays a
                // null QVariant. The values M, 2, 4 and 0 produce the expected row "3/2/4 neu".
                std::vector<QVariant> w(static_cast<size_t>(QXU_SyncTabelleSpalten().size()));
                w[0] = M;
                w[1] = 2;
                w[2] = 4;
                w[3] = 0;
                w[QXU_SyncTabelleSpalten().indexOf(QStringLiteral("Text1"))] = QStringLiteral("neu");
                w[QXU_SyncTabelleSpalten().indexOf(QStringLiteral("FlagGeloescht"))] = false;
                w.back() = 0;
                c.insertRow(einfuegen, w);
            } else if (was == QLatin1String("behalten")) {
                QVERIFY(c.keepRecord(1, 2, 0));
            } else if (was == QLatin1String("markieren")) {
                // With these bounds, the expected result has all three of company M's rows flagged
                // and the foreign row unchanged.
                c.flagRows(std::numeric_limits<qint64>::min(), -1);
            } else if (was == QLatin1String("markierteLoeschen")) {
                QVERIFY(c.deleteFlagged());
            } else if (was == QLatin1String("werte")) {
                c.setValues(1, 2, 0, {{QStringLiteral("Text1"), QStringLiteral("geaendert")}});
            } else if (was == QLatin1String("loeschen")) {
                c.deleteRecord(1, 2, 0);
            } else {
                c.removeCompany();
            }
            // Before the commit, the count must still be the old one; a write reports nothing
            // earlier.
            QCOMPARE(DatenStand::Stand(M, beobachtet), vorher);
            c.commit();
        }
        // Two reports are required: the count is raised by the time COMMIT runs, and raised again
        // after it.
        QVERIFY(beimCommit > vorher);
        QVERIFY(DatenStand::Stand(M, beobachtet) > beimCommit);
        if (ruhig)
            QCOMPARE(DatenStand::Stand(M, ruhig), andere);
        QCOMPARE(DatenStand::Stand(kAndere, 1), fremd);
        QCOMPARE(bestand(), danach);
    }

    // Inside a transaction that someone else commits, the reports could not
    // come with the commit: the write is refused and nothing changes.
    void inFremderTransaktionAbgelehnt()
    {
        zeilen(false);
        const QString vorher = bestand();
        const quint64 stand = DatenStand::Stand(M, 1);
        {
            // The outer holder opens the transaction first. begin with joinOpen then joins it
            // instead of owning it, and the write inside must throw SqlError.
            platform::sql::TransactionHolder aussen(m_store.tdm().GetQueryInstance(), {});
            DataTable::Change c = tabelle().begin(M, {.joinOpen = true});
            QVERIFY_THROWS_EXCEPTION(platform::sql::SqlError, c.deleteRecord(1, 1, 0));
            c.commit();
            aussen.commit();
        }
        // The failed write left no rows and no report, even though both transactions committed.
        QCOMPARE(bestand(), vorher);
        QCOMPARE(DatenStand::Stand(M, 1), stand);
    }
};

QTEST_GUILESS_MAIN(tst_datatable)
#include "tst_datatable.moc"
