// Upgrading files of older schema versions, and what an upgrade that is cut
// off midway (a failing statement, or the process killed between two
// statements) leaves for the next start.

#include "support/StoreFixture.h"

#include <QtTest>

#include <optional>

#include <unistd.h>

namespace {

QString str(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

bool hatTabelle(StoreFixture &f, const QString &t)
{
    return f.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :N"),
                   {{QStringLiteral("N"), t}})
               .toInt()
           > 0;
}

bool hatSpalte(StoreFixture &f, const QString &t, const QString &c)
{
    for (const auto &r : f.rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(t)))
        if (r[1].toString() == c)
            return true;
    return false;
}

// Rows of a file of the given version, in every table that version has.
// The stored logins carry cipher numbers 11/12/13 (company 101) and 21/22/23
// (company 102); files before version 11 know no company key and get one
// login only.
void fuelleAlteDatei(StoreFixture &f, int version)
{
    if (hatTabelle(f, QStringLiteral("MandantenLogIn"))) {
        const bool mitMandant = hatSpalte(f, QStringLiteral("MandantenLogIn"), QStringLiteral("MandantID"));
        const bool mitCrypto = hatSpalte(f, QStringLiteral("MandantenLogIn"), QStringLiteral("Crypto1"));
        for (int i = 1; i <= (mitMandant ? 2 : 1); ++i) {
            QString cols = QStringLiteral("FirmaPin, FirmaPW, UserKurz, UserPW, FirmaName, UserName");
            QString vals = QStringLiteral(":P, :FPW, :UK, :UPW, :FN, :UN");
            if (mitMandant) {
                cols += QStringLiteral(", MandantID");
                vals += QStringLiteral(", :M");
            }
            if (mitCrypto) {
                cols += QStringLiteral(", Crypto1, Crypto2, Crypto3");
                vals += QStringLiteral(", :C1, :C2, :C3");
            }
            if (hatSpalte(f, QStringLiteral("MandantenLogIn"), QStringLiteral("SyncVersion"))) {
                cols += QStringLiteral(", SyncVersion");
                vals += QStringLiteral(", 33");
            }
            // Only the columns this version has get a value.
            QVariantMap werte{{"P", 4770 + i},
                              {"FPW", QStringLiteral("firma%1").arg(i)},
                              {"UK", QStringLiteral("Us%1").arg(i)},
                              {"UPW", QStringLiteral("A1B2C3%1").arg(i)},
                              {"FN", QStringLiteral("Firma Nr. %1").arg(i)},
                              {"UN", QStringLiteral("Ümit %1").arg(i)}};
            if (mitMandant)
                werte.insert(QStringLiteral("M"), 100 + i);
            for (int c = 1; mitCrypto && c <= 3; ++c)
                werte.insert(QStringLiteral("C%1").arg(c), 10 * i + c);
            f.exec(QStringLiteral("INSERT INTO MandantenLogIn (%1) VALUES (%2)").arg(cols, vals), werte);
        }
    }
    if (hatTabelle(f, QXU_Grundlagen)) {
        for (int m : {101, 102}) {
            for (int c = 1; c <= 3; ++c)
                f.tdm().GrundlagenSchreibeINT(m, QStringLiteral("Crypto%1").arg(c), 10 * (m - 100) + c);
            f.tdm().GrundlagenSchreibeINT(m, QStringLiteral("SyncVersion"), 77);
        }
    }
    if (hatTabelle(f, QXU_FelderDef)) {
        const bool mitDez = hatSpalte(f, QXU_FelderDef, QStringLiteral("PFD_AnzDezStellen"));
        for (int k = 1; k <= 2; ++k)
            f.exec(QStringLiteral("INSERT INTO QXU_FelderDef (MandantID, PFD_KEY, PFD_PLD_ID, PFD_Bezeichnung%1) "
                                  "VALUES (101, :K, 5, 'Feld'%2)")
                       .arg(mitDez ? QStringLiteral(", PFD_AnzDezStellen") : QString(),
                            mitDez ? QStringLiteral(", 4") : QString()),
                   {{"K", k}});
    }
    if (hatTabelle(f, QXU_SyncTabelle)) {
        const QString ins = QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, "
                                           "Sortierung, Text1, Text2, Zahl1, Zahl2, Datum1, Memo2, FlagGeloescht) "
                                           "VALUES (:M, :P, :O, 3, :S, :T1, 'kind', 12, 2.5, "
                                           "'2024-02-29 13:05:09.007', 'memo', 0)");
        f.exec(ins, {{"M", 101}, {"P", 7}, {"O", 1}, {"S", "b"}, {"T1", "Zeile ä"}});
        f.exec(ins, {{"M", 101}, {"P", 7}, {"O", 2}, {"S", "a"}, {"T1", "Zeile 2"}});
        f.exec(ins, {{"M", 102}, {"P", 99996}, {"O", 9}, {"S", ""}, {"T1", "feld"}});
    }
    if (hatTabelle(f, QXU_Aenderungen))
        f.exec(QStringLiteral("INSERT INTO QXU_Aenderungen (MandantID, PAT_GUID, PLD_ID, OBJ_ID, Text1) VALUES "
                              "(101, '{0B1F9C2E-0000-4000-8000-000000000001}', 7, 1, 'geändert')"));
    if (hatTabelle(f, QXU_SyncTabelleEDIT))
        f.exec(QStringLiteral("INSERT INTO QXU_SyncTabelleEDIT (MandantID, PLD_ID, OBJ_ID, EDITGUID, EDITistNeu, "
                              "EDITstatus, Text1) VALUES (101, 7, 0, '{0B1F9C2E-0000-4000-8000-000000000002}', 1, 2, "
                              "'neu')"));
    if (hatTabelle(f, QXU_Dateien))
        f.exec(QStringLiteral("INSERT INTO QXU_Dateien (MandantID, DAT_GUID, DAT_PLD_ID, DAT_OBJ_ID, DAT_Typ, "
                              "DAT_FileName, DAT_Pfad) VALUES (101, '{0B1F9C2E-0000-4000-8000-000000000003}', 7, 1, "
                              "'jpg', 'bild.jpg', '/tmp/x')"));
    Q_UNUSED(version);
}

// What no upgrade may lose, and what it must bring, as comparable texts.
QString bleibendeDaten(StoreFixture &f)
{
    QString out;
    auto tabelle = [&](const QString &sql) {
        out += sql + u'\n';
        for (const auto &r : f.rows(sql)) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << str(v);
            out += QStringLiteral("  ") + cells.join(u'|') + u'\n';
        }
    };
    tabelle(QStringLiteral("SELECT * FROM MandantenLogIn ORDER BY FirmaPin"));
    tabelle(QStringLiteral("SELECT MandantID, KEYVALUE, INTVALUE FROM QXU_Grundlagen WHERE KEYVALUE LIKE 'Crypto%' "
                           "ORDER BY 1, 2"));
    tabelle(QStringLiteral("SELECT * FROM QXU_SyncTabelle ORDER BY MandantID, PLD_ID, OBJ_ID"));
    tabelle(QStringLiteral("SELECT * FROM QXU_Aenderungen ORDER BY PAT_GUID"));
    tabelle(QStringLiteral("SELECT * FROM QXU_SyncTabelleEDIT ORDER BY EDITGUID"));
    tabelle(QStringLiteral("SELECT * FROM QXU_Dateien ORDER BY ID"));
    tabelle(QStringLiteral("SELECT KEYVALUE, INTVALUE FROM INTERNAL WHERE KEYVALUE = 'DBVERSION'"));
    return out;
}

// A file at `version` with rows, kept as a template to copy.
QString baueVorlage(const QString &ordner, int version)
{
    QDir(ordner).removeRecursively();
    StoreFixture f(ordner);
    f.start(version);
    fuelleAlteDatei(f, version);
    f.stop();
    return f.dbPath();
}

void kopiereDatei(const QString &von, const QString &ordner)
{
    StoreFixture f(ordner); // only for the path
    QDir().mkpath(QFileInfo(f.dbPath()).path());
    QFile::remove(f.dbPath());
    QVERIFY(QFile::copy(von, f.dbPath()));
}

// Hook state (the hook is a plain function).
int g_anweisungen = 0;
int g_abbruchBei = -1;
bool g_toeten = false;
QString g_letzte;

void zaehleUndBrichAb(int, const QString &anweisung)
{
    ++g_anweisungen;
    if (g_anweisungen == g_abbruchBei) {
        g_letzte = anweisung;
        if (g_toeten)
            _exit(42); // no unwinding, no rollback, no close: as if the power went
        throw platform::sql::SqlError(QStringLiteral("injected failure"));
    }
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void alteVersion_data();
    void alteVersion();
    void abbruchVerliertNichts_data();
    void abbruchVerliertNichts();
    void kindProzess();

private:
    std::optional<QTemporaryDir> m_vorlagen;
};

void TestUpgrade::initTestCase()
{
    // Step 11 asks the server about old stored logins: nobody answers here.
    qputenv("SORVANTO_CLOUD", "http://127.0.0.1:9");
    // Made here, not with the object: a child process ends with _exit and
    // "-datatags" with exit, both past every destructor, and neither may
    // leave a folder behind.
    if (!qEnvironmentVariableIsSet("SCHEMA_KIND_ORDNER"))
        m_vorlagen.emplace();
}

void TestUpgrade::alteVersion_data()
{
    QTest::addColumn<int>("version");
    for (int v : {4, 10, 15, 17, 20, 21, 22, 27, 28, 29, 43, 49, 50, 55})
        QTest::addRow("v%d", v) << v;
}

void TestUpgrade::alteVersion()
{
    QFETCH(int, version);
    QString neuSchema;
    {
        StoreFixture neu;
        neu.start();
        neuSchema = neu.schemaDump(false);
    }
    StoreFixture f;
    f.start(version);
    QCOMPARE(f.tdm().InternalLeseINT(QStringLiteral("DBVERSION"), 0), version);
    fuelleAlteDatei(f, version);
    f.restart();

    // The layout is that of a new file, column for column.
    QCOMPARE(f.schemaDump(false), neuSchema);
    QCOMPARE(f.tdm().InternalLeseINT(QStringLiteral("DBVERSION"), 0), 56);

    // Stored logins keep every value; the company key is known from version 11.
    if (version >= 4) {
        const auto logins = f.rows(QStringLiteral("SELECT * FROM MandantenLogIn ORDER BY FirmaPin"));
        QCOMPARE(logins.size(), version >= 11 ? 2 : 1);
        for (int i = 1; i <= logins.size(); ++i)
            QCOMPARE(logins[i - 1],
                     (QVariantList{4770 + i, QStringLiteral("firma%1").arg(i), QStringLiteral("Us%1").arg(i),
                                   QStringLiteral("A1B2C3%1").arg(i), QStringLiteral("Firma Nr. %1").arg(i),
                                   QStringLiteral("Ümit %1").arg(i), version >= 11 ? 100 + i : 0}));
    }
    // Cipher numbers: moved out of the logins (up to 17) or kept (from 18).
    if (version >= 5) {
        for (int m : (version >= 11 ? QList<int>{101, 102} : QList<int>{0})) {
            const int i = m == 0 ? 1 : m - 100;
            for (int c = 1; c <= 3; ++c)
                QCOMPARE(f.tdm().GrundlagenLeseINT(m, QStringLiteral("Crypto%1").arg(c), -1), 10 * i + c);
        }
    }
    // Every company's next run starts from sync version 0.
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM QXU_Grundlagen WHERE KEYVALUE = 'SyncVersion' AND "
                                    "INTVALUE <> 0"))
                 .toInt(),
             0);
    if (version >= 5 && version < 22) {
        const int m = version >= 11 ? 101 : 0;
        QCOMPARE(f.tdm().GrundlagenLeseINT(m, QStringLiteral("SyncVersion"), -1), 0);
        QCOMPARE(f.tdm().GrundlagenLeseTXT(m, QStringLiteral("LastSyncDate"), QStringLiteral("-")), QString());
        QCOMPARE(f.tdm().GrundlagenLeseINT(m, QStringLiteral("LastSyncVersion"), -1), 0);
    }
    // Field definitions present when the decimal places came (step 21) get 2.
    QCOMPARE(f.rows(QStringLiteral("SELECT PFD_KEY, PFD_AnzDezStellen FROM QXU_FelderDef ORDER BY PFD_KEY")),
             (QList<QVariantList>{{1, version < 21 ? 2 : 4}, {2, version < 21 ? 2 : 4}}));
    // Data rows keep all values through the rebuild of version 50, each with sub-row 0.
    if (version >= 15) {
        QCOMPARE(f.rows(QStringLiteral("SELECT MandantID, PLD_ID, OBJ_ID, PAR_ID, Sortierung, Text1, Text2, Zahl1, "
                                       "Zahl2, Datum1, Memo2, FlagGeloescht, SUB_ID FROM QXU_SyncTabelle "
                                       "ORDER BY MandantID, PLD_ID, OBJ_ID")),
                 (QList<QVariantList>{
                     {101, 7, 1, 3, "b", "Zeile ä", "kind", 12.0, 2.5, "2024-02-29 13:05:09.007", "memo", 0, 0},
                     {101, 7, 2, 3, "a", "Zeile 2", "kind", 12.0, 2.5, "2024-02-29 13:05:09.007", "memo", 0, 0},
                     {102, 99996, 9, 3, "", "feld", "kind", 12.0, 2.5, "2024-02-29 13:05:09.007", "memo", 0, 0}}));
        QCOMPARE(f.rows(QStringLiteral("SELECT MandantID, PAR_ID, PAR_FeldBez FROM QXU_ParentView")),
                 (QList<QVariantList>{{102, 9, "feld"}}));
    } else {
        QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM QXU_SyncTabelle")).toInt(), 0);
    }
    // Pending edits and changes are kept, at 28 too; they gain their new columns' defaults.
    if (version >= 24)
        QCOMPARE(f.rows(QStringLiteral("SELECT MandantID, PAT_GUID, Text1, LPE_ID, EditStatus, TYPSQL, SUB_ID "
                                       "FROM QXU_Aenderungen")),
                 (QList<QVariantList>{{101, "{0B1F9C2E-0000-4000-8000-000000000001}", "geändert", 0, 0, 0, 0}}));
    if (version >= 26)
        QCOMPARE(f.rows(QStringLiteral("SELECT EDITGUID, EDITistNeu, EDITstatus, Text1, LPE_ID, TYPSQL, SUB_ID "
                                       "FROM QXU_SyncTabelleEDIT")),
                 (QList<QVariantList>{{"{0B1F9C2E-0000-4000-8000-000000000002}", 1, 2, "neu", 0, 0, 0}}));
    if (version >= 44)
        QCOMPARE(f.rows(QStringLiteral("SELECT ID, DAT_FileName, DAT_FileNameInCloud FROM QXU_Dateien")),
                 (QList<QVariantList>{{1, "bild.jpg", ""}}));
    // No transient table is left.
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '%TEMP' OR name LIKE '%01'"))
                 .toInt(),
             0);
}

// Cuts the upgrade off at every statement in turn, by a failing statement
// or by ending the process there, and starts again: the file always ends
// with the layout of a new file and every login, cipher number and data row
// of the old one.
//
// The cut points are dealt out in turn over a few rows (row k takes points
// k, k + kTeile, ...), so that ctest runs the rows side by side; together
// they still cut at every statement.
constexpr int kTeile = 4;

void TestUpgrade::abbruchVerliertNichts_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("toeten");
    QTest::addColumn<int>("teil");
    for (int v : {17, 28}) {
        for (int t = 1; t <= kTeile; ++t)
            QTest::addRow("v%d-fehler-%d", v, t) << v << false << t;
        for (int t = 1; t <= kTeile; ++t)
            QTest::addRow("v%d-prozessende-%d", v, t) << v << true << t;
    }
}

void TestUpgrade::abbruchVerliertNichts()
{
    QFETCH(int, version);
    QFETCH(bool, toeten);
    QFETCH(int, teil);
    const QString vorlage = baueVorlage(m_vorlagen->filePath(QStringLiteral("v%1").arg(version)), version);

    // The upgrade undisturbed: what every cut-off one must end with.
    QString sollSchema, sollDaten;
    int anzahl = 0;
    {
        QTemporaryDir d;
        kopiereDatei(vorlage, d.path());
        StoreFixture f(d.path());
        g_anweisungen = 0;
        g_abbruchBei = -1;
        f.start(version); // the file is at that version already: nothing changes
        f.tdm().FSchemaVorAnweisung = zaehleUndBrichAb;
        f.tdm().SQLiteDB_Erstellen(DBVersionSoll);
        anzahl = g_anweisungen;
        sollSchema = f.schemaDump(false);
        sollDaten = bleibendeDaten(f);
    }
    QVERIFY(anzahl > 20);
    qInfo("%d statements from version %d", anzahl, version);
    QVERIFY(sollDaten.contains(QStringLiteral("Ümit 2")));

    int abgebrochen = 0;
    for (int n = teil; n <= anzahl; n += kTeile) {
        QTemporaryDir d;
        kopiereDatei(vorlage, d.path());
        QString bei;
        if (toeten) {
            QProcess kind;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("SCHEMA_KIND_ORDNER"), d.path());
            env.insert(QStringLiteral("SCHEMA_KIND_VERSION"), QString::number(version));
            env.insert(QStringLiteral("SCHEMA_KIND_ABBRUCH"), QString::number(n));
            kind.setProcessEnvironment(env);
            kind.start(QCoreApplication::applicationFilePath(), {QStringLiteral("kindProzess")});
            QVERIFY(kind.waitForFinished(60000));
            QCOMPARE(kind.exitCode(), 42);
            bei = QString::number(n);
        } else {
            StoreFixture f(d.path());
            f.start(version);
            g_anweisungen = 0;
            g_abbruchBei = n;
            g_toeten = false;
            g_letzte.clear();
            f.tdm().FSchemaVorAnweisung = zaehleUndBrichAb;
            try {
                f.tdm().SQLiteDB_Erstellen(DBVersionSoll);
            } catch (const std::exception &) {
                ++abgebrochen;
            }
            bei = g_letzte;
            g_abbruchBei = -1;
        }
        StoreFixture f(d.path());
        try {
            f.start();
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QStringLiteral("start after a cut at %1 (%2) failed: %3").arg(n).arg(bei, e.what())));
        }
        QVERIFY2(f.schemaDump(false) == sollSchema, qPrintable(QStringLiteral("cut at %1: %2").arg(n).arg(bei)));
        const QString daten = bleibendeDaten(f);
        QVERIFY2(daten == sollDaten, qPrintable(QStringLiteral("cut at %1: %2\n%3").arg(n).arg(bei, daten)));
    }
    if (!toeten)
        QVERIFY(abgebrochen > 0); // some failures ended the start, to be finished by the next
}

// Runs in a child process started by abbruchVerliertNichts: upgrades the
// file in the given folder and ends the process at the given statement.
void TestUpgrade::kindProzess()
{
    const QString ordner = qEnvironmentVariable("SCHEMA_KIND_ORDNER");
    if (ordner.isEmpty())
        QSKIP("only as a child process");
    StoreFixture f(ordner);
    f.start(qEnvironmentVariableIntValue("SCHEMA_KIND_VERSION"));
    g_anweisungen = 0;
    g_abbruchBei = qEnvironmentVariableIntValue("SCHEMA_KIND_ABBRUCH");
    g_toeten = true;
    f.tdm().FSchemaVorAnweisung = zaehleUndBrichAb;
    f.tdm().SQLiteDB_Erstellen(DBVersionSoll);
    _exit(0); // the cut was not reached
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
