// The key/value stores: INTERNAL (device), QXU_Grundlagen (company) and the
// company settings rows (list id 99995).

#include "support/StoreFixture.h"

#include "store/DM_Sqlite1.h"

#include <QtTest>

namespace {
// Returns the first value of the result as int; it is also used to read a single INTVALUE, not
// only counts.
int count(StoreFixture &env, const QString &sql)
{
    return env.value(sql).toInt();
}
} // namespace

using platform::sql::SqlError;

class TestStores : public QObject {
    Q_OBJECT

private:
    // Writes one company settings row: Text1 holds the key, Zahl1 the number and Memo1 the text; a
    // null QVariant leaves the column NULL.
    static void settingsRow(StoreFixture &env, int mandant, int objId, const QString &key, const QVariant &zahl,
                            const QVariant &memo)
    {
        auto q = env.tdm().GetQueryInstance();
        q->setSql(QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, Text1, Zahl1, Memo1) "
                                 "VALUES (:m, 99995, :o, :k, :z, :t)"));
        q->setParam(QStringLiteral("m"), mandant);
        q->setParam(QStringLiteral("o"), objId);
        q->setParam(QStringLiteral("k"), key);
        q->setParam(QStringLiteral("z"), zahl);
        q->setParam(QStringLiteral("t"), memo);
        q->execSql();
    }

private slots:
    void neverWrittenGivesDefault()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        const QDateTime dt(QDate(2020, 5, 6), QTime(7, 8, 9, 10));

        // Company 7 has no rows, so every reader of all three stores gives back the caller's
        // default.
        QCOMPARE(d.InternalLeseINT(QStringLiteral("nix"), 42), 42);
        QCOMPARE(d.InternalLeseTXT(QStringLiteral("nix"), QStringLiteral("std")), QStringLiteral("std"));
        QCOMPARE(d.InternalLeseBool(QStringLiteral("nix"), true), true);
        QCOMPARE(d.InternalLeseBool(QStringLiteral("nix"), false), false);
        QVERIFY(!d.InternalVorhanden(QStringLiteral("nix")));

        QCOMPARE(d.GrundlagenLeseINT(7, QStringLiteral("nix"), -5), -5);
        QCOMPARE(d.GrundlagenLeseTXT(7, QStringLiteral("nix"), QStringLiteral("-")), QStringLiteral("-"));
        QCOMPARE(d.GrundlagenLeseBool(7, QStringLiteral("nix"), true), true);
        QCOMPARE(d.GrundlagenLeseDT(7, QStringLiteral("nix"), dt), dt);

        QCOMPARE(d.Grundlagen99995INT(7, QStringLiteral("nix"), 9), 9);
        QCOMPARE(d.Grundlagen99995TXT(7, QStringLiteral("nix"), QStringLiteral("x")), QStringLiteral("x"));
        QCOMPARE(d.Grundlagen99995Bool(7, QStringLiteral("nix"), true), true);
    }

    void internalWritesKeepTheOtherColumn()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        // An INTERNAL write changes only its own column: the integer write keeps the text, and the
        // later text write keeps 17.
        d.InternalSchreibeTXT(QStringLiteral("k"), QStringLiteral("text"));
        d.InternalSchreibeINT(QStringLiteral("k"), 17);
        QCOMPARE(d.InternalLeseTXT(QStringLiteral("k"), {}), QStringLiteral("text"));
        QCOMPARE(d.InternalLeseINT(QStringLiteral("k"), 0), 17);
        d.InternalSchreibeTXT(QStringLiteral("k"), QStringLiteral("neu"));
        QCOMPARE(d.InternalLeseINT(QStringLiteral("k"), 0), 17);
        QVERIFY(d.InternalVorhanden(QStringLiteral("k")));
        // Repeated writes to one key update a single row instead of adding rows.
        QCOMPARE(count(env, QStringLiteral("select count(*) from INTERNAL where KEYVALUE = 'k'")), 1);

        // A never-written column of an existing row reads as the column default.
        d.InternalSchreibeINT(QStringLiteral("nurZahl"), 3);
        // The row exists, so its empty text is returned and the default "std" is ignored.
        QCOMPARE(d.InternalLeseTXT(QStringLiteral("nurZahl"), QStringLiteral("std")), QString());
    }

    void grundlagenWritesReplaceTheWholeRow()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        d.GrundlagenSchreibeTXT(3, QStringLiteral("k"), QStringLiteral("text"));
        // A QXU_Grundlagen write replaces the row, so the text written before reads back as empty,
        // not as the default.
        d.GrundlagenSchreibeINT(3, QStringLiteral("k"), 5);
        QCOMPARE(d.GrundlagenLeseTXT(3, QStringLiteral("k"), QStringLiteral("std")), QString());
        QCOMPARE(d.GrundlagenLeseINT(3, QStringLiteral("k"), 0), 5);
        d.GrundlagenSchreibeTXT(3, QStringLiteral("k"), QStringLiteral("wieder"));
        // After the text write, the integer reads 0 rather than the default -1, because the row
        // exists with its integer reset.
        QCOMPARE(d.GrundlagenLeseINT(3, QStringLiteral("k"), -1), 0);

        // Companies are kept apart.
        d.GrundlagenSchreibeINT(4, QStringLiteral("k"), 99);
        QCOMPARE(d.GrundlagenLeseTXT(3, QStringLiteral("k"), {}), QStringLiteral("wieder"));
        QCOMPARE(d.GrundlagenLeseINT(4, QStringLiteral("k"), 0), 99);
        QCOMPARE(count(env, QStringLiteral("select count(*) from QXU_Grundlagen where KEYVALUE = 'k'")), 2);
    }

    void booleanEncoding()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        d.InternalSchreibeBool(QStringLiteral("b"), true);
        // true is stored as INTVALUE 1 and false as 0.
        QCOMPARE(count(env, QStringLiteral("select INTVALUE from INTERNAL where KEYVALUE = 'b'")), 1);
        d.InternalSchreibeBool(QStringLiteral("b"), false);
        QCOMPARE(count(env, QStringLiteral("select INTVALUE from INTERNAL where KEYVALUE = 'b'")), 0);
        // A stored false is returned even when the default is true.
        QCOMPARE(d.InternalLeseBool(QStringLiteral("b"), true), false);

        d.GrundlagenSchreibeBool(1, QStringLiteral("b"), true);
        QCOMPARE(count(env, QStringLiteral("select INTVALUE from QXU_Grundlagen where KEYVALUE = 'b'")), 1);
        // Any nonzero integer reads as true: both 2 here and -1 in INTERNAL below.
        d.GrundlagenSchreibeINT(1, QStringLiteral("b"), 2);
        QCOMPARE(d.GrundlagenLeseBool(1, QStringLiteral("b"), false), true);
        d.InternalSchreibeINT(QStringLiteral("b"), -1);
        QCOMPARE(d.InternalLeseBool(QStringLiteral("b"), false), true);
    }

    void dateValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("expected"); // invalid: the default
        // Only the full form yyyy-MM-dd hh:mm:ss.zzz is read; a missing milliseconds part, an
        // empty text, "-" or an impossible month all give the default.
        QTest::newRow("valid") << QStringLiteral("2024-02-29 13:05:09.007")
                               << QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9, 7));
        QTest::newRow("empty") << QString() << QDateTime();
        QTest::newRow("dash") << QStringLiteral("-") << QDateTime();
        QTest::newRow("bad month") << QStringLiteral("2024-13-29 13:05:09.007") << QDateTime();
        QTest::newRow("short") << QStringLiteral("2024-02-29 13:05:09") << QDateTime();
    }

    void dateValues()
    {
        QFETCH(QString, stored);
        QFETCH(QDateTime, expected);
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        const QDateTime standard(QDate(2001, 1, 1), QTime(1, 1, 1, 1));
        d.GrundlagenSchreibeTXT(2, QStringLiteral("dt"), stored);
        // An invalid expected value stands for the default, so the compare uses the standard date
        // then.
        QCOMPARE(d.GrundlagenLeseDT(2, QStringLiteral("dt"), standard), expected.isValid() ? expected : standard);
    }

    void dateWriteIsTheStoresTextForm()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        // A 5-millisecond time checks that milliseconds are written with three digits (.005) and
        // read back to the same value.
        const QDateTime dt(QDate(2026, 12, 1), QTime(0, 0, 0, 5));
        d.GrundlagenSchreibeDT(2, QStringLiteral("dt"), dt);
        QCOMPARE(d.GrundlagenLeseTXT(2, QStringLiteral("dt"), {}), QStringLiteral("2026-12-01 00:00:00.005"));
        QCOMPARE(d.GrundlagenLeseDT(2, QStringLiteral("dt"), {}), dt);
    }

    void companySettingsRows()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        // Company 5 gets a number with text, a number alone and a row with both NULL; company 6
        // reuses the key FTPPort with other values.
        settingsRow(env, 5, 1, QStringLiteral("FTPPort"), 2121, QStringLiteral("port text"));
        settingsRow(env, 5, 2, QStringLiteral("FTPEigener"), 2, QVariant());
        settingsRow(env, 5, 3, QStringLiteral("Leer"), QVariant(), QVariant());
        settingsRow(env, 6, 1, QStringLiteral("FTPPort"), 21, QStringLiteral("other company"));

        QCOMPARE(d.Grundlagen99995INT(5, QStringLiteral("FTPPort"), 0), 2121);
        QCOMPARE(d.Grundlagen99995TXT(5, QStringLiteral("FTPPort"), {}), QStringLiteral("port text"));
        // Zahl1 2 reads as true, as in the other stores.
        QCOMPARE(d.Grundlagen99995Bool(5, QStringLiteral("FTPEigener"), false), true);
        // NULL Zahl1 and Memo1 give the caller's defaults, not 0 or an empty text.
        QCOMPARE(d.Grundlagen99995INT(5, QStringLiteral("Leer"), 77), 77);
        QCOMPARE(d.Grundlagen99995TXT(5, QStringLiteral("Leer"), QStringLiteral("std")), QStringLiteral("std"));
        // The same key for company 6 gives 21, so the lookup is filtered by company.
        QCOMPARE(d.Grundlagen99995INT(6, QStringLiteral("FTPPort"), 0), 21);

        // Same key on a row of another list is not a setting.
        env.exec(QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, Text1, Zahl1) "
                                "VALUES (5, 12, 1, 'Anders', 1)"));
        // Only rows of list 99995 count as settings, so the key found in list 12 gives the default
        // 0.
        QCOMPARE(d.Grundlagen99995INT(5, QStringLiteral("Anders"), 0), 0);
    }

    void unreadableFile()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        // The value 5 is written while the file can still be opened, so the check at the end can
        // show the failed write changed nothing.
        d.GrundlagenSchreibeINT(1, QStringLiteral("k"), 5);
        auto *con = TMeineFDConnection::getInstance();
        // The file path is saved before the change, so it can be put back once the failures are
        // checked.
        d.SQLiteVerbinden(false);
        const QString path = con->database();
        con->setDatabase(env.folder()); // a folder cannot be opened as a database

        // INTERNAL reads and writes pass the SqlError on, while the QXU_Grundlagen and settings
        // calls below fall back to the default or drop the write.
        QVERIFY_THROWS_EXCEPTION(SqlError, d.InternalLeseINT(QStringLiteral("k"), 0));
        QVERIFY_THROWS_EXCEPTION(SqlError, d.InternalSchreibeINT(QStringLiteral("k"), 0));
        QCOMPARE(d.GrundlagenLeseINT(1, QStringLiteral("k"), -1), -1);
        QCOMPARE(d.GrundlagenLeseTXT(1, QStringLiteral("k"), QStringLiteral("std")), QStringLiteral("std"));
        QCOMPARE(d.Grundlagen99995INT(1, QStringLiteral("k"), 8), 8);
        d.GrundlagenSchreibeINT(1, QStringLiteral("k"), 6); // swallowed

        // With the path back, reading 5 shows that the write of 6 never reached the file.
        con->setDatabase(path);
        QCOMPARE(d.GrundlagenLeseINT(1, QStringLiteral("k"), 0), 5); // the failed write left the old value
    }
};

QTEST_GUILESS_MAIN(TestStores)
#include "tst_stores.moc"
