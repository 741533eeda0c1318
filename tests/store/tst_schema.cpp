// The layout of a database file created from nothing, checked column by
// column against the expected layout written out below, and the second start
// on the same file.

#include "support/StoreFixture.h"

#include "platform/sql.h"

#include <QtTest>

namespace {

// One column as PRAGMA table_info shows it: name|type|notnull|default|pk
// (SQLite spells some declared types in capitals there; types are compared
// in lower case, as SQLite compares them).
using Layout = QMap<QString, QStringList>;

// Builds n value columns named prefix1 to prefixN in the layout format, all nullable, with no
// default and outside the key; werte("Zahl", "float", 2) gives "Zahl1|float|0|NULL|0" and
// "Zahl2|float|0|NULL|0".
QStringList werte(const QString &prefix, const QString &type, int n)
{
    QStringList r;
    for (int i = 1; i <= n; ++i)
        r << QStringLiteral("%1%2|%3|0|NULL|0").arg(prefix).arg(i).arg(type);
    return r;
}

// The 35 value columns shared by QXU_SyncTabelle, QXU_SyncTabelleEDIT and QXU_Aenderungen:
// Text1-20, Zahl1-10, Datum1-3, then Memo1 and Memo2. Order matters, because table_info lists
// columns in declaration order and the comparison is list against list.
QStringList wertSpalten()
{
    return werte(QStringLiteral("Text"), QStringLiteral("text"), 20)
           + werte(QStringLiteral("Zahl"), QStringLiteral("float"), 10)
           + werte(QStringLiteral("Datum"), QStringLiteral("datetime"), 3)
           + QStringList{QStringLiteral("Memo1|text|0|NULL|0"), QStringLiteral("Memo2|text|0|NULL|0")};
}

// Expected columns per table, keyed by table name. QMap keeps its keys sorted, so keys() comes out
// in the same order as namen's ORDER BY name for these ASCII names. The last field is the column's
// position in the primary key, or 0 for none. "''" is how table_info shows an empty-string
// default, and "NULL" stands for no default.
Layout erwarteteTabellen()
{
    Layout l;
    // KEYVALUE alone is the key, so each key name occurs once.
    l[QStringLiteral("INTERNAL")] = {"KEYVALUE|varchar(50)|1|NULL|1", "INTVALUE|integer|0|0|0",
                                     "TXTVALUE|varchar(255)|0|''|0"};
    // Key is MandantID then KEYVALUE, so the same key name may repeat across clients; KEYVALUE has
    // no default, which schluesselUndPflichtspalten relies on.
    l[QStringLiteral("QXU_Grundlagen")] = {"MandantID|integer|1|0|1", "KEYVALUE|nvarchar(100)|1|NULL|2",
                                           "INTVALUE|integer|0|0|0", "TXTVALUE|nvarchar(1000)|0|''|0"};
    // Key is FirmaPin then UserKurz; MandantID is required but not part of the key.
    l[QStringLiteral("MandantenLogIn")] = {"FirmaPin|integer|1|0|1",        "FirmaPW|nvarchar(50)|0|''|0",
                                           "UserKurz|nvarchar(50)|1|''|2",  "UserPW|nvarchar(50)|0|''|0",
                                           "FirmaName|nvarchar(50)|0|''|0", "UserName|nvarchar(50)|0|''|0",
                                           "MandantID|integer|1|0|0"};
    // MandantID and PLD_ID form the key although neither is declared NOT NULL (notnull 0).
    l[QStringLiteral("QXU_ListenDef")] = {"MandantID|integer|0|0|1",
                                          "PLD_ID|integer|0|0|2",
                                          "PLD_Parent|integer|0|0|0",
                                          "PLD_Bezeichnung|nvarchar(100)|0|''|0",
                                          "PLD_Searchtext|text|1|''|0",
                                          "PLD_OrderAscDesc|int|1|0|0",
                                          "PLD_KeldObjektTyp|int|1|0|0",
                                          "PLD_KeldIDSpalte|nvarchar(25)|1|''|0",
                                          "PLD_SQLInsert|text|0|''|0",
                                          "PLD_SQLUpdate|text|0|''|0",
                                          "PLD_SQLDelete|text|0|''|0",
                                          "PLD_ZusatzFeld|nvarchar(20)|0|NULL|0",
                                          "PLD_FarbeFeld|nvarchar(20)|0|NULL|0",
                                          "PLD_BelegTyp|nvarchar(20)|1|''|0",
                                          "PLD_Unterschrift|integer|1|0|0",
                                          "PLD_Dokumente|integer|1|0|0",
                                          "PLD_SQLSign|text|0|''|0",
                                          "PLD_ErlaubeEditNachSign|integer|1|0|0",
                                          "PLD_OrderBy|integer|1|0|0",
                                          "PLD_DokumentePfad|nvarchar(20)|0|NULL|0",
                                          "PLD_DokNurAnzeige|int|1|0|0"};
    l[QStringLiteral("QXU_FelderDef")] = {"MandantID|integer|1|0|1",
                                          "PFD_KEY|integer|1|0|2",
                                          "PFD_PLD_ID|integer|1|0|0",
                                          "PFD_Bezeichnung|nvarchar(100)|0|''|0",
                                          "PFD_FeldName|nvarchar(100)|0|''|0",
                                          "PFD_Reihenfolge|int|1|0|0",
                                          "PFD_FeldTyp|int|1|0|0",
                                          "PFD_Textfarbe|nvarchar(5)|0|'S'|0",
                                          "PFD_AnzDezStellen|int|1|0|0",
                                          "PFD_DropDownKey|integer|1|0|0",
                                          "PFD_DDerlaubeEdit|integer|1|0|0",
                                          "PFD_NurFuerEdit|int|1|0|0"};
    l[QStringLiteral("QXU_FilterDef")] = {"MandantID|integer|1|0|1",      "PFI_ID|integer|1|0|2",
                                          "PFI_PLD_ID|integer|1|0|0",     "PFI_Name|nvarchar(100)|0|''|0",
                                          "PFI_SQL|nvarchar(500)|0|''|0", "PFI_Standard|bit|1|0|0"};
    l[QStringLiteral("QXU_User")] = {"MandantID|integer|1|0|1",           "USR_UserID|integer|1|0|2",
                                     "USR_UserName|nvarchar(100)|1|''|0", "USR_Kurz|nvarchar(100)|1|''|0",
                                     "USR_UserPW|nvarchar(254)|1|''|0",   "USR_BER_ID|integer|1|0|0",
                                     "USR_UserBO|integer|1|0|0"};
    l[QStringLiteral("QXU_UserGruppen")] = {"MandantID|integer|1|0|1",
                                            "BER_ID|integer|1|0|2",
                                            "BER_Bezeichnung|nvarchar(50)|1|''|0",
                                            "BER_AlleListen|integer|1|0|0",
                                            "BER_ImmerAnmelden|integer|1|0|0",
                                            "BER_DataNEU|integer|1|0|0",
                                            "BER_DataEDIT|integer|1|0|0",
                                            "BER_DataDelete|integer|1|0|0",
                                            "BER_ScanAktivListe|integer|1|0|0",
                                            "BER_ScanAktivAuswahl|integer|1|0|0"};
    l[QStringLiteral("QXU_UserListen")] = {"MandantID|integer|1|0|1", "BLI_ID|integer|1|0|2",
                                           "BLI_BER_ID|integer|1|0|0", "BLI_PLD_ID|integer|1|0|0"};
    l[QStringLiteral("QXU_UserFilter")] = {"MandantID|integer|1|0|1", "UFI_ID|integer|1|0|2",
                                           "UFI_BER_ID|integer|1|0|0", "UFI_PLD_ID|integer|1|0|0",
                                           "UFI_PFI_ID|integer|1|0|0"};
    l[QStringLiteral("QXU_ParentDef")] = {
        "MandantID|integer|1|0|1",           "PAR_ID|integer|1|0|2",
        "PAR_PLD_ID|integer|0|0|0",          "PAR_PLD_ID_PAR|integer|0|0|0",
        "PAR_FeldBez|nvarchar(20)|0|NULL|0", "PAR_FeldBezChild|nvarchar(20)|0|NULL|0"};
    // The key spans four columns, with SUB_ID declared last but fourth in the key: (MandantID 1,
    // PLD_ID 2, OBJ_ID 3, SUB_ID 4). One record can therefore hold several sub-rows.
    l[QStringLiteral("QXU_SyncTabelle")] = QStringList{"MandantID|integer|1|0|1", "PLD_ID|integer|1|0|2",
                                                       "OBJ_ID|integer|1|0|3",    "PAR_ID|integer|1|0|0",
                                                       "Sortierung|text|0|''|0",  "Header|text|0|NULL|0"}
                                           + wertSpalten() + QStringList{"FlagGeloescht|bit|0|0|0", "SUB_ID|int|1|0|4"};
    // Same value columns as QXU_SyncTabelle, but only EDITGUID is the key. MandantID, PLD_ID and
    // OBJ_ID carry no key position here, so several edits of one record can coexist.
    l[QStringLiteral("QXU_SyncTabelleEDIT")] =
        QStringList{"MandantID|integer|1|0|0", "PLD_ID|integer|1|0|0",   "OBJ_ID|integer|1|0|0",
                    "PAR_ID|integer|1|0|0",    "Sortierung|text|0|''|0", "Header|text|0|''|0"}
        + wertSpalten()
        + QStringList{"FlagGeloescht|bit|0|0|0",     "EDITGUID|guid|1|NULL|1", "EDITistNeu|integer|0|NULL|0",
                      "EDITstatus|integer|0|NULL|0", "LPE_ID|integer|1|0|0",   "MUTTimeStamp|datetime|0|NULL|0",
                      "TYPSQL|integer|1|0|0",        "SUB_ID|int|1|0|0"};
    // Key is MandantID then PAT_GUID; PAT_GUID is nullable.
    l[QStringLiteral("QXU_Aenderungen")] =
        QStringList{"MandantID|integer|1|0|1", "PAT_GUID|guid|0|NULL|2", "PLD_ID|integer|1|0|0", "OBJ_ID|integer|1|0|0",
                    "PAR_ID|integer|1|0|0"}
        + wertSpalten()
        + QStringList{"LPE_ID|integer|1|0|0", "EditStatus|integer|1|0|0", "MUTTimeStamp|datetime|0|NULL|0",
                      "TYPSQL|integer|1|0|0", "SUB_ID|int|1|0|0"};
    // ID is the sole integer key, so SQLite uses it as the rowid and numbers it itself when an
    // insert leaves it out. schluesselUndPflichtspalten expects 1 for the first row.
    l[QStringLiteral("QXU_Dateien")] = {"ID|integer|0|NULL|1",
                                        "MandantID|integer|1|0|0",
                                        "DAT_GUID|guid|0|NULL|0",
                                        "DAT_PLD_ID|integer|1|0|0",
                                        "DAT_OBJ_ID|integer|1|0|0",
                                        "DAT_IstUnterschrift|integer|1|0|0",
                                        "DAT_Typ|nvarchar(20)|1|''|0",
                                        "DAT_FileName|nvarchar(250)|1|''|0",
                                        "DAT_Pfad|nvarchar(2500)|1|''|0",
                                        "DAT_FTPuploaded|integer|1|0|0",
                                        "DAT_TimeStamp|datetime|0|NULL|0",
                                        "DAT_LPE_ID|integer|1|0|0",
                                        "DAT_FileNameInCloud|varchar(250)|1|''|0"};
    l[QStringLiteral("QXU_ListenDetails")] = {"MandantID|integer|0|0|1", "PLD_ID|integer|0|0|2",
                                              "PLD_Searchtext|text|1|''|0", "PLD_OrderAscDesc|int|1|0|0"};
    return l;
}

// Renders each table_info row (cid, name, type, notnull, dflt_value, pk) in the layout format,
// dropping cid. The type is lowered so that capitalised declared types still match. A missing
// default becomes "NULL", the same text SQLite reports for an explicit DEFAULT NULL. The table
// name is double-quoted as an identifier.
QStringList tableInfo(StoreFixture &f, const QString &table)
{
    QStringList r;
    for (const auto &c : f.rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        r << QStringLiteral("%1|%2|%3|%4|%5")
                 .arg(c[1].toString(), c[2].toString().toLower(), c[3].toString(),
                      c[4].isNull() ? QStringLiteral("NULL") : c[4].toString(), c[5].toString());
    return r;
}

// Lists schema object names of one type (table, index, trigger, view), sorted. SQLite's own
// sqlite_* objects, such as the automatic indexes behind keys, are left out. ESCAPE '!' is needed
// because "_" is itself a LIKE wildcard.
QStringList namen(StoreFixture &f, const QString &type)
{
    QStringList r;
    for (const auto &row : f.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = :T AND name NOT LIKE "
                                                 "'sqlite!_%' ESCAPE '!' ORDER BY name"),
                                  {{QStringLiteral("T"), type}}))
        r << row[0].toString();
    return r;
}

} // namespace

// Each slot builds its own StoreFixture and calls start before querying, so no slot depends on
// what another one wrote.
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void neueDateiHatDasLayout();
    void neueDateiHatNurVersionUndLastMandant();
    void parentViewZeigtNur99996();
    void schluesselUndPflichtspalten();
    void zweiterStartAendertNichts();
    void bisVersionBautAeltereDatei();
};

// Checks a fresh file end to end. The file must exist and use UTF-16le text encoding. Then come
// the exact set of tables, each table's columns, the single own index, the absence of triggers and
// the one view's column names.
void TestSchema::neueDateiHatDasLayout()
{
    StoreFixture f;
    f.start();
    QVERIFY(QFile::exists(f.dbPath()));
    QCOMPARE(f.value(QStringLiteral("PRAGMA encoding")).toString(), QStringLiteral("UTF-16le"));

    const Layout erwartet = erwarteteTabellen();
    // Compares the ordered name lists first, so an extra or missing table fails here rather than
    // as an empty column list below.
    QCOMPARE(namen(f, QStringLiteral("table")), QStringList(erwartet.keys()));
    for (auto it = erwartet.begin(); it != erwartet.end(); ++it) {
        const QStringList ist = tableInfo(f, it.key());
        // On mismatch, prints the actual columns one per line so they can be set beside the
        // expected list.
        QVERIFY2(ist == it.value(), qPrintable(it.key() + QStringLiteral(":\n  ") + ist.join(QStringLiteral("\n  "))));
    }

    // One index of our own, on the sort text; the keys bring SQLite's own.
    QCOMPARE(namen(f, QStringLiteral("index")), QStringList{QStringLiteral("QXU_SyncTabelle_idx_Sortierung")});
    // index_info rows are (seqno, cid, name), so [2] is the indexed column's name and a single row
    // means a one-column index.
    const auto idx = f.rows(QStringLiteral("PRAGMA index_info(QXU_SyncTabelle_idx_Sortierung)"));
    QCOMPARE(idx.size(), 1);
    QCOMPARE(idx[0][2].toString(), QStringLiteral("Sortierung"));
    // 0 means the index is not unique; many rows may share a sort text.
    QCOMPARE(f.value(QStringLiteral("SELECT \"unique\" FROM pragma_index_list('QXU_SyncTabelle') WHERE name = "
                                    "'QXU_SyncTabelle_idx_Sortierung'"))
                 .toInt(),
             0);
    QCOMPARE(namen(f, QStringLiteral("trigger")), QStringList());

    QCOMPARE(namen(f, QStringLiteral("view")), QStringList{QStringLiteral("QXU_ParentView")});
    QStringList viewSpalten;
    // Only names are checked for the view, since the types of its columns come from the
    // expressions over QXU_SyncTabelle.
    for (const auto &c : f.rows(QStringLiteral("PRAGMA table_info(QXU_ParentView)")))
        viewSpalten << c[1].toString();
    QCOMPARE(viewSpalten, (QStringList{"MandantID", "PAR_ID", "PAR_FeldBez", "PAR_FeldBezChild", "PAR_Beschriftung",
                                       "PAR_PLD_ID", "PAR_PLD_ID_PAR", "PAR_AllowEdit"}));
}

// A fresh file holds exactly two INTERNAL rows, DBVERSION = 56 and LastMandantID = 0. Every other
// table must be empty.
void TestSchema::neueDateiHatNurVersionUndLastMandant()
{
    StoreFixture f;
    f.start();
    QCOMPARE(f.tdm().InternalLeseINT(QStringLiteral("DBVERSION"), 0), 56);
    QCOMPARE(f.rows(QStringLiteral("SELECT KEYVALUE, INTVALUE FROM INTERNAL ORDER BY KEYVALUE")),
             (QList<QVariantList>{{QStringLiteral("DBVERSION"), 56}, {QStringLiteral("LastMandantID"), 0}}));
    // Walks the actual table list, so a newly added table is also checked for being empty.
    for (const QString &t : namen(f, QStringLiteral("table"))) {
        if (t != QLatin1String("INTERNAL"))
            QVERIFY2(f.value(QStringLiteral("SELECT count(*) FROM ") + t).toInt() == 0, qPrintable(t));
    }
}

// Inserts four rows through one statement, of which only the two with PLD_ID 99996 must appear in
// the view. The first row maps as OBJ_ID 5 to PAR_ID, Text1-3 ('feld', 'kind', 'Beschr') to the
// three label columns, and Zahl1-3 (12, 7, 1) to PAR_PLD_ID, PAR_PLD_ID_PAR and PAR_AllowEdit.
void TestSchema::parentViewZeigtNur99996()
{
    StoreFixture f;
    f.start();
    const QString ins = QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, Text1, Text2, Text3, "
                                       "Zahl1, Zahl2, Zahl3) VALUES (:M, :P, :O, 'feld', 'kind', 'Beschr', 12, 7, 1)");
    // PAR_ID and SUB_ID are left to their default 0; OBJ_ID differs per row, so no two inserts
    // collide on the key.
    f.exec(ins, {{"M", 1}, {"P", 99996}, {"O", 5}});
    f.exec(ins, {{"M", 2}, {"P", 99996}, {"O", 6}});
    f.exec(ins, {{"M", 1}, {"P", 99995}, {"O", 7}});
    f.exec(ins, {{"M", 1}, {"P", 12}, {"O", 8}});
    const auto r = f.rows(QStringLiteral("SELECT * FROM QXU_ParentView ORDER BY MandantID"));
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0], (QVariantList{1, 5, "feld", "kind", "Beschr", 12.0, 7.0, 1.0}));
    QCOMPARE(r[1][0].toInt(), 2);
    QCOMPARE(r[1][1].toInt(), 6);
    // The float columns hand back doubles, so 12 arrives as 12.0 and not as an integer.
    QCOMPARE(r[0][5].typeId(), QMetaType::Double); // the numbers come from float columns
}

// Exercises the four-column key of QXU_SyncTabelle, a required column without default, and column
// defaults.
void TestSchema::schluesselUndPflichtspalten()
{
    StoreFixture f;
    f.start();
    const QString ins = QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, SUB_ID) "
                                       "VALUES (1, 10, 100, :S)");
    f.exec(ins, {{"S", 0}});
    f.exec(ins, {{"S", 1}}); // same record, another sub-row
    // Third insert repeats (1, 10, 100, 1), a duplicate key, so exec must throw SqlError.
    QVERIFY_THROWS_EXCEPTION(platform::sql::SqlError, f.exec(ins, {{"S", 1}}));
    // KEYVALUE is NOT NULL with no default, so leaving it out must fail.
    QVERIFY_THROWS_EXCEPTION(platform::sql::SqlError,
                             f.exec(QStringLiteral("INSERT INTO QXU_Grundlagen (MandantID, INTVALUE) VALUES (1, 2)")));
    // Defaults fill what an insert leaves out.
    f.exec(QStringLiteral("INSERT INTO QXU_Dateien (MandantID) VALUES (3)"));
    // ID 1 comes from the rowid numbering, and '' and 0 are the declared defaults. The other NOT
    // NULL columns also have defaults, which is why a MandantID-only insert succeeds.
    QCOMPARE(f.rows(QStringLiteral("SELECT ID, DAT_Typ, DAT_FTPuploaded, DAT_FileNameInCloud FROM QXU_Dateien")),
             (QList<QVariantList>{{1, "", 0, ""}}));
}

// Adds rows to two tables, snapshots schema and data, and restarts on the same file; both dumps
// must match exactly, so a second start neither rebuilds nor rewrites anything.
void TestSchema::zweiterStartAendertNichts()
{
    StoreFixture f;
    f.start();
    // A per-client SyncVersion row, which a second start must leave at 9.
    f.exec(QStringLiteral("INSERT INTO QXU_Grundlagen (MandantID, KEYVALUE, INTVALUE) VALUES (4, 'SyncVersion', 9)"));
    f.exec(QStringLiteral("INSERT INTO MandantenLogIn (FirmaPin, UserKurz, MandantID) VALUES (1234, 'ab', 4)"));
    const QString schema = f.schemaDump();
    const QString daten = f.dataDump();
    f.restart();
    QCOMPARE(f.schemaDump(), schema);
    QCOMPARE(f.dataDump(), daten); // the sync version is not reset either
}

// start(17) builds the file only up to version 17, where MandantenLogIn still has 13 columns and
// QXU_Grundlagen does not exist yet. The following restart must bring it to version 56 with the
// 7-column MandantenLogIn.
void TestSchema::bisVersionBautAeltereDatei()
{
    StoreFixture f;
    f.start(17);
    QCOMPARE(f.tdm().InternalLeseINT(QStringLiteral("DBVERSION"), 0), 17);
    QCOMPARE(f.rows(QStringLiteral("PRAGMA table_info(MandantenLogIn)")).size(), 13);
    QVERIFY(f.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'QXU_Grundlagen'")).toInt() == 0);
    f.restart();
    QCOMPARE(f.tdm().InternalLeseINT(QStringLiteral("DBVERSION"), 0), 56);
    QCOMPARE(f.rows(QStringLiteral("PRAGMA table_info(MandantenLogIn)")).size(), 7);
}

// Runs all slots under a QCoreApplication. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
