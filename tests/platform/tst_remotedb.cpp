// The remote-database client end to end against the cloud stand-in.

#include "support/CloudFixture.h"

#include "platform/config.h"
#include "platform/remotedb.h"

#include <QtTest>

using platform::remotedb::Database;
using platform::remotedb::Query;
using platform::remotedb::RemoteError;

// Each slot builds its own CloudFixture, so tables, delays and base paths switched off in one test
// never reach the next.
class TestRemoteDb : public QObject {
    Q_OBJECT

private slots:
    void connectOnBothBasePaths();
    void connectRefusals_data();
    void connectRefusals();
    void typedValuesRoundTrip();
    void rowsByNameAndPosition();
    void errorsRaiseRemoteError();

private:
    // Runs a statement whose result is not read through a fresh Query bound to db, setting each
    // parameter by its map key; a RemoteError from execSql reaches the calling test unchanged.
    static void exec(Database &db, const QString &sql, const QVariantMap &params = {})
    {
        Query q(&db);
        q.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.setParam(it.key(), it.value());
        q.execSql();
    }
};

void TestRemoteDb::connectOnBothBasePaths()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    // Both base paths get a fresh Database, and disconnect must turn connected() back to false
    // before the next one connects.
    for (const QString &uri : {cloud.remoteDbUrlB(), cloud.remoteDbUrlA()}) {
        Database db;
        CloudFixture::connectClient(db, uri);
        QVERIFY(db.connected());
        db.disconnect();
        QVERIFY(!db.connected());
    }
    // Without the trailing slash the same service answers.
    Database db;
    QString uri = cloud.remoteDbUrlB();
    // chop(1) drops the trailing slash, so ".../Version3b/" is tried as ".../Version3b".
    uri.chop(1);
    CloudFixture::connectClient(db, uri);
    QVERIFY(db.connected());
}

void TestRemoteDb::connectRefusals_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("wrong user") << "user";
    QTest::newRow("wrong password") << "password";
    QTest::newRow("base path down") << "down";
    QTest::newRow("no answer in time") << "slow";
    QTest::newRow("nothing listening") << "dead";
    QTest::newRow("no address") << "empty";
}

void TestRemoteDb::connectRefusals()
{
    QFETCH(QString, what);
    CloudFixture cloud;
    QVERIFY(cloud.started());
    Database db;
    db.setUserName(QString::fromLatin1(platform::config::kRemoteDbUser));
    db.setPassword(QString::fromLatin1(platform::config::kRemoteDbPassword));
    db.setServerUri(cloud.remoteDbUrlB());
    db.setTimeoutMs(5000);
    // Each row changes exactly one setting from the working setup above, so the refusal can only
    // come from that change.
    if (what == QLatin1String("user"))
        db.setUserName(QStringLiteral("[00000000-0000-0000-0000-000000000000]"));
    else if (what == QLatin1String("password"))
        db.setPassword(QStringLiteral("palk"));
    else if (what == QLatin1String("down"))
        cloud.server().setBasePathDown(QStringLiteral("Version3b"), true);
    else if (what == QLatin1String("slow")) {
        // The server answers after 3000 ms, but the client gives up after 200 ms, so connect fails
        // by time-out rather than by refusal.
        cloud.server().setResponseDelayMs(3000);
        db.setTimeoutMs(200);
    } else if (what == QLatin1String("dead"))
        db.setServerUri(CloudFixture::deadBaseUrl() + QStringLiteral("/sorvanto/remotedb/Version3b/"));
    else if (what == QLatin1String("empty"))
        db.setServerUri(QString());
    QVERIFY_THROWS_EXCEPTION(RemoteError, db.connect());
    QVERIFY(!db.connected());

    // A query of a refused client does not reach the server.
    const int before = cloud.server().statementCount();
    // The statement count is read before the query, so an unchanged count after the failed open
    // shows nothing was sent.
    Query q(&db);
    q.setSql(QStringLiteral("select 1"));
    QVERIFY_THROWS_EXCEPTION(RemoteError, q.open());
    QCOMPARE(cloud.server().statementCount(), before);
}

void TestRemoteDb::typedValuesRoundTrip()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    Database db;
    CloudFixture::connectClient(db, cloud.remoteDbUrlB());
    exec(db,
         QStringLiteral("create table T (ID integer, Big integer, F float, S text, D datetime, B integer, N text)"));

    // 9007199254740993 is 2^53 + 1, so a trip through a double would come back as 9007199254740992
    // and fail the comparison.
    const qint64 big = 9007199254740993LL; // not representable as a double
    // A leap day with 7 ms checks that the date and the sub-second part both survive the round
    // trip.
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 5, 9, 7));
    exec(db, QStringLiteral("insert into T values (:ID, :Big, :F, :S, :D, :B, :N)"),
         {{QStringLiteral("ID"), 1},
          {QStringLiteral("Big"), big},
          {QStringLiteral("F"), 2.0},
          {QStringLiteral("S"), QStringLiteral("Grüße 'ü' \"x\" 🙂")},
          {QStringLiteral("D"), when},
          {QStringLiteral("B"), true},
          {QStringLiteral("N"), QVariant()}});
    // Row 2 holds an empty string in S and NULL in D, which the positional reads below use to tell
    // empty from null.
    exec(db, QStringLiteral("insert into T values (2, -1, 0.25, '', null, 0, 'n')"));

    Query q(&db);
    q.setSql(QStringLiteral("select * from T where Big = :big"));
    // ":BIG" must match ":big" in the SQL, or open finds no parameter and the row is not selected.
    q.setParam(QStringLiteral(":BIG"), big); // names without regard to case, colon optional
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("Big")).asLargeInt(), big);
    QCOMPARE(q.fieldByName(QStringLiteral("Big")).value().typeId(), int(QMetaType::LongLong));
    // A whole number in a float column stays a float.
    QCOMPARE(q.fieldByName(QStringLiteral("F")).value().typeId(), int(QMetaType::Double));
    QCOMPARE(q.fieldByName(QStringLiteral("F")).asFloat(), 2.0);
    QCOMPARE(q.fieldByName(QStringLiteral("S")).asString(), QStringLiteral("Grüße 'ü' \"x\" 🙂"));
    QCOMPARE(q.fieldByName(QStringLiteral("D")).asDateTime(), when);
    QCOMPARE(q.fieldByName(QStringLiteral("B")).asBoolean(), true);
    QVERIFY(q.fieldByName(QStringLiteral("N")).isNull());
    QVERIFY(!q.fieldByName(QStringLiteral("S")).isNull());

    // A misspelt name throws; a value kept from the earlier SQL is not sent
    // with one that does not name it.
    QVERIFY_THROWS_EXCEPTION(RemoteError, q.setParam(QStringLiteral("bgi"), 1));
    // The new SQL names no parameter, so the big value set earlier must not be sent with it.
    q.setSql(QStringLiteral("select D, N, S from T where ID = 2"));
    q.open();
    // Positions follow the select list D, N, S, so index 0 is the NULL date and index 2 is the
    // empty but non-null text.
    QVERIFY(q.fields(0).isNull());
    QCOMPARE(q.fields(1).asString(), QStringLiteral("n"));
    QVERIFY(!q.fields(2).isNull());
    QCOMPARE(q.fields(2).asString(), QString());

    // rowsAffected of a change.
    Query u(&db);
    u.setSql(QStringLiteral("update T set S = :s"));
    u.setParam(QStringLiteral("s"), QStringLiteral("neu"));
    u.execSql();
    // The update has no where clause and changes both rows, and execSql leaves the query inactive
    // because there is no result set.
    QCOMPARE(u.rowsAffected(), 2);
    QVERIFY(!u.active());
}

void TestRemoteDb::rowsByNameAndPosition()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    Database db;
    CloudFixture::connectClient(db, cloud.remoteDbUrlA());
    exec(db, QStringLiteral("create table L (K integer, V text)"));
    for (int i = 1; i <= 3; ++i)
        exec(db, QStringLiteral("insert into L values (:k, :v)"),
             {{QStringLiteral("k"), i}, {QStringLiteral("v"), QStringLiteral("v%1").arg(i)}});

    Query q(&db);
    // The alias becomes the field name, and fieldIndex and hasField find it without regard to
    // case.
    q.setSql(QStringLiteral("select K as Schluessel, V from L order by K"));
    q.open();
    QVERIFY(q.active());
    QCOMPARE(q.fieldCount(), 2);
    QCOMPARE(q.fieldNames(), QStringList({QStringLiteral("Schluessel"), QStringLiteral("V")}));
    QCOMPARE(q.fieldIndex(QStringLiteral("SCHLUESSEL")), 0);
    QVERIFY(q.hasField(QStringLiteral("v")));
    QStringList seen;
    for (; !q.eof(); q.next())
        seen << QString::number(q.fields(0).asInteger()) + q.fieldByName(QStringLiteral("v")).asString();
    QCOMPARE(seen, QStringList({QStringLiteral("1v1"), QStringLiteral("2v2"), QStringLiteral("3v3")}));
    // first() rewinds after the loop has reached eof, and close() afterwards reports eof because
    // no rows remain.
    q.first();
    QCOMPARE(q.fields(0).asInteger(), 1);
    q.close();
    QVERIFY(q.eof());

    q.setSql(QStringLiteral("select * from L where K > 99"));
    q.open();
    // An empty result still reports both columns, and fieldByName on zero rows gives a null value
    // instead of throwing.
    QVERIFY(q.eof());
    QCOMPARE(q.recordCount(), 0);
    QCOMPARE(q.fieldCount(), 2);
    QVERIFY(q.fieldByName(QStringLiteral("K")).isNull());
}

void TestRemoteDb::errorsRaiseRemoteError()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    Database db;
    CloudFixture::connectClient(db, cloud.remoteDbUrlB());

    Query q(&db);
    q.setSql(QStringLiteral("select * from NoSuchTable"));
    // A try block is used instead of QVERIFY_THROWS_EXCEPTION so the message can be checked for
    // the table name.
    try {
        q.open();
        QFAIL("no error");
    } catch (const RemoteError &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("NoSuchTable")), e.what());
    }
    // A failed open must leave the query inactive.
    QVERIFY(!q.active());

    q.setSql(QStringLiteral("select 1 as one"));
    q.open();
    // Both an unknown field name and index 5 on a single-column result throw RemoteError.
    QVERIFY_THROWS_EXCEPTION(RemoteError, q.fieldByName(QStringLiteral("two")));
    QVERIFY_THROWS_EXCEPTION(RemoteError, q.fields(5));

    // The server stops; the client learns it from the next statement.
    cloud.stop();
    // After the server stops, the connected client only finds out when it sends this statement.
    q.setSql(QStringLiteral("select 1"));
    QVERIFY_THROWS_EXCEPTION(RemoteError, q.open());

    // A Query built without a Database still accepts SQL, but open throws RemoteError.
    Query orphan;
    orphan.setSql(QStringLiteral("select 1"));
    QVERIFY_THROWS_EXCEPTION(RemoteError, orphan.open());
}

QTEST_GUILESS_MAIN(TestRemoteDb)
#include "tst_remotedb.moc"
