// The SQLite layer's kept statements and parameter slots: a query re-run
// with new values binds them, a closed connection really gives the file
// back, and a statement never outlives the connection that prepared it.

#include "platform/sql.h"
#include "support/Wachhund.h"
#include "support/Zeitgrenze.h"

#include <sqlite3.h>

#include <QTemporaryDir>
#include <QtTest>

using platform::sql::Connection;
using platform::sql::Cursor;
using platform::sql::Query;
using platform::sql::SqlError;
using platform::sql::Transaction;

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

    // Letting go of the lock keeps the connection and its kept statements;
    // a write by another connection meanwhile is seen afterwards, and a
    // connection that another one holds out lets go without waiting.
    void releaseLockKeepsConnection()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.sqlite"));
        Connection con(path);
        con.exec(QStringLiteral("CREATE TABLE t (a integer, b text)"));
        Query q(&con);
        q.setSql(QStringLiteral("INSERT INTO t (a) VALUES (:a)"));
        q.setParam(QStringLiteral("a"), 1);
        q.execSql();
        QVERIFY(!andereKannSchreiben(path));

        const auto generation = con.generation().lock();
        const quint64 vorher = *generation;
        con.releaseLock();
        QVERIFY(con.connected());
        QCOMPARE(*generation, vorher); // the kept statement stays valid
        QVERIFY(andereKannSchreiben(path));

        // Exclusive again: the next statement takes the file and keeps it.
        q.setParam(QStringLiteral("a"), 2);
        q.execSql();
        QVERIFY(!andereKannSchreiben(path));
        Query r(&con);
        r.setSql(QStringLiteral("SELECT count(*), sum(a) FROM t"));
        r.open();
        QCOMPARE(r.fields(0).asInteger(), 3);
        QCOMPARE(r.fields(1).asInteger(), 2); // 1 + 2 + the other's -1

        // Inside a transaction nothing is let go.
        con.startTransaction();
        q.setParam(QStringLiteral("a"), 3);
        q.execSql();
        QVERIFY(!con.releaseLock());
        QVERIFY(con.inTransaction());
        QVERIFY(!andereKannSchreiben(path));
        con.commit();

        // Held out by another connection: no lock, no error, and no wait
        // for the busy timeout (20 s here).
        QVERIFY(con.releaseLock());
        Connection other(path);
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        con.setBusyTimeoutMs(20000);
        QElapsedTimer t;
        t.start();
        QVERIFY(con.releaseLock());
        QVERIFY(t.elapsed() < zeitGrenzeMs(10000));
        QVERIFY(con.connected());
        other.exec(QStringLiteral("INSERT INTO t (a) VALUES (10)"));
        other.commit();
        other.close();
        r.open();
        QCOMPARE(r.fields(0).asInteger(), 5);
        QCOMPARE(r.fields(1).asInteger(), 15);

        // A commit that found the file held, rolled back: its write locks go too.
        Connection leser(path);
        leser.exec(QStringLiteral("SELECT count(*) FROM t")); // holds its read lock
        con.setBusyTimeoutMs(0);
        con.startTransaction();
        q.setParam(QStringLiteral("a"), 4);
        q.execSql();
        QVERIFY_EXCEPTION_THROWN(con.commit(), SqlError);
        con.rollback();
        QVERIFY(con.releaseLock());
        leser.exec(QStringLiteral("INSERT INTO t (a) VALUES (20)"));
        leser.close();
        r.open();
        QCOMPARE(r.fields(0).asInteger(), 6);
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
    // A name the SQL lacks is a caller's slip: it throws instead of leaving
    // the real parameter NULL. Quotes and comments hide look-alikes.
    void unknownParameterThrows()
    {
        QTemporaryDir dir;
        Connection con(dir.filePath(QStringLiteral("p.sqlite")));
        con.exec(QStringLiteral("CREATE TABLE t (a integer, b text)"));
        Query q(&con);
        q.setSql(QStringLiteral("INSERT INTO t (a, b) VALUES (:a, ':c' || @b) -- :d\n /* $e */"));
        q.setParam(QStringLiteral(":A"), 1);
        q.setParam(QStringLiteral("b"), QStringLiteral("x"));
        for (const char *name : {"c", "d", "e", "ab", ""})
            QVERIFY_EXCEPTION_THROWN(q.setParam(QString::fromLatin1(name), 2), SqlError);
        QVERIFY_EXCEPTION_THROWN(q.paramSlot(QStringLiteral("bb")), SqlError);
        q.execSql();
        QCOMPARE(q.rowsAffected(), 1);

        // Set before the SQL: checked when the query runs, and nothing runs.
        Query early(&con);
        early.setParam(QStringLiteral("a"), 7);
        early.setParam(QStringLiteral("zz"), 8);
        early.setSql(QStringLiteral("INSERT INTO t (a) VALUES (:a)"));
        QVERIFY_EXCEPTION_THROWN(early.execSql(), SqlError);

        Query r(&con);
        r.setSql(QStringLiteral("SELECT count(*), max(b) FROM t"));
        r.open();
        QCOMPARE(r.fields(0).asInteger(), 1);
        QCOMPARE(r.fields(1).asString(), QStringLiteral(":cx"));

        QCOMPARE(platform::sql::parameterNames(QStringLiteral("SELECT :Ä1, [x:y], \"q:z\", :a, :A, $b_2")),
                 QStringList({QStringLiteral("Ä1"), QStringLiteral("a"), QStringLiteral("b_2")}));
    }

    // A text meant to read runs exactly one statement, any text runs to its
    // end or fails (a NUL once made the statement loop spin for ever), and a
    // parameter nobody set fails instead of running as NULL. Nothing runs
    // of a text that is refused; rows of t tell what ran.
    void textWirdGanzOderGarNichtGelesen_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("wie"); // open, exec or cursor
        QTest::addColumn<QVariantMap>("werte");
        QTest::addColumn<bool>("wirft");
        QTest::addColumn<int>("zeilenNachher");
        const QString nul(QChar(0));
        const QVariantMap keine;
        QTest::newRow("zwei Anweisungen") << "select count(*) from t; delete from t"
                                          << "open" << keine << true << 3;
        QTest::newRow("zwei Anweisungen, Kommentar dazwischen")
            << "select count(*) from t /* ; */ ; -- x\n delete from t"
            << "open" << keine << true << 3;
        QTest::newRow("zwei Anweisungen, Cursor") << "select a from t; delete from t"
                                                  << "cursor" << keine << true << 3;
        QTest::newRow("NUL danach") << "select count(*) from t;" + nul << "open" << keine << true << 3;
        QTest::newRow("NUL davor") << nul + "select count(*) from t"
                                   << "open" << keine << true << 3;
        QTest::newRow("NUL danach, exec") << "delete from t where a = 1;" + nul << "exec" << keine << true << 3;
        QTest::newRow("NUL davor, exec") << nul + "delete from t"
                                         << "exec" << keine << true << 3;
        QTest::newRow("NUL dazwischen, exec") << "delete from t where a = 1;" + nul + "delete from t"
                                              << "exec" << keine << true << 3;
        QTest::newRow("NUL, Cursor") << "select a from t" + nul + "delete from t"
                                     << "cursor" << keine << true << 3;
        QTest::newRow("leerer Rest") << "select count(*) from t ; ;  -- c\n /* d */ "
                                     << "open" << keine << false << 3;
        QTest::newRow("leerer Rest, exec") << "delete from t where a = 1; ; /* d */"
                                           << "exec" << keine << false << 2;
        QTest::newRow("mehrere, exec") << "delete from t where a = 1; delete from t where a = 2"
                                       << "exec" << keine << false << 1;
        QTest::newRow("Parameter nicht gesetzt") << "select count(*) from t where a = :a"
                                                 << "open" << keine << true << 3;
        QTest::newRow("Parameter nicht gesetzt, exec") << "delete from t where a > :a"
                                                       << "exec" << keine << true << 3;
        QTest::newRow("Parameter ohne Namen, exec") << "delete from t where a > ?"
                                                    << "exec" << keine << true << 3;
        QTest::newRow("Parameter NULL gesetzt") << "delete from t where a is :a or a = :b"
                                                << "exec" << QVariantMap{{"a", QVariant()}, {"b", 2}} << false << 2;
    }

    void textWirdGanzOderGarNichtGelesen()
    {
        QFETCH(QString, sql);
        QFETCH(QString, wie);
        QFETCH(QVariantMap, werte);
        QFETCH(bool, wirft);
        QFETCH(int, zeilenNachher);
        QTemporaryDir dir;
        Connection con(dir.filePath(QStringLiteral("t.sqlite")));
        con.exec(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES (1), (2), (3)"));
        bool geworfen = false;
        {
            const Wachhund wache(5000, QTest::currentDataTag());
            try {
                if (wie == QLatin1String("cursor")) {
                    Cursor c(con, sql);
                    while (c.next()) {
                    }
                } else {
                    Query q(&con);
                    q.setSql(sql);
                    for (auto it = werte.cbegin(); it != werte.cend(); ++it)
                        q.setParam(it.key(), it.value());
                    if (wie == QLatin1String("open")) {
                        q.open();
                        QCOMPARE(q.fields(0).asInteger(), 3);
                    } else {
                        q.execSql();
                    }
                }
            } catch (const SqlError &) {
                geworfen = true;
            }
        }
        QCOMPARE(geworfen, wirft);
        Query r(&con);
        r.setSql(QStringLiteral("select count(*) from t"));
        r.open();
        QCOMPARE(r.fields(0).asInteger(), zeilenNachher);
    }

    // The statement kept prepared between runs checks its parameters at
    // every run too.
    void keptStatementChecksParameters()
    {
        QTemporaryDir dir;
        Connection con(dir.filePath(QStringLiteral("k.sqlite")));
        con.exec(QStringLiteral("CREATE TABLE t (a, b)"));
        Query q(&con);
        q.setSql(QStringLiteral("INSERT INTO t (a, b) VALUES (:a, :b)"));
        q.setParam(QStringLiteral("a"), 1);
        q.setParam(QStringLiteral("b"), 2);
        q.execSql();
        q.clearParams();
        q.setParam(QStringLiteral("a"), 3);
        QVERIFY_EXCEPTION_THROWN(q.execSql(), SqlError);
        q.setParam(QStringLiteral("b"), QVariant());
        q.execSql();
        Query r(&con);
        r.setSql(QStringLiteral("select count(*), count(b) from t"));
        r.open();
        QCOMPARE(r.fields(0).asInteger(), 2);
        QCOMPARE(r.fields(1).asInteger(), 1);
    }

    void bindRefusedThrows()
    {
        QTemporaryDir dir;
        Connection con(dir.filePath(QStringLiteral("l.sqlite")));
        con.exec(QStringLiteral("CREATE TABLE t (b blob)"));
        sqlite3_limit(con.handle(), SQLITE_LIMIT_LENGTH, 1000);
        Query q(&con);
        q.setSql(QStringLiteral("INSERT INTO t (b) VALUES (:b)"));
        q.setParam(QStringLiteral("b"), QByteArray(5000, 'x'));
        QVERIFY_EXCEPTION_THROWN(q.execSql(), SqlError);
        q.setParam(QStringLiteral("b"), QByteArray(10, 'x'));
        q.execSql(); // the kept statement binds again
        Query r(&con);
        r.setSql(QStringLiteral("SELECT length(b) FROM t"));
        r.open();
        QCOMPARE(r.recordCount(), 1);
        QCOMPARE(r.fields(0).asInteger(), 10);
    }

    // Committed work stays; a guard left by an exception or without commit
    // rolls back; the hook sees BEGIN and COMMIT and can stop them; through
    // a query the statements are the query's own.
    void transactionGuard()
    {
        QTemporaryDir dir;
        Connection con(dir.filePath(QStringLiteral("g.sqlite")));
        con.exec(QStringLiteral("CREATE TABLE t (a integer)"));
        const auto anzahl = [&con] {
            Query r(&con);
            r.setSql(QStringLiteral("SELECT count(*) FROM t"));
            r.open();
            return r.fields(0).asInteger();
        };
        QStringList gesehen;
        const auto hook = [&gesehen](const QString &sql) { gesehen << sql; };
        {
            Transaction tr(con, Transaction::Lock::Exclusive, hook);
            QVERIFY(con.inTransaction());
            con.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
            tr.commit();
            QVERIFY(!tr.open());
        }
        QCOMPARE(gesehen, QStringList({QStringLiteral("BEGIN EXCLUSIVE"), QStringLiteral("COMMIT")}));
        QCOMPARE(anzahl(), 1);
        try {
            Transaction tr(con);
            con.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
            throw std::runtime_error("stop");
        } catch (const std::runtime_error &) {
            // expected: the guard rolls back on the way out, checked below
        }
        QVERIFY(!con.inTransaction());
        QCOMPARE(anzahl(), 1);
        {
            Query q(&con);
            Transaction tr(q, Transaction::Lock::Immediate, [](const QString &sql) {
                if (sql == QLatin1String("COMMIT"))
                    throw std::runtime_error("no commit");
            });
            con.exec(QStringLiteral("INSERT INTO t VALUES (3)"));
            QVERIFY_EXCEPTION_THROWN(tr.commit(), std::runtime_error);
            QVERIFY(tr.open());
        }
        QVERIFY(!con.inTransaction());
        QCOMPARE(anzahl(), 1);
        // A failing BEGIN leaves nothing to roll back.
        con.exec(QStringLiteral("BEGIN"));
        QVERIFY_EXCEPTION_THROWN(Transaction{con}, SqlError);
        QVERIFY(con.inTransaction());
        con.rollback();
        // Joined: the outer transaction decides.
        con.exec(QStringLiteral("BEGIN"));
        platform::sql::inTransaction(con, [&con] { con.exec(QStringLiteral("INSERT INTO t VALUES (4)")); });
        QVERIFY(con.inTransaction());
        con.rollback();
        QCOMPARE(anzahl(), 1);
    }

    void cursorReadsRowByRow()
    {
        QTemporaryDir dir;
        Connection con(dir.filePath(QStringLiteral("c.sqlite")));
        con.exec(QStringLiteral("CREATE TABLE t (a integer, b text, c real, d blob)"));
        con.exec(QStringLiteral("INSERT INTO t VALUES (1, 'äb', 0.5, x'0001'), (2, NULL, NULL, NULL)"));
        Cursor c(con, QStringLiteral("SELECT a, b, c, d FROM t WHERE a >= :von ORDER BY a"));
        QVERIFY(c.readOnly());
        QCOMPARE(c.parameterCount(), 1);
        QCOMPARE(c.parameterName(1), QStringLiteral(":von"));
        c.bind(1, 1);
        QCOMPARE(c.columnCount(), 4);
        QCOMPARE(c.columnName(1), QStringLiteral("b"));
        QVERIFY(c.next());
        QCOMPARE(c.kind(0), Cursor::Kind::Integer);
        QCOMPARE(c.integer(0), 1);
        QCOMPARE(QString::fromUtf8(c.utf8(1).data(), qsizetype(c.utf8(1).size())), QStringLiteral("äb"));
        QCOMPARE(c.real(2), 0.5);
        QCOMPARE(c.blob(3).toByteArray(), QByteArray("\x00\x01", 2));
        QVERIFY(c.next());
        QCOMPARE(c.kind(1), Cursor::Kind::Null);
        QVERIFY(!c.next());

        QVERIFY_EXCEPTION_THROWN((Cursor{con, QStringLiteral("SELECT 1; SELECT 2")}), SqlError);
        QVERIFY_EXCEPTION_THROWN((Cursor{con, QStringLiteral("SELEC 1")}), SqlError);
        QVERIFY(!Cursor(con, QStringLiteral("DELETE FROM t")).readOnly());
        // Closed under it: the cursor does not finalise twice.
        Cursor offen(con, QStringLiteral("SELECT a FROM t"));
        QVERIFY(offen.next());
        con.close();
    }

    // What is stored is what was given, also where SQLite would take the
    // first unit for a byte-order mark; the fold function hands such a
    // text back unchanged too.
    void textGespeichertWieGegeben_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("U+FFFE vorn") << QString(QChar(0xFFFE)) + QStringLiteral("B");
        QTest::newRow("U+FEFF vorn") << QString(QChar(0xFEFF)) + QStringLiteral("x");
        QTest::newRow("zwei Marken") << QString(QChar(0xFEFF)) + QChar(0xFFFE);
        QTest::newRow("nur U+FFFE") << QString(QChar(0xFFFE));
        QTest::newRow("gewöhnlich") << QStringLiteral("äb😀");
    }

    void textGespeichertWieGegeben()
    {
        QFETCH(QString, text);
        QTemporaryDir dir;
        Connection con(dir.filePath(QStringLiteral("t.sqlite")));
        con.exec(QStringLiteral("CREATE TABLE t (b text)"));
        Query q(&con);
        q.setSql(QStringLiteral("INSERT INTO t (b) VALUES (:b)"));
        q.setParam(QStringLiteral("b"), text);
        q.execSql();
        q.setSql(QStringLiteral("SELECT b, length(b), foldcase(b) FROM t"));
        q.open();
        QCOMPARE(q.fields(0).asString(), text);
        QCOMPARE(q.fields(1).asInteger(), text.size() - text.count(QStringLiteral("😀")));
        QCOMPARE(q.fields(2).asString(), platform::sql::unicodeFold(text));
    }

    // SQLite names what a statement calls and reads while compiling it.
    void describeNamesFunctionsAndTables()
    {
        QTemporaryDir dir;
        Connection con(dir.filePath(QStringLiteral("d.sqlite")));
        con.exec(QStringLiteral("CREATE TABLE t (a, b); CREATE TABLE u (c)"));
        Query q(&con);
        q.setSql(QStringLiteral("select 1 from t where a like '%1%' and IFNULL(b, 0) < date() and a = upper(b)"));
        platform::sql::StatementUse use = q.describe();
        QCOMPARE(use.functions, (QStringList{"like", "ifnull", "date", "upper"}));
        QCOMPARE(use.tables, QStringList{"t"});
        QCOMPARE(use.selects, 1);
        q.setSql(QStringLiteral("select 1 from t where a in (select c from u)"));
        use = q.describe();
        QVERIFY(use.functions.isEmpty());
        use.tables.sort();
        QCOMPARE(use.tables, (QStringList{"t", "u"}));
        QCOMPARE(use.selects, 2);
        q.setSql(QStringLiteral("select 1 from t where nosuchfunction(a)"));
        QVERIFY_EXCEPTION_THROWN(q.describe(), SqlError);
        // Its parameters as SQLite reads them: ":a(')" is one, quote and all.
        q.setSql(QStringLiteral("select 1 from t where a = ':b' or (:a(')) or (1 /* ' ) */)"));
        use = q.describe();
        QCOMPARE(use.parameters, 1);
        QVERIFY(use.readOnly && use.onlyReads);
        // One statement; a second is refused, blanks and comments are not.
        q.setSql(QStringLiteral("select 1 from t where (1); delete from t; select (1)"));
        QVERIFY_EXCEPTION_THROWN(q.describe(), SqlError);
        q.setSql(QStringLiteral("select 1 from t; -- ;\n /* x */"));
        QCOMPARE(q.describe().parameters, 0);
        // Nothing of the check stays on the connection.
        q.setSql(QStringLiteral("select count(*) from t where a like '%'"));
        q.open();
        QCOMPARE(q.fields(0).asInteger(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSql)
#include "tst_sql.moc"
