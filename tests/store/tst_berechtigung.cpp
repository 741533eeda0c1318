// Permission lookups on the mirrored user and group tables.

#include "support/StoreFixture.h"
#include "tables/classMeineVerschluesselung.h"

#include <QtTest>

using platform::sql::SqlError;
using Lookup = bool (Tdm::*)(int, int);
// Lets a pointer to a Tdm member be stored in a QTest data column, so each row of groupFlags_data
// carries the lookup that groupFlags calls.
Q_DECLARE_METATYPE(Lookup)

namespace {

// Passwords are written and compared in this scrambled form: user() stores it, and
// storedLoginCheck hands it to the check as it would have been stored.
QString scrambled(const QString &plain)
{
    return TVerschluesseln::CreateWithStandart().Verschluesseln(plain);
}

// Values go in as bound parameters, so a short name with non-ASCII letters such as "MÜller" is
// stored exactly as given.
void user(StoreFixture &env, int mandant, int id, const QString &kurz, const QString &pwPlain, int berId)
{
    auto q = env.tdm().GetQueryInstance();
    q->setSql(QStringLiteral("INSERT INTO QXU_User (MandantID, USR_UserID, USR_Kurz, USR_UserPW, USR_BER_ID) "
                             "VALUES (:m, :i, :k, :p, :b)"));
    q->setParam(QStringLiteral("m"), mandant);
    q->setParam(QStringLiteral("i"), id);
    q->setParam(QStringLiteral("k"), kurz);
    q->setParam(QStringLiteral("p"), scrambled(pwPlain));
    q->setParam(QStringLiteral("b"), berId);
    q->execSql();
}

// A group with every flag set to `wert`.
void gruppe(StoreFixture &env, int mandant, int berId, int wert)
{
    // The third argument fills all seven flag columns, so a group with wert 2 shows that any
    // non-zero value counts as granted.
    env.exec(QStringLiteral("INSERT INTO QXU_UserGruppen (MandantID, BER_ID, BER_AlleListen, BER_ImmerAnmelden, "
                            "BER_DataNEU, BER_DataEDIT, BER_DataDelete, BER_ScanAktivListe, BER_ScanAktivAuswahl) "
                            "VALUES (%1, %2, %3, %3, %3, %3, %3, %3, %3)")
                 .arg(mandant)
                 .arg(berId)
                 .arg(wert));
}

} // namespace

class TestBerechtigung : public QObject {
    Q_OBJECT

private slots:
    // Traced against the three users that each run inserts (1/PALK/palk/7, 1/MÜller/Geheim/8,
    // 2/Palk/palk/9): "palk" finds 7 because the short name matches in any case, "PALK" as
    // password gives 0 because the password must match exactly, and company 3 has nobody, so 0 is
    // the value for no match.
    void berIdMatchesShortNameInAnyCasePasswordExactly_data()
    {
        QTest::addColumn<int>("mandant");
        QTest::addColumn<QString>("kurz");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<int>("berId");

        QTest::newRow("as stored") << 1 << "PALK"
                                   << "palk" << 7;
        QTest::newRow("short name lower case") << 1 << "palk"
                                               << "palk" << 7;
        QTest::newRow("short name mixed, non-ASCII") << 1 << "mÜller"
                                                     << "Geheim" << 8;
        QTest::newRow("password in other case") << 1 << "palk"
                                                << "PALK" << 0;
        QTest::newRow("unknown user") << 1 << "nobody"
                                      << "palk" << 0;
        QTest::newRow("other company") << 2 << "palk"
                                       << "palk" << 9;
        QTest::newRow("company without users") << 3 << "palk"
                                               << "palk" << 0;
    }

    void berIdMatchesShortNameInAnyCasePasswordExactly()
    {
        QFETCH(int, mandant);
        QFETCH(QString, kurz);
        QFETCH(QString, pw);
        QFETCH(int, berId);

        // Each data row builds its own fixture, so the inserts below never pile up across rows.
        StoreFixture env;

        env.start();
        user(env, 1, 1, QStringLiteral("PALK"), QStringLiteral("palk"), 7);
        user(env, 1, 2, QStringLiteral("MÜller"), QStringLiteral("Geheim"), 8);
        user(env, 2, 1, QStringLiteral("Palk"), QStringLiteral("palk"), 9);
        QCOMPARE(env.tdm().BerechtigungGibBerID(mandant, kurz, pw), berId);
    }

    // The password passed here is already scrambled; the check compares it with the stored text
    // rather than scrambling it again.
    void storedLoginCheck()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        user(env, 1, 1, QStringLiteral("Palk"), QStringLiteral("palk"), 7);

        QVERIFY(
            d.CheckUserKennwortMitMandantIDundUserKurz(1, QStringLiteral("Palk"), scrambled(QStringLiteral("palk"))));
        QVERIFY(
            !d.CheckUserKennwortMitMandantIDundUserKurz(1, QStringLiteral("Palk"), scrambled(QStringLiteral("alt"))));
        // Not mirrored (yet): the stored login stands. The short name matches
        // with its case here.
        QVERIFY(
            d.CheckUserKennwortMitMandantIDundUserKurz(1, QStringLiteral("PALK"), scrambled(QStringLiteral("alt"))));
        QVERIFY(
            d.CheckUserKennwortMitMandantIDundUserKurz(2, QStringLiteral("Palk"), scrambled(QStringLiteral("alt"))));

        // With the user table gone, the check still accepts a password that no longer matches.
        // Compare failingStatementReachesCaller, where the permission lookups throw in the same
        // situation.
        env.exec(QStringLiteral("DROP TABLE QXU_User"));
        QVERIFY(
            d.CheckUserKennwortMitMandantIDundUserKurz(1, QStringLiteral("Palk"), scrambled(QStringLiteral("alt"))));
    }

    void groupFlags_data()
    {
        QTest::addColumn<Lookup>("lookup");
        QTest::addColumn<QString>("column");

        QTest::newRow("AlleListen") << Lookup(&Tdm::BerechtigungGibAlleListenErlaubt) << "BER_AlleListen";
        QTest::newRow("ImmerKennwort") << Lookup(&Tdm::BerechtigungGibImmerKennwortAbfragen) << "BER_ImmerAnmelden";
        QTest::newRow("Insert") << Lookup(&Tdm::BerechtigungGibInsert) << "BER_DataNEU";
        QTest::newRow("Edit") << Lookup(&Tdm::BerechtigungGibEdit) << "BER_DataEDIT";
        QTest::newRow("Delete") << Lookup(&Tdm::BerechtigungGibDelete) << "BER_DataDelete";
        QTest::newRow("ScanListe") << Lookup(&Tdm::BerechtigungGibScanAktivListe) << "BER_ScanAktivListe";
        QTest::newRow("ScanAuswahl") << Lookup(&Tdm::BerechtigungGibScanAktivAuswahl) << "BER_ScanAktivAuswahl";
    }

    void groupFlags()
    {
        QFETCH(Lookup, lookup);
        QFETCH(QString, column);

        StoreFixture env;

        env.start();
        Tdm &d = env.tdm();
        // Company 1 gets group 1 with every flag set, group 2 with none, and group 3 with value 2;
        // group 4 belongs to company 2 and has every flag set.
        gruppe(env, 1, 1, 1);
        gruppe(env, 1, 2, 0);
        gruppe(env, 1, 3, 2);
        gruppe(env, 2, 4, 1);
        // Only this one column granted: the lookup reads its own column.
        gruppe(env, 1, 5, 0);
        // Group 5 is granted only in the column named by the row. If a lookup read the wrong
        // column, it would return false for group 5.
        env.exec(QStringLiteral("UPDATE QXU_UserGruppen SET %1 = 1 WHERE MandantID = 1 AND BER_ID = 5").arg(column));

        QVERIFY((d.*lookup)(1, 1));
        QVERIFY(!(d.*lookup)(1, 2));
        QVERIFY((d.*lookup)(1, 3)); // any non-zero value grants
        QVERIFY((d.*lookup)(1, 5));
        QVERIFY(!(d.*lookup)(1, 4)); // the group of another company
        QVERIFY(!(d.*lookup)(1, 0)); // user without a group
        QVERIFY(!(d.*lookup)(1, 99));

        // A missing group grants nothing, also when the company's server is
        // known to be current.
        d.GrundlagenSchreibeINT(1, QStringLiteral("ServerVersion"), 20);
        QVERIFY(!(d.*lookup)(1, 99));
    }

    // The company's ServerVersion is 1, which groupFlags never sets. For a group that does not
    // exist, the test expects a grant for the list and password lookups but not for insert, edit
    // or delete. Company 2 has no version written and gets nothing.
    void missingGroupOnServerWithoutGroups()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        d.GrundlagenSchreibeINT(1, QStringLiteral("ServerVersion"), 1);
        // The device-wide key does not speak for a company.
        d.InternalSchreibeINT(QStringLiteral("ServerVersion"), 1);

        QVERIFY(d.BerechtigungGibAlleListenErlaubt(1, 99));
        QVERIFY(d.BerechtigungGibImmerKennwortAbfragen(1, 99));
        QVERIFY(!d.BerechtigungGibInsert(1, 99));
        QVERIFY(!d.BerechtigungGibEdit(1, 99));
        QVERIFY(!d.BerechtigungGibDelete(1, 99));
        QVERIFY(!d.BerechtigungGibAlleListenErlaubt(2, 99));
        QVERIFY(!d.BerechtigungGibImmerKennwortAbfragen(2, 99));
    }

    // Both tables are dropped in a single exec. Each lookup must pass the SqlError up to its
    // caller instead of answering false.
    void failingStatementReachesCaller()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        env.exec(QStringLiteral("DROP TABLE QXU_UserGruppen; DROP TABLE QXU_User"));
        QVERIFY_THROWS_EXCEPTION(SqlError, d.BerechtigungGibEdit(1, 1));
        QVERIFY_THROWS_EXCEPTION(SqlError, d.BerechtigungGibAlleListenErlaubt(1, 1));
        QVERIFY_THROWS_EXCEPTION(SqlError, d.BerechtigungGibBerID(1, QStringLiteral("a"), QStringLiteral("b")));
    }
};

// The tests run without a GUI application object, since they need only the store and the event
// loop.
QTEST_GUILESS_MAIN(TestBerechtigung)
#include "tst_berechtigung.moc"
