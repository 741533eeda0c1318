// The edit journal's own rules, on the real file: a column name reaches its
// statements only when it is a value column; an applied change is found by
// its GUID in every stored form; the clean-ups take only what they name.

#include "support/StoreFixture.h"

#include "store/EditJournal.h"

#include <QtTest>

namespace {

// Inserts one edit row in list 10 with the given company, GUID, status, TYPSQL (2 by default) and
// object (1 by default), SUB_ID 0 and Text3 'alt'.
void zeile(StoreFixture &s, int mandant, const QString &guid, int status, int typSql = 2, int obj = 1)
{
    s.exec(QStringLiteral("insert into QXU_SyncTabelleEDIT (MandantID, PLD_ID, OBJ_ID, SUB_ID, EDITGUID, "
                          "EDITistNeu, EDITstatus, TYPSQL, Text3) values (:m, 10, :o, 0, :g, 0, :s, :t, 'alt')"),
           {{"m", mandant}, {"o", obj}, {"g", guid}, {"s", status}, {"t", typSql}});
}

// Returns the GUID strings as stored, sorted, so the tests can compare lists directly.
QStringList guids(StoreFixture &s)
{
    QStringList r;
    for (const QVariantList &z : s.rows(QStringLiteral("select EDITGUID from QXU_SyncTabelleEDIT order by EDITGUID")))
        r << z.value(0).toString();
    return r;
}

} // namespace

class tst_editjournal : public QObject {
    Q_OBJECT

private slots:
    // Each test function, and each data row, gets a fresh store and journal. The journal's factory
    // asks the global dm for a query instance on every use.
    void init()
    {
        store = std::make_unique<StoreFixture>();
        store->startFromTemplate();
        journal = std::make_unique<EditJournal>([] { return dm->GetQueryInstance(); });
    }
    void cleanup()
    {
        // The journal is released before the store it writes through.
        journal.reset();
        store.reset();
    }

    void nurWertspalten_data()
    {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<bool>("erlaubt");
        QTest::newRow("Wertspalte") << "Text3" << true;
        QTest::newRow("Status") << "EDITstatus" << false;
        // A name that carries an assignment in front of a status column is rejected as a whole,
        // not partly applied.
        QTest::newRow("eingeschleust") << "Text3 = 'x', EDITstatus" << false;
    }
    void nurWertspalten()
    {
        QFETCH(QString, spalte);
        QFETCH(bool, erlaubt);
        const QUuid g = QUuid::createUuid();
        zeile(*store, 1, EditJournal::guidText(g), 1);
        bool geworfen = false;
        try {
            journal->writeValue(g, spalte, QStringLiteral("neu"));
        } catch (const platform::sql::SqlError &) {
            geworfen = true;
        }
        // A rejected name throws and leaves Text3 at 'alt'; EDITstatus stays 1 in every case.
        QCOMPARE(geworfen, !erlaubt);
        QCOMPARE(store->value("select Text3 from QXU_SyncTabelleEDIT").toString(),
                 erlaubt ? QStringLiteral("neu") : QStringLiteral("alt"));
        QCOMPARE(store->value("select EDITstatus from QXU_SyncTabelleEDIT").toInt(), 1);

        // A row that is gone is an error, not a silent no-op.
        QVERIFY_THROWS_EXCEPTION(platform::sql::SqlError,
                                 journal->writeValue(QUuid::createUuid(), QStringLiteral("Text3"), 1));
    }

    void verarbeiteteInJederForm()
    {
        const QUuid g = QUuid::createUuid();
        const QString mit = EditJournal::guidText(g);
        // Dropping the first and last characters of guidText, then lowering the case, gives a
        // stored form that differs from the one passed to removeProcessed; the row must still be
        // found.
        const QString ohne = mit.mid(1, mit.size() - 2);
        zeile(*store, 1, ohne.toLower(), 3);
        zeile(*store, 1, EditJournal::guidText(QUuid::createUuid()), 3);
        journal->removeProcessed(mit);
        QCOMPARE(guids(*store).size(), 1);
        QVERIFY(!guids(*store).contains(ohne.toLower()));
    }

    void aufraeumenNimmtNurWasEsNennt()
    {
        const QUuid offen = QUuid::createUuid();
        const QString liegen = EditJournal::guidText(QUuid::createUuid());
        const QString fertig = EditJournal::guidText(QUuid::createUuid());
        const QString geloescht = EditJournal::guidText(QUuid::createUuid());
        const QString fremd = EditJournal::guidText(QUuid::createUuid());
        zeile(*store, 1, EditJournal::guidText(offen), 1);
        zeile(*store, 1, liegen, 1);
        zeile(*store, 1, fertig, 2);
        zeile(*store, 1, geloescht, 2, 3, 7);
        zeile(*store, 2, fremd, 1, 3, 8);

        // The finished edit and the deletion wait; the open edits do not.
        QCOMPARE(journal->waitingRecords(1), (std::set<std::tuple<int, int, int>>{{10, 1, 0}, {10, 7, 0}}));
        // Of company 1's two status-1 rows, only "liegen" goes, because "offen" is the one named;
        // the five rows drop to four.
        QCOMPARE(journal->removeUnfinished(1, offen), 1);
        QVERIFY(!guids(*store).contains(liegen));
        QCOMPARE(guids(*store).size(), 4);

        // This removes every remaining row of company 1, whatever its status, and leaves company
        // 2's row.
        journal->removeCompany(1);
        QCOMPARE(guids(*store), QStringList{fremd});
    }

private:
    std::unique_ptr<StoreFixture> store;
    std::unique_ptr<EditJournal> journal;
};

QTEST_GUILESS_MAIN(tst_editjournal)
#include "tst_editjournal.moc"
