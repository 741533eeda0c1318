// The SQLite layer's kept statements and parameter slots: a query re-run
// with new values binds them, a closed connection really gives the file
// back, and a statement never outlives the connection that prepared it.

#include "platform/sql.h"

#include <QTemporaryDir>
#include <QtTest>

using platform::sql::Connection;
using platform::sql::Query;
using platform::sql::SqlError;

class TestSql : public QObject {
    Q_OBJECT

private:
    static bool andereKannSchreiben(const QString &path)
    {
        Connection other(path);
        other.setBusyTimeoutMs(0);
        try {
            other.exec(QStringLiteral("INSERT INTO t (a, b) VALUES (-1, 'x')"));
        } catch (const SqlError &e) {
            if (!e.isBusy())
                throw;
            return false;
        }
        return true;
    }

private slots:
    void keptStatementBindsEachRun()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.sqlite"));
        Connection con(path);
        con.exec(QStringLiteral("CREATE TABLE t (a integer, b text, c real)"));

        Query q(&con);
        q.setSql(QStringLiteral("INSERT INTO t (a, b, c) VALUES (:A, :b, :c)"));
        const int a = q.paramSlot(QStringLiteral(":a"));
        const int b = q.paramSlot(QStringLiteral("B"));
        QCOMPARE(q.paramSlot(QStringLiteral("a")), a); // the same slot by any spelling
        con.startTransaction();
        for (int i = 0; i < 50; ++i) {
            q.setParamAt(a, i);
            q.setParamAt(b, i % 2 ? QVariant() : QVariant(QStringLiteral("n%1").arg(i)));
            q.setParam(QStringLiteral("c"), i / 2.0); // by name still works beside slots
            q.execSql();
            QCOMPARE(q.rowsAffected(), 1);
        }
        con.commit();
        QVERIFY_EXCEPTION_THROWN(q.setParamAt(99, 1), SqlError);

        Query r(&con);
        r.setSql(QStringLiteral("SELECT count(*), sum(a), count(b), sum(c) FROM t"));
        r.open();
        QCOMPARE(r.fields(0).asInteger(), 50);
        QCOMPARE(r.fields(1).asInteger(), 49 * 50 / 2);
        QCOMPARE(r.fields(2).asInteger(), 25);
        QCOMPARE(r.fields(3).asFloat(), 49 * 50 / 4.0);
        // Re-opened with other values: the kept statement reads afresh.
        r.setSql(QStringLiteral("SELECT b FROM t WHERE a = :a"));
        r.setParam(QStringLiteral("a"), 4);
        r.open();
        QCOMPARE(r.fields(0).asString(), QStringLiteral("n4"));
        r.setParam(QStringLiteral("a"), 5);
        r.open();
        QVERIFY(r.fields(0).isNull());
        r.setParam(QStringLiteral("a"), 1000);
        r.open();
        QVERIFY(r.eof());
    }

    void closeReleasesFileAndStatements()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.sqlite"));
        auto con = std::make_unique<Connection>(path);
        con->exec(QStringLiteral("CREATE TABLE t (a integer, b text)"));
        Query q(con.get());
        q.setSql(QStringLiteral("INSERT INTO t (a) VALUES (:a)"));
        q.setParam(QStringLiteral("a"), 1);
        q.execSql();
        QVERIFY(!andereKannSchreiben(path)); // exclusive: held while open

        con->close(); // finalises the kept statement, so the lock goes
        QVERIFY(andereKannSchreiben(path));

        // The query runs again on the reopened connection.
        q.setParam(QStringLiteral("a"), 2);
        q.execSql();
        Query r(con.get());
        r.setSql(QStringLiteral("SELECT count(*) FROM t"));
        r.open();
        QCOMPARE(r.fields(0).asInteger(), 3);

        // A query that outlives its connection frees nothing twice.
        con.reset();
    }

    void errorLeavesStatementUsable()
    {
        QTemporaryDir dir;
        Connection con(dir.filePath(QStringLiteral("c.sqlite")));
        con.exec(QStringLiteral("CREATE TABLE t (a integer primary key)"));
        Query q(&con);
        q.setSql(QStringLiteral("INSERT INTO t (a) VALUES (:a)"));
        q.setParam(QStringLiteral("a"), 1);
        q.execSql();
        QVERIFY_EXCEPTION_THROWN(q.execSql(), SqlError); // duplicate key
        q.setParam(QStringLiteral("a"), 2);
        q.execSql();
        QCOMPARE(q.rowsAffected(), 1);
    }

    // The count belongs to the statement just run: one that changes nothing
    // reports 0, not the rows of an earlier statement on the connection.
    void rowsAffectedOfThisStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("rows");
        QTest::newRow("select") << QStringLiteral("SELECT count(*) FROM t") << true << 0;
        QTest::newRow("update of no row") << QStringLiteral("UPDATE t SET b = 'y' WHERE a < 0") << false << 0;
        QTest::newRow("delete of no row") << QStringLiteral("DELETE FROM t WHERE a < 0") << false << 0;
        QTest::newRow("create") << QStringLiteral("CREATE TABLE u (x integer)") << false << 0;
        QTest::newRow("pragma") << QStringLiteral("PRAGMA user_version = 3") << false << 0;
        QTest::newRow("two texts, last changes nothing")
            << QStringLiteral("UPDATE t SET b = 'z' WHERE a = 1; UPDATE t SET b = 'z' WHERE a < 0") << false << 0;
        QTest::newRow("update of two rows") << QStringLiteral("UPDATE t SET b = 'w' WHERE a <= 2") << false << 2;
    }
    void rowsAffectedOfThisStatement()
    {
        QFETCH(QString, sql);
        QFETCH(bool, open);
        QFETCH(int, rows);
        QTemporaryDir dir;
        Connection con(dir.filePath(QStringLiteral("d.sqlite")));
        con.exec(QStringLiteral("CREATE TABLE t (a integer primary key, b text)"));
        con.exec(QStringLiteral("INSERT INTO t (a) VALUES (1), (2), (3), (4), (5)"));
        Query before(&con);
        before.setSql(QStringLiteral("UPDATE t SET b = 'x'"));
        before.execSql();
        QCOMPARE(before.rowsAffected(), 5);

        // Twice: the first run prepares, the second uses the kept statement.
        Query q(&con);
        q.setSql(sql);
        for (int run = 0; run < 2; ++run) {
            before.execSql();
            if (open)
                q.open();
            else
                q.execSql();
            QCOMPARE(q.rowsAffected(), rows);
            if (sql.startsWith(QLatin1String("CREATE")))
                break;
        }
    }
};

QTEST_GUILESS_MAIN(TestSql)
#include "tst_sql.moc"
