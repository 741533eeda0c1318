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
};

QTEST_GUILESS_MAIN(TestSql)
#include "tst_sql.moc"
