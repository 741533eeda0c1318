// The login check (stored logins and the cloud stand-in over loopback HTTP),
// the stored logins, the company's cipher numbers and the stored-login picker.

#include "app/AppColours.h"
#include "app/ListWidgetEntries.h"
#include "support/CloudFixture.h"
#include "support/StoreFixture.h"

#include "store/DM_Sqlite1.h"

#include <QColor>
#include <QListWidget>
#include <QtTest>

namespace {
// Reads the first value of a single-row query as int; callers pass count(*) statements.
int count(StoreFixture &env, const QString &sql)
{
    return env.value(sql).toInt();
}
} // namespace

namespace {

// Tables whose rows of a company a purge is expected to delete; the tests check each one for the
// purged company and for the companies left alone.
const QStringList kCompanyTables = {
    QStringLiteral("QXU_FelderDef"),       QStringLiteral("QXU_FilterDef"),  QStringLiteral("QXU_ListenDef"),
    QStringLiteral("QXU_Grundlagen"),      QStringLiteral("QXU_User"),       QStringLiteral("QXU_UserGruppen"),
    QStringLiteral("QXU_UserListen"),      QStringLiteral("QXU_UserFilter"), QStringLiteral("QXU_Aenderungen"),
    QStringLiteral("QXU_SyncTabelleEDIT"), QStringLiteral("QXU_SyncTabelle")};
// Per-company tables that a purge leaves alone.
const QStringList kKeptTables = {QStringLiteral("QXU_Dateien"), QStringLiteral("QXU_ParentDef"),
                                 QStringLiteral("QXU_ListenDetails")};

// A loopback address where nothing listens (a privileged port no test opens).
QString deadAddress()
{
    return QStringLiteral("http://127.0.0.1:1");
}

} // namespace

// Each test builds its own StoreFixture; only tests that start a CloudFixture talk to a server,
// all others point at deadAddress.
class TestLogin : public QObject {
    Q_OBJECT

private:
    // Stores a login the way a successful check does: the user password scrambled with the
    // standard cipher and the user name made from the short name, e.g. "Name Palk" for "Palk".
    static void storeLogin(Tdm &d, int pin, const QString &firmaPW, const QString &kurz, const QString &userPW,
                           const QString &firma, int mandant)
    {
        d.LoginDatenSpeichern(pin, firmaPW, kurz, Tdm::CryptoVerschluessleStandart(userPW), firma,
                              QStringLiteral("Name ") + kurz, mandant);
    }

    // One row per company table (and per kept table) for a company.
    static void fillCompany(StoreFixture &env, int m)
    {
        // The number is used as text; in the QXU_Aenderungen and QXU_SyncTabelleEDIT rows %1
        // appears twice, giving keys like '{G12}' that differ per company.
        const QString id = QString::number(m);
        env.exec(QStringLiteral("INSERT INTO QXU_FelderDef (MandantID, PFD_KEY) VALUES (%1, 1)").arg(id));
        env.exec(QStringLiteral("INSERT INTO QXU_FilterDef (MandantID, PFI_ID) VALUES (%1, 1)").arg(id));
        env.exec(QStringLiteral("INSERT INTO QXU_ListenDef (MandantID, PLD_ID) VALUES (%1, 1)").arg(id));
        env.exec(QStringLiteral("INSERT INTO QXU_Grundlagen (MandantID, KEYVALUE) VALUES (%1, 'k')").arg(id));
        env.exec(QStringLiteral("INSERT INTO QXU_User (MandantID, USR_UserID) VALUES (%1, 1)").arg(id));
        env.exec(QStringLiteral("INSERT INTO QXU_UserGruppen (MandantID, BER_ID) VALUES (%1, 1)").arg(id));
        env.exec(QStringLiteral("INSERT INTO QXU_UserListen (MandantID, BLI_ID) VALUES (%1, 1)").arg(id));
        env.exec(QStringLiteral("INSERT INTO QXU_UserFilter (MandantID, UFI_ID) VALUES (%1, 1)").arg(id));
        env.exec(QStringLiteral("INSERT INTO QXU_Aenderungen (MandantID, PAT_GUID) VALUES (%1, '{G%1}')").arg(id));
        env.exec(QStringLiteral("INSERT INTO QXU_SyncTabelleEDIT (MandantID, EDITGUID) VALUES (%1, '{E%1}')").arg(id));
        env.exec(QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID) VALUES (%1, 1, 1)").arg(id));
        env.exec(QStringLiteral("INSERT INTO QXU_Dateien (MandantID) VALUES (%1)").arg(id));
        env.exec(QStringLiteral("INSERT INTO QXU_ParentDef (MandantID, PAR_ID) VALUES (%1, 1)").arg(id));
        env.exec(QStringLiteral("INSERT INTO QXU_ListenDetails (MandantID, PLD_ID) VALUES (%1, 1)").arg(id));
    }

    // Table and company are spliced into the SQL; callers pass only the fixed names from the two
    // lists.
    static int rowsOf(StoreFixture &env, const QString &table, int m)
    {
        return count(env, QStringLiteral("select count(*) from %1 where MandantID = %2").arg(table).arg(m));
    }

    // Gives each entry as "company/short name", the detail role holding the short name, as
    // pickerWithServerLogins reads it back.
    static QStringList texts(const QListWidget &lv)
    {
        QStringList r;
        for (int i = 0; i < lv.count(); ++i)
            r << lv.item(i)->text() + u'/' + lv.item(i)->data(ListWidgetEntries::AuswahlDetailRole).toString();
        return r;
    }

private slots:
    // Runs before each test function and each data row, so a test that started a server leaves no
    // address behind.
    void init()
    {
        // No server unless a test starts one.
        qputenv("SORVANTO_CLOUD", deadAddress().toUtf8());
    }

    // Each failing row changes one of the four stored values (4772, "palk", "Palk", "palk"): the
    // PIN, the case of a password or short name, or a trailing blank; only an exact match
    // succeeds.
    void storedLoginMatchesExactly_data()
    {
        QTest::addColumn<int>("pin");
        QTest::addColumn<QString>("firmaPW");
        QTest::addColumn<QString>("kurz");
        QTest::addColumn<QString>("userPW");
        QTest::addColumn<bool>("ok");
        QTest::newRow("all four") << 4772 << "palk"
                                  << "Palk"
                                  << "palk" << true;
        QTest::newRow("other pin") << 4773 << "palk"
                                   << "Palk"
                                   << "palk" << false;
        QTest::newRow("company password case") << 4772 << "Palk"
                                               << "Palk"
                                               << "palk" << false;
        QTest::newRow("short name case") << 4772 << "palk"
                                         << "palk"
                                         << "palk" << false;
        QTest::newRow("user password") << 4772 << "palk"
                                       << "Palk"
                                       << "palk " << false;
    }

    void storedLoginMatchesExactly()
    {
        QFETCH(int, pin);
        QFETCH(QString, firmaPW);
        QFETCH(QString, kurz);
        QFETCH(QString, userPW);
        QFETCH(bool, ok);
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        storeLogin(d, 4772, QStringLiteral("palk"), QStringLiteral("Palk"), QStringLiteral("palk"),
                   QStringLiteral("Demo GmbH"), 12);
        // The user row has the short name in upper case and the password scrambled; with it the
        // stored login also yields the personnel id 55.
        env.exec(QStringLiteral("INSERT INTO QXU_User (MandantID, USR_UserID, USR_Kurz, USR_UserPW, USR_UserBO) "
                                "VALUES (12, 1, 'PALK', '%1', 55)")
                     .arg(Tdm::CryptoVerschluessleStandart(QStringLiteral("palk"))));

        // The outs start with marker values, so each check below can tell a written value from an
        // untouched one.
        QString firma = QStringLiteral("x"), name = QStringLiteral("y");
        int lpe = -7, status = -7, mandant = -7;
        QCOMPARE(
            d.CheckUserdatenMitBerechtigungUndStatus(pin, firmaPW, kurz, userPW, firma, name, lpe, status, mandant),
            ok);
        // A stored login reports status 0 and sets the session company as well as the out value.
        if (ok) {
            QCOMPARE(mandant, 12);
            QCOMPARE(dm->session.LoginMandantID, 12);
            QCOMPARE(firma, QStringLiteral("Demo GmbH"));
            QCOMPARE(name, QStringLiteral("Name Palk"));
            QCOMPARE(status, 0);
            QCOMPARE(lpe, 55); // the short name matches the user table in any case
        } else {
            // No server: outs other than the names keep the caller's values,
            // and nothing is written.
            QCOMPARE(firma, QString());
            // The names are cleared on failure, while the other outs keep their markers.
            QCOMPARE(name, QString());
            QCOMPARE(lpe, -7);
            QCOMPARE(status, -7);
            QCOMPARE(mandant, -7);
            // A failed check leaves the session company at 0 and writes no "Mandant_ID" key.
            QCOMPARE(dm->session.LoginMandantID, 0);
            QVERIFY(!d.InternalVorhanden(QStringLiteral("Mandant_ID")));
            // The only row is the one stored above; a failed check adds none.
            QCOMPARE(count(env, QStringLiteral("select count(*) from MandantenLogIn")), 1);
        }
    }

    // Unlike company 12, a stored login of company 4 reports status 2; lpe drops from 3 to 0
    // because no user row exists.
    void storedLoginOfCompanyFourHasStatusTwo()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        storeLogin(d, 1, QStringLiteral("a"), QStringLiteral("U"), QStringLiteral("b"), QStringLiteral("Vier"), 4);
        QString firma, name;
        int lpe = 3, status = 0, mandant = 0;
        QVERIFY(d.CheckUserdatenMitBerechtigungUndStatus(1, QStringLiteral("a"), QStringLiteral("U"),
                                                         QStringLiteral("b"), firma, name, lpe, status, mandant));
        QCOMPARE(status, 2);
        QCOMPARE(mandant, 4);
        QCOMPARE(lpe, 0); // no user row
    }

    void storedLoginReadersAndReplace()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        storeLogin(d, 4772, QStringLiteral("palk"), QStringLiteral("Palk"), QStringLiteral("Geheim ä€"),
                   QStringLiteral("Demo"), 12);
        // The readers look up by PIN and short name; the user password comes back unscrambled,
        // non-ASCII characters included.
        QCOMPARE(d.LoginDatenGibFirmaPW(4772, QStringLiteral("Palk")), QStringLiteral("palk"));
        QCOMPARE(d.LoginDatenGibUserPW(4772, QStringLiteral("Palk")), QStringLiteral("Geheim ä€"));
        QCOMPARE(d.LoginDatenGibMandantID(4772, QStringLiteral("Palk")), 12);
        // The user password is not stored as typed.
        QCOMPARE(env.value(QStringLiteral("select UserPW from MandantenLogIn")).toString(),
                 Tdm::CryptoVerschluessleStandart(QStringLiteral("Geheim ä€")));

        // The lookups are exact: another case of the short name or another PIN gives an empty text
        // or 0.
        QCOMPARE(d.LoginDatenGibFirmaPW(4772, QStringLiteral("palk")), QString());
        QCOMPARE(d.LoginDatenGibUserPW(1, QStringLiteral("Palk")), QString());
        QCOMPARE(d.LoginDatenGibMandantID(1, QStringLiteral("Palk")), 0);

        // The same PIN and short name replace the row.
        d.LoginDatenSpeichern(4772, QStringLiteral("neu"), QStringLiteral("Palk"), QStringLiteral("  "),
                              QStringLiteral("Demo 2"), QString(), 13);
        // Storing again under the same PIN and short name replaces the row, so the count stays 1
        // and the new password and company 13 read back.
        QCOMPARE(count(env, QStringLiteral("select count(*) from MandantenLogIn")), 1);
        QCOMPARE(d.LoginDatenGibFirmaPW(4772, QStringLiteral("Palk")), QStringLiteral("neu"));
        QCOMPARE(d.LoginDatenGibMandantID(4772, QStringLiteral("Palk")), 13);
        QCOMPARE(d.LoginDatenGibUserPW(4772, QStringLiteral("Palk")), QStringLiteral("  ")); // blank: as stored
    }

    // Company 12 has two logins under PIN 4772, company 13 one under PIN 5000 with the same short
    // name "A"; company 0 is filled too, to show the purge touches only MandantID 12.
    void deletingLastLoginPurgesThatCompanyOnly()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        storeLogin(d, 4772, QStringLiteral("p"), QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("F"), 12);
        storeLogin(d, 4772, QStringLiteral("p"), QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("F"), 12);
        storeLogin(d, 5000, QStringLiteral("p"), QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("G"), 13);
        for (int m : {0, 12, 13})
            fillCompany(env, m);

        // Deleting "A" removes only that login; company 12 keeps its data while login "B" still
        // belongs to it.
        d.LoginDatenLoeschen(4772, QStringLiteral("A"));
        QCOMPARE(d.LoginDatenGibMandantID(4772, QStringLiteral("A")), 0);
        for (const QString &t : kCompanyTables)
            QVERIFY2(rowsOf(env, t, 12) == 1, qPrintable(t)); // another login of the company remains

        // "B" was company 12's last login, so its tables are emptied, but not those of 13 or 0;
        // the kept tables stay, and login "A" of PIN 5000 survives, so deletion keys on PIN and
        // short name together.
        d.LoginDatenLoeschen(4772, QStringLiteral("B"));
        for (const QString &t : kCompanyTables) {
            QVERIFY2(rowsOf(env, t, 12) == 0, qPrintable(t));
            QVERIFY2(rowsOf(env, t, 13) == 1, qPrintable(t));
            QVERIFY2(rowsOf(env, t, 0) == 1, qPrintable(t));
        }
        for (const QString &t : kKeptTables)
            QVERIFY2(rowsOf(env, t, 12) == 1, qPrintable(t));
        QCOMPARE(d.LoginDatenGibMandantID(5000, QStringLiteral("A")), 13);
    }

    // An unknown login reads as company 0 (see the lookups for PIN 1), yet company 0 keeps its
    // rows, so a missing login purges nothing.
    void deletingUnknownLoginPurgesNothing()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        fillCompany(env, 0);
        fillCompany(env, 12);
        d.LoginDatenLoeschen(9999, QStringLiteral("Niemand"));
        for (const QString &t : kCompanyTables) {
            QVERIFY2(rowsOf(env, t, 0) == 1, qPrintable(t));
            QVERIFY2(rowsOf(env, t, 12) == 1, qPrintable(t));
        }
    }

    // stored: numbers written beforehand as Crypto1..3; entered: the texts typed; reset: a
    // differing set turns IstFirstLoad on and writes a LastFullSyncDate, an equal set does
    // neither.
    void cipherNumbers_data()
    {
        QTest::addColumn<QStringList>("stored"); // empty: never stored (reads as 0)
        QTest::addColumn<QStringList>("entered");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QList<int>>("after"); // 12345: not stored
        QTest::newRow("same") << QStringList{"8061", "7190", "6029"} << QStringList{"8061", "7190", "6029"} << false
                              << QList<int>{8061, 7190, 6029};
        // Blanks around an entry are ignored, so " 8061" equals a stored 8061.
        QTest::newRow("blanks around") << QStringList{"8061", "7190", "6029"} << QStringList{" 8061", "7190 ", "6029"}
                                       << false << QList<int>{8061, 7190, 6029};
        // One differing number is enough for a reset, and all three are then written.
        QTest::newRow("one differs") << QStringList{"8061", "7190", "6029"} << QStringList{"8061", "7190", "6028"}
                                     << true << QList<int>{8061, 7190, 6028};
        // Nothing stored reads as 0, so zeros change nothing and write nothing.
        QTest::newRow("first login, zeros")
            << QStringList{} << QStringList{"0", "0", "0"} << false << QList<int>{12345, 12345, 12345};
        // A blank counts as differing from an unstored number read as 0, and is written as 0.
        QTest::newRow("blank vs stored 0") << QStringList{} << QStringList{"", "0", "0"} << true << QList<int>{0, 0, 0};
        // Against a stored -1, text and blank entries cause no reset and the numbers stay -1.
        QTest::newRow("text vs stored -1")
            << QStringList{"-1", "-1", "-1"} << QStringList{"abc", "", "x"} << false << QList<int>{-1, -1, -1};
    }

    // IstFirstLoad is forced false first, so a true afterwards can only come from
    // LoginDatenSetCrypto.
    void cipherNumbers()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, entered);
        QFETCH(bool, reset);
        QFETCH(QList<int>, after);
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        storeLogin(d, 4772, QStringLiteral("p"), QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("F"), 12);
        const QStringList keys = {QStringLiteral("Crypto1"), QStringLiteral("Crypto2"), QStringLiteral("Crypto3")};
        // Only as many keys as stored has are written; an empty list leaves all three absent.
        for (int i = 0; i < stored.size(); ++i)
            d.GrundlagenSchreibeINT(12, keys[i], stored[i].toInt());
        d.InternalSchreibeBool(QStringLiteral("IstFirstLoad"), false);

        d.LoginDatenSetCrypto(4772, 12, entered[0], entered[1], entered[2]);
        QCOMPARE(d.InternalLeseBool(QStringLiteral("IstFirstLoad"), false), reset);
        QCOMPARE(d.GrundlagenLeseTXT(12, QStringLiteral("LastFullSyncDate"), QString()).isEmpty(), !reset);
        // The default 12345 tells an absent key from a stored 0.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(d.GrundlagenLeseINT(12, keys[i], 12345), after[i]);
    }

    // The logins are stored in an order different from the expected list, with a line break, a
    // quote, a percent and an underscore in the names.
    void pickerFill()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        storeLogin(d, 300, QStringLiteral("p"), QStringLiteral("zed"), QStringLiteral("x"),
                   QStringLiteral("Zweite\r\nZeile"), 3);
        storeLogin(d, 100, QStringLiteral("p"), QStringLiteral("Bea"), QStringLiteral("x"), QStringLiteral("Alpha"), 1);
        storeLogin(d, 100, QStringLiteral("p"), QStringLiteral("Anna"), QStringLiteral("x"), QStringLiteral("Alpha"),
                   1);
        storeLogin(d, 200, QStringLiteral("p"), QStringLiteral("O_K"), QStringLiteral("x"),
                   QStringLiteral("O'Brien 100% Bau"), 2);

        QListWidget lv;
        lv.addItem(QStringLiteral("old entry"));
        // The list held an entry already; the fill replaces it instead of appending. A limit of 0
        // means the default limit, as pickerDefaultLimit shows.
        d.ZeigeAuswahlRefreshDaten(ListWidgetEntries::of(&lv), TAuswahlTyp::awtLogIn, false, 0, QString(), 0);
        // The company name's "\r\n" shows as two blanks; the quote, percent and underscore show as
        // stored.
        QCOMPARE(texts(lv), (QStringList{"Alpha/Anna", "Alpha/Bea", "O'Brien 100% Bau/O_K", "Zweite  Zeile/zed"}));
        // Entry 2 is the PIN 200 login; its tag is the PIN, its text black and its detail in
        // FarbeBeschriftung.
        QListWidgetItem *it = lv.item(2);
        QCOMPARE(it->data(ListWidgetEntries::AuswahlTagRole).toInt(), 200);
        QCOMPARE(it->foreground().color(), QColor(Qt::black));
        QCOMPARE(it->data(ListWidgetEntries::AuswahlDetailColorRole).value<QColor>(),
                 QColor::fromRgba(FarbeBeschriftung));

        // A limit of 2 refills the list with only two entries, clearing the four from before.
        d.ZeigeAuswahlRefreshDaten(ListWidgetEntries::of(&lv), TAuswahlTyp::awtLogIn, false, 2, QString(), 0);
        QCOMPARE(lv.count(), 2);

        // Another picker type leaves the list alone.
        d.ZeigeAuswahlRefreshDaten(ListWidgetEntries::of(&lv), TAuswahlTyp::awtNone, false, 0, QString(), 0);
        QCOMPARE(lv.count(), 2);
    }

    // The filter is matched anywhere in the company or short name, ignoring ASCII case ("LPH" hits
    // "Alpha"); % and _ keep their wildcard meaning, so "B_a" hits "Bea" but not "Bodo", while a
    // quote is matched literally.
    void pickerFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("inside company name, any ASCII case")
            << "LPH" << QStringList{"Alpha/Anna", "Alpha/Bea", "Alpha/Bodo"};
        QTest::newRow("short name") << "ann" << QStringList{"Alpha/Anna"};
        QTest::newRow("percent is a wildcard") << "A%a" << QStringList{"Alpha/Anna", "Alpha/Bea", "Alpha/Bodo"};
        QTest::newRow("underscore is a wildcard") << "B_a" << QStringList{"Alpha/Bea"};
        QTest::newRow("quote") << "O'Br" << QStringList{"O'Brien/Olaf"};
        // The whole text is matched as a pattern, so it finds nothing.
        QTest::newRow("quote cannot change the statement") << "' or 1=1 --" << QStringList{};
        // A single quote finds only the company whose name contains one.
        QTest::newRow("lonely quote") << "'" << QStringList{"O'Brien/Olaf"};
        QTest::newRow("no match") << "xyz" << QStringList{};
    }

    // Also checks that updates are on again after the fill, whether or not anything matches.
    void pickerFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        storeLogin(d, 100, QStringLiteral("p"), QStringLiteral("Bea"), QStringLiteral("x"), QStringLiteral("Alpha"), 1);
        storeLogin(d, 100, QStringLiteral("p"), QStringLiteral("Anna"), QStringLiteral("x"), QStringLiteral("Alpha"),
                   1);
        storeLogin(d, 100, QStringLiteral("p"), QStringLiteral("Bodo"), QStringLiteral("x"), QStringLiteral("Alpha"),
                   1);
        storeLogin(d, 200, QStringLiteral("p"), QStringLiteral("Olaf"), QStringLiteral("x"), QStringLiteral("O'Brien"),
                   2);

        QListWidget lv;
        d.ZeigeAuswahlRefreshDaten(ListWidgetEntries::of(&lv), TAuswahlTyp::awtLogIn, false, 0, filter, 0);
        QCOMPARE(texts(lv), expected);
        QVERIFY(lv.updatesEnabled());
    }

    // Inserts 205 logins with PIN and company both i and name "F" || i, more than the default
    // limit.
    void pickerDefaultLimit()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        env.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 205) "
                                "INSERT INTO MandantenLogIn (FirmaPin, UserKurz, FirmaName, MandantID) "
                                "SELECT i, 'U', 'F' || i, i FROM n"));
        QListWidget lv;
        d.ZeigeAuswahlRefreshDaten(ListWidgetEntries::of(&lv), TAuswahlTyp::awtLogIn, false, 0, QString(), 0);
        // A limit of 0 caps the list at AuswahlMaxAnzahl, which item 199 below needs to be at
        // least 200.
        QCOMPARE(lv.count(), AuswahlMaxAnzahl);
        // The test expects PINs 1 and 200 at the two ends of the list.
        QCOMPARE(lv.item(0)->data(ListWidgetEntries::AuswahlTagRole).toInt(), 1);
        QCOMPARE(lv.item(199)->data(ListWidgetEntries::AuswahlTagRole).toInt(), 200);
    }

    // Each break character becomes one blank, so "\r\n" yields two and nothing is collapsed.
    void lineBreaksBecomeBlanks()
    {
        QCOMPARE(Tdm::entferneZeilenumbruch(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("a  b c d"));
    }

    // Within one company the short name is matched ignoring ASCII case (78 in company 12, 79 in
    // 13), the password exactly; 0 means no match.
    void personnelIdFoldsAsciiLettersLikeSqlite()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        env.exec(
            QStringLiteral("INSERT INTO QXU_User (MandantID, USR_UserID, USR_Kurz, USR_UserPW, USR_UserBO) "
                           "VALUES (12, 1, 'Jörg', 'PW', 77), (12, 2, 'ANNA', 'PW', 78), (13, 3, 'anna', 'PW', 79)"));
        QCOMPARE(d.GibLPE_IDvonUser(12, QStringLiteral("anna"), QStringLiteral("PW")), 78);
        QCOMPARE(d.GibLPE_IDvonUser(13, QStringLiteral("ANNA"), QStringLiteral("PW")), 79);
        QCOMPARE(d.GibLPE_IDvonUser(12, QStringLiteral("anna"), QStringLiteral("pw")), 0);
        QCOMPARE(d.GibLPE_IDvonUser(12, QStringLiteral("jörg"), QStringLiteral("PW")), 77);
        // upper() leaves "ö" alone on both sides, so "JÖRG" is another name.
        QCOMPARE(d.GibLPE_IDvonUser(12, QStringLiteral("JÖRG"), QStringLiteral("PW")), 0);
    }

    // against the cloud stand-in

    void serverLoginIsStoredAndWorksOffline()
    {
        // The first check reaches the server, which stores the login; the second, with the server
        // stopped, is answered from that row.
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        CloudFixture wolke;
        QVERIFY(wolke.started());
        wolke.store().seedDemo({});
        // A status of 3 on the server shows the out value is passed through, whereas the offline
        // check below gives 0.
        wolke.store().exec(QStringLiteral("UPDATE Mandant SET Mandant_Status = 3 WHERE Mandant_ID = 1"));

        QString firma, name;
        int lpe = 0, status = 0, mandant = 0;
        QVERIFY(d.CheckUserdatenMitBerechtigungUndStatus(4772, QStringLiteral("palk"), QStringLiteral("Palk"),
                                                         QStringLiteral("palk"), firma, name, lpe, status, mandant));
        QCOMPARE(mandant, 1);
        QCOMPARE(firma, QStringLiteral("Palk Haustechnik GmbH"));
        QCOMPARE(name, QStringLiteral("Peter Palk"));
        QCOMPARE(lpe, 101);
        QCOMPARE(status, 3);

        // Stored, with the user password scrambled.
        const auto row = env.rows(QStringLiteral("select FirmaPin, FirmaPW, UserKurz, UserPW, FirmaName, UserName, "
                                                 "MandantID from MandantenLogIn"));
        // One successful check stores exactly one row.
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0][0].toInt(), 4772);
        QCOMPARE(row[0][1].toString(), QStringLiteral("palk"));
        QCOMPARE(row[0][2].toString(), QStringLiteral("Palk"));
        QVERIFY(row[0][3].toString() != QStringLiteral("palk"));
        QCOMPARE(row[0][3].toString(), Tdm::CryptoVerschluessleStandart(QStringLiteral("palk")));
        QCOMPARE(row[0][4].toString(), QStringLiteral("Palk Haustechnik GmbH"));
        QCOMPARE(row[0][5].toString(), QStringLiteral("Peter Palk"));
        QCOMPARE(row[0][6].toInt(), 1);
        // Reading it back unscrambles the password.
        QCOMPARE(d.LoginDatenGibUserPW(4772, QStringLiteral("Palk")), QStringLiteral("palk"));

        // Offline: the stored row answers, the server is not needed.
        wolke.stop();
        d.RemoteDBverbinden(false);
        firma.clear();
        name.clear();
        // The outs and session company are reset so the values below can only come from the stored
        // row.
        status = -1;
        mandant = 0;
        dm->session.LoginMandantID = 0;
        QVERIFY(d.CheckUserdatenMitBerechtigungUndStatus(4772, QStringLiteral("palk"), QStringLiteral("Palk"),
                                                         QStringLiteral("palk"), firma, name, lpe, status, mandant));
        QCOMPARE(mandant, 1);
        QCOMPARE(dm->session.LoginMandantID, 1);
        QCOMPARE(firma, QStringLiteral("Palk Haustechnik GmbH"));
        QCOMPARE(status, 0);
        // Another case of the short name is not the stored login and needs the server.
        QVERIFY(!d.CheckUserdatenMitBerechtigungUndStatus(4772, QStringLiteral("palk"), QStringLiteral("palk"),
                                                          QStringLiteral("palk"), firma, name, lpe, status, mandant));
    }

    // mandantOut 1: the company was accepted and only the user refused; 0: the company step
    // failed. mandantWritten: a failed company step sets "Mandant_ID" to 0, a failed user step
    // leaves it.
    void serverRefuses_data()
    {
        QTest::addColumn<int>("pin");
        QTest::addColumn<QString>("firmaPW");
        QTest::addColumn<QString>("kurz");
        QTest::addColumn<QString>("userPW");
        QTest::addColumn<bool>("inaktiv");
        QTest::addColumn<int>("mandantOut");      // out MandantID afterwards
        QTest::addColumn<bool>("mandantWritten"); // "Mandant_ID" = 0 in INTERNAL
        QTest::newRow("wrong user password") << 4772 << "palk"
                                             << "Palk"
                                             << "Palk" << false << 1 << false;
        QTest::newRow("unknown user") << 4772 << "palk"
                                      << "Nobody"
                                      << "palk" << false << 1 << false;
        QTest::newRow("short name case") << 4772 << "palk"
                                         << "PALK"
                                         << "palk" << false << 1 << false;
        QTest::newRow("wrong company password") << 4772 << "PALK"
                                                << "Palk"
                                                << "palk" << false << 0 << true;
        QTest::newRow("unknown PIN") << 4773 << "palk"
                                     << "Palk"
                                     << "palk" << false << 0 << true;
        QTest::newRow("inactive company") << 4772 << "palk"
                                          << "Palk"
                                          << "palk" << true << 0 << true;
        // A quote in the password is data; the company password simply does not match.
        QTest::newRow("quote in password") << 4772 << "' or '1'='1"
                                           << "Palk"
                                           << "palk" << false << 0 << true;
    }

    void serverRefuses()
    {
        QFETCH(int, pin);
        QFETCH(QString, firmaPW);
        QFETCH(QString, kurz);
        QFETCH(QString, userPW);
        QFETCH(bool, inaktiv);
        QFETCH(int, mandantOut);
        QFETCH(bool, mandantWritten);
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        CloudFixture wolke;
        QVERIFY(wolke.started());
        wolke.store().seedDemo({});
        // An inactive company is refused even with the right login.
        wolke.store().setMandantInaktiv(1, inaktiv);
        // 77 tells "written 0" from "untouched".
        d.InternalSchreibeINT(QStringLiteral("Mandant_ID"), 77);

        QString firma, name;
        int lpe = -1, status = -1, mandant = -1;
        QVERIFY(
            !d.CheckUserdatenMitBerechtigungUndStatus(pin, firmaPW, kurz, userPW, firma, name, lpe, status, mandant));
        QCOMPARE(mandant, mandantOut);
        // A refusal never writes the personnel id.
        QCOMPARE(lpe, -1);
        QCOMPARE(d.InternalLeseINT(QStringLiteral("Mandant_ID"), -1), mandantWritten ? 0 : 77);
        // A refused login is not stored.
        QCOMPARE(count(env, QStringLiteral("select count(*) from MandantenLogIn")), 0);
    }

    // At server version 1 any short name and password pass once PIN and company password match;
    // the name comes back empty, lpe keeps 42, and the login is stored under the typed short name
    // without a user name.
    void serverVersionOneKnowsNoUsers()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        CloudFixture wolke;
        QVERIFY(wolke.started());
        wolke.store().seedDemo({});
        wolke.store().setServerVersion(1, 1);

        QString firma, name = QStringLiteral("x");
        int lpe = 42, status = -1, mandant = 0;
        QVERIFY(d.CheckUserdatenMitBerechtigungUndStatus(4772, QStringLiteral("palk"), QStringLiteral("wer auch immer"),
                                                         QStringLiteral("egal"), firma, name, lpe, status, mandant));
        QCOMPARE(mandant, 1);
        QCOMPARE(firma, QStringLiteral("Palk Haustechnik GmbH"));
        QCOMPARE(name, QString());
        QCOMPARE(lpe, 42);
        QCOMPARE(env.value(QStringLiteral("select UserName from MandantenLogIn where UserKurz = 'wer auch immer'"))
                     .toString(),
                 QString());
        QCOMPARE(d.LoginDatenGibMandantID(4772, QStringLiteral("wer auch immer")), 1);
    }

    // The company lookup succeeds and writes company 1 to the out value before the name and status
    // step fails, so no login is stored and "Mandant_ID" keeps 77.
    void serverErrorAfterCompanyLookupFails()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        CloudFixture wolke;
        QVERIFY(wolke.started());
        wolke.store().seedDemo({});
        d.InternalSchreibeINT(QStringLiteral("Mandant_ID"), 77);
        QVERIFY(d.RemoteDBverbinden(true));
        wolke.server().failStatementAt(2); // the company name and status

        QString firma, name;
        int lpe = 0, status = 0, mandant = 0;
        QVERIFY(!d.CheckUserdatenMitBerechtigungUndStatus(4772, QStringLiteral("palk"), QStringLiteral("Palk"),
                                                          QStringLiteral("palk"), firma, name, lpe, status, mandant));
        QCOMPARE(mandant, 1);
        QCOMPARE(count(env, QStringLiteral("select count(*) from MandantenLogIn")), 0);
        QCOMPARE(d.InternalLeseINT(QStringLiteral("Mandant_ID"), -1), 77);
    }

    // Two logins of server company 1 are stored through checks; deleting the first keeps the
    // company's data, deleting the second, its last, purges company 1 but not company 2.
    void deletedLastLoginOfServerCompany()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        CloudFixture wolke;
        QVERIFY(wolke.started());
        wolke.store().seedDemo({});

        QString firma, name;
        int lpe = 0, status = 0, mandant = 0;
        for (const auto &[kurz, pw] : {std::pair{QStringLiteral("Palk"), QStringLiteral("palk")},
                                       std::pair{QStringLiteral("Mia"), QStringLiteral("mia")}})
            QVERIFY(d.CheckUserdatenMitBerechtigungUndStatus(4772, QStringLiteral("palk"), kurz, pw, firma, name, lpe,
                                                             status, mandant));
        fillCompany(env, 1);
        fillCompany(env, 2);

        d.LoginDatenLoeschen(4772, QStringLiteral("Mia"));
        QCOMPARE(rowsOf(env, QStringLiteral("QXU_SyncTabelle"), 1), 1);
        d.LoginDatenLoeschen(4772, QStringLiteral("Palk"));
        for (const QString &t : kCompanyTables) {
            QVERIFY2(rowsOf(env, t, 1) == 0, qPrintable(t));
            QVERIFY2(rowsOf(env, t, 2) == 1, qPrintable(t));
        }
    }

    // Three server logins of two companies; the second company's name has a line break, shown as a
    // blank.
    void pickerWithServerLogins()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        CloudFixture wolke;
        QVERIFY(wolke.started());
        wolke.store().seedDemo({});
        cloud::MandantInfo zweite;
        zweite.id = 2;
        zweite.pin = 1001;
        zweite.kennwort = QStringLiteral("k");
        zweite.firma = QStringLiteral("Zweite\nFirma");
        wolke.store().addMandant(zweite);
        wolke.store().addUser(2, 1, QStringLiteral("Ute"), QStringLiteral("u"), QStringLiteral("Ute U"), 1, 5);

        QString firma, name;
        int lpe = 0, status = 0, mandant = 0;
        QVERIFY(d.CheckUserdatenMitBerechtigungUndStatus(4772, QStringLiteral("palk"), QStringLiteral("Palk"),
                                                         QStringLiteral("palk"), firma, name, lpe, status, mandant));
        QVERIFY(d.CheckUserdatenMitBerechtigungUndStatus(4772, QStringLiteral("palk"), QStringLiteral("Mia"),
                                                         QStringLiteral("mia"), firma, name, lpe, status, mandant));
        QVERIFY(d.CheckUserdatenMitBerechtigungUndStatus(1001, QStringLiteral("k"), QStringLiteral("Ute"),
                                                         QStringLiteral("u"), firma, name, lpe, status, mandant));

        QListWidget lv;
        // With true as the third argument the test expects the second company's entry first, then
        // the first company's two logins.
        d.ZeigeAuswahlRefreshDaten(ListWidgetEntries::of(&lv), TAuswahlTyp::awtLogIn, true, 0, QString(), 0);
        QCOMPARE(texts(lv),
                 (QStringList{"Zweite Firma/Ute", "Palk Haustechnik GmbH/Mia", "Palk Haustechnik GmbH/Palk"}));
        QCOMPARE(lv.item(0)->data(ListWidgetEntries::AuswahlTagRole).toInt(), 1001);
        QCOMPARE(lv.item(2)->data(ListWidgetEntries::AuswahlTagRole).toInt(), 4772);

        // A tapped entry is read back by PIN and short name.
        const int pin = lv.item(1)->data(ListWidgetEntries::AuswahlTagRole).toInt();
        const QString kurz = lv.item(1)->data(ListWidgetEntries::AuswahlDetailRole).toString();
        QCOMPARE(d.LoginDatenGibMandantID(pin, kurz), 1);
        QCOMPARE(d.LoginDatenGibFirmaPW(pin, kurz), QStringLiteral("palk"));
        QCOMPARE(d.LoginDatenGibUserPW(pin, kurz), QStringLiteral("mia"));

        d.ZeigeAuswahlRefreshDaten(ListWidgetEntries::of(&lv), TAuswahlTyp::awtLogIn, true, 0, QStringLiteral("haus"),
                                   0);
        // Both logins of the first company match "haus" regardless of case; the second company's
        // does not.
        QCOMPARE(lv.count(), 2);
    }
};

// QTEST_MAIN, not the GUI-less form, because the picker tests build QListWidget items.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
