// The cloud stand-in through the client layer: the client's server SQL as
// the sync run and the login send it, the change protocol, the file register,
// the demo company and the failure switches.

#include "support/CloudFixture.h"

#include "platform/config.h"
#include "platform/http.h"
#include "platform/remotedb.h"
#include "tables/Spalten.h"
#include "tables/classMeineVerschluesselung.h"

#include <QUuid>
#include <QtTest>

#include <thread>

using platform::remotedb::Database;
using platform::remotedb::Query;
using platform::remotedb::RemoteError;

namespace {

// The demo company's id; every test that seeds the demo reads and writes under it, and changes
// sent with sendChange always carry it as MandantID.
constexpr int M = cloud::CloudStore::kDemoMandantID;

// Sends one statement through a fresh Query: every entry of params is bound by its key, then the
// statement runs as a row statement (open) or as an exec statement (execSql). Errors of either
// call leave as exceptions, which is what the failure tests catch with QVERIFY_THROWS_EXCEPTION.
std::unique_ptr<Query> run(Database &db, const QString &sql, const QVariantMap &params, bool rows)
{
    // Heap-held so the caller can keep reading the rows after run returns; exec callers simply
    // drop it.
    auto q = std::make_unique<Query>(&db);
    q->setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q->setParam(it.key(), it.value());
    if (rows)
        q->open();
    else
        q->execSql();
    return q;
}

// Row statement; the returned query is positioned on its first row, or eof when nothing matched.
std::unique_ptr<Query> open(Database &db, const QString &sql, const QVariantMap &params = {})
{
    return run(db, sql, params, true);
}

// Exec statement; the query is discarded, so rowsAffected is not available through this helper.
void exec(Database &db, const QString &sql, const QVariantMap &params = {})
{
    run(db, sql, params, false);
}

// The change insert of the edit upload, column for column.
QString changeInsertSql()
{
    // Builds the insert column list and the VALUES list side by side, so both must stay aligned
    // entry for entry. The first six keys and every value column bind a parameter of the same
    // name, e.g. column Text1 gets :Text1.
    QStringList cols{QStringLiteral("MandantID"), QStringLiteral("GUIDDevice"), QStringLiteral("GUIDEintrag"),
                     QStringLiteral("PLD_ID"),    QStringLiteral("OBJ_ID"),     QStringLiteral("PAR_ID")};
    // Every value column named by tables::wertSpaltenNamen is inserted; sendChange therefore has
    // to bind each of them, even when it is NULL.
    cols << tables::wertSpaltenNamen();
    QStringList params;
    for (const QString &c : cols)
        params << u':' + c;
    // The tail breaks the name-for-name rule: EditStatus is the literal 3 and UserLPE_ID is bound
    // from :LPE_ID, which is the key sendChange uses. Adding a column here without adding its
    // value at the same position shifts every later value.
    cols << QStringLiteral("EditStatus") << QStringLiteral("UserLPE_ID") << QStringLiteral("TYPSQL")
         << QStringLiteral("MUTTimeStamp") << QStringLiteral("SUB_ID");
    params << QStringLiteral("3") << QStringLiteral(":LPE_ID") << QStringLiteral(":TYPSQL")
           << QStringLiteral(":MUTTimeStamp") << QStringLiteral(":SUB_ID");
    return QStringLiteral("INSERT into QXU_Aenderungen ( ") + cols.join(QStringLiteral(", "))
           + QStringLiteral(" )VALUES( ") + params.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// Fixed device id shared by all sent changes; the acknowledgement round in changeProtocol selects
// the finished changes by it.
const QString kDevice = QStringLiteral("{6F1C2D3E-4A5B-4C6D-8E9F-A0B1C2D3E4F5}");

QString newGuid()
{
    // Same braced upper-case form as kDevice, so the GUIDEintrag lookups compare texts of one
    // shape.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// Sends one change the way the edit upload does; texts are given plain and
// scrambled here with the demo company's numbers.
void sendChange(Database &db, const QString &guid, int typ, int pld, int obj, const QVariantMap &plainValues,
                int parID = 0)
{
    // Scrambler built with the demo company's three numbers; changeProtocol reads Text1 raw from
    // the store and expects exactly this scrambled text.
    const TVerschluesseln c(8061, 7190, 6029, false);
    // Fixed part of every change: the demo company, the user id 101, no parent unless given, and
    // the current time as the change time.
    QVariantMap p{{QStringLiteral("MandantID"), M},
                  {QStringLiteral("GUIDDevice"), kDevice},
                  {QStringLiteral("GUIDEintrag"), guid},
                  {QStringLiteral("PLD_ID"), pld},
                  {QStringLiteral("OBJ_ID"), obj},
                  {QStringLiteral("PAR_ID"), parID},
                  {QStringLiteral("LPE_ID"), 101},
                  {QStringLiteral("TYPSQL"), typ},
                  {QStringLiteral("MUTTimeStamp"), QDateTime::currentDateTime()},
                  {QStringLiteral("SUB_ID"), 0}};
    // Each value column starts as a null QVariant, so a column the caller leaves out travels as
    // NULL. A type-2 change takes every value column, which is why Text6 comes back null after
    // changing only Text1.
    for (const QString &c : tables::wertSpaltenNamen())
        p.insert(c, QVariant());
    for (auto it = plainValues.begin(); it != plainValues.end(); ++it) {
        // Only Text* and Memo* columns are scrambled; numbers and dates go plain. An invalid value
        // is passed on unchanged rather than scrambled into a text.
        const bool text = it.key().startsWith(QLatin1String("Text")) || it.key().startsWith(QLatin1String("Memo"));
        p.insert(it.key(),
                 text && it.value().isValid() ? QVariant(c.Verschluesseln(it.value().toString())) : it.value());
    }
    exec(db, changeInsertSql(), p);
}

// EditStatus of the change with that GUID, or -1 when the server holds no such change. A value of
// 4 is what the tests expect once a change has been applied.
int changeStatus(cloud::CloudStore &store, const QString &guid)
{
    const auto rows = store.select(QStringLiteral("select EditStatus from QXU_Aenderungen where GUIDEintrag = :g"),
                                   {{QStringLiteral("g"), guid}});
    return rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("EditStatus")).toInt();
}

// Kept character for character as the client sends it, leading blank and double spaces included.
// The held-read switch matches on part of this text.
const QString kPage = QStringLiteral(" select *  from  dbo.SF_TARN_GibDatenSynctabelle(:Top, :MandantID, :MutZahl)");
// The variant that leaves out rows flagged as deleted; its text does not contain
// "SF_TARN_GibDatenSynctabelle(", because "Ohne" follows the name.
const QString kPageOhne =
    QStringLiteral(" select *  from  dbo.SF_TARN_GibDatenSynctabelleOhneGeloeschte(:Top, :MandantID, :MutZahl)");

// One data-page row as the download reads it: list and object ids, the deleted flag, MUTZahl and
// the still scrambled Text1.
struct PageRow {
    int pld, obj;
    bool flag;
    qint64 mut;
    QString text1;
};

// Every row of the company above a watermark, fetched page by page.
QList<PageRow> fetchAll(Database &db, const QString &function, int mandantID, qint64 from, int top, int *pages)
{
    // Pages forward like the download does: each request asks for up to top rows above the
    // watermark `from`, which then moves to the MUTZahl of the last row read. The loop ends at the
    // first empty page, and only pages with rows are counted. Example: 26 rows with top 10 give
    // pages of 10, 10 and 6, then an empty one, so *pages is 3. It relies on rows arriving in
    // rising MUTZahl.
    QList<PageRow> all;
    *pages = 0;
    for (;;) {
        auto q = open(db, function,
                      {{QStringLiteral("Top"), top},
                       {QStringLiteral("MandantID"), mandantID},
                       {QStringLiteral("MutZahl"), from}});
        if (q->eof())
            return all;
        ++*pages;
        for (; !q->eof(); q->next()) {
            // Fixed positions as the download reads them: 1 PLD_ID, 2 OBJ_ID, 6 Text1 and 41
            // FlagGeloescht (checked in dataPagesInMutZahlOrder). MUTZahl is read by name.
            all << PageRow{q->fields(1).asInteger(), q->fields(2).asInteger(), q->fields(41).asBoolean(),
                           q->fieldByName(QStringLiteral("MUTZahl")).asLargeInt(), q->fields(6).asString()};
            from = all.last().mut;
        }
    }
}

} // namespace

// Each slot starts its own CloudFixture or store, so no state passes from one test to the next.
class TestCloudServer : public QObject {
    Q_OBJECT

private slots:
    void loginStatements();
    void definitionVersions();
    void dataPagesInMutZahlOrder();
    void changeProtocol();
    void changeThatCannotApply();
    void fileRowGetsRegisterRow();
    void demoCompany();
    void switchesFailAndRecover();
    void responseLostAfterCommit_data();
    void responseLostAfterCommit();
    void fixedPortAndRestart();
    void parallelClients();
    void readsBesideAHeldRead();
};

// The statements of the login, in the order the client sends them: the company by PIN and
// password, its name and status, the user, and the server version.
void TestCloudServer::loginStatements()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud.store().seedDemo({});
    Database db;
    CloudFixture::connectClient(db, cloud.remoteDbUrlB());

    const QString sqlMandant = QStringLiteral(
        "SELECT   Mandant_ID, Mandant_ServerVersion  FROM    Mandant  WHERE  (Mandant_PIN = :Mandant_PIN ) AND "
        "(Mandant_Kennwort = :Mandant_Kennwort) and (Mandant_inaktiv = 0)");
    // The PIN is tried as text and as a number; both must find the company.
    for (const QVariant &pin : {QVariant(QStringLiteral("4772")), QVariant(4772)}) {
        auto q =
            open(db, sqlMandant,
                 {{QStringLiteral("Mandant_PIN"), pin}, {QStringLiteral("Mandant_Kennwort"), QStringLiteral("palk")}});
        QVERIFY(!q->eof());
        QCOMPARE(q->fieldByName(QStringLiteral("Mandant_ID")).asInteger(), M);
        QVERIFY(q->fieldByName(QStringLiteral("Mandant_ServerVersion")).asInteger() >= 15);
    }
    // The company password is compared case-sensitively: "Palk" is refused where "palk" is
    // accepted.
    QVERIFY(open(db, sqlMandant,
                 {{QStringLiteral("Mandant_PIN"), 4772}, {QStringLiteral("Mandant_Kennwort"), QStringLiteral("Palk")}})
                ->eof());

    auto firma = open(db,
                      QStringLiteral(" select Mandant_Firma m, Mandant_Status s from mandant  where mandant_ID = :ID"),
                      {{QStringLiteral("ID"), M}});
    QCOMPARE(firma->fieldByName(QStringLiteral("m")).asString(), QStringLiteral("Palk Haustechnik GmbH"));
    QCOMPARE(firma->fieldByName(QStringLiteral("s")).asInteger(), 0);

    const QString sqlUser = QStringLiteral(
        " SELECT        USR_UserName AS S, USR_UserBO AS I     FROM            QXU_User  WHERE        (MandantID = "
        ":MandantID) AND (USR_Kurz = :LPE_Kuerzel) AND (USR_UserPW = :LPE_Kennwort)");
    // The user's password is matched in its scrambled form, so the test scrambles it with the
    // standard key exactly as the login does.
    const TVerschluesseln standard = TVerschluesseln::CreateWithStandart();
    auto user = open(db, sqlUser,
                     {{QStringLiteral("MandantID"), M},
                      {QStringLiteral("LPE_Kuerzel"), QStringLiteral("Palk")},
                      {QStringLiteral("LPE_Kennwort"), standard.Verschluesseln(QStringLiteral("palk"))}});
    QVERIFY(!user->eof());
    QCOMPARE(user->fieldByName(QStringLiteral("S")).asString(), QStringLiteral("Peter Palk"));
    QCOMPARE(user->fieldByName(QStringLiteral("I")).asInteger(), 101);
    QVERIFY(open(db, sqlUser,
                 {{QStringLiteral("MandantID"), M},
                  {QStringLiteral("LPE_Kuerzel"), QStringLiteral("Palk")},
                  {QStringLiteral("LPE_Kennwort"), standard.Verschluesseln(QStringLiteral("falsch"))}})
                ->eof());

    auto version = open(
        db,
        QStringLiteral(" SELECT   Mandant_ServerVersion, LastServerDT   FROM  Mandant  WHERE Mandant_ID = :Mandant_ID"),
        {{QStringLiteral("Mandant_ID"), M}});
    QCOMPARE(version->fields(0).asInteger(), 20);
    QVERIFY(version->fields(1).asDateTime().isValid());

    // An inactive company no longer logs in.
    cloud.store().setMandantInaktiv(M, true);
    QVERIFY(open(db, sqlMandant,
                 {{QStringLiteral("Mandant_PIN"), 4772}, {QStringLiteral("Mandant_Kennwort"), QStringLiteral("palk")}})
                ->eof());
}

void TestCloudServer::definitionVersions()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud::CloudStore &store = cloud.store();
    store.seedDemo({});
    Database db;
    CloudFixture::connectClient(db, cloud.remoteDbUrlB());

    // Asks the version endpoint with the company and key headers; the version comes back in the
    // iResult header, and any status other than 200 gives -1.
    auto endpointVersion = [] {
        platform::http::Request req;
        req.method = QStringLiteral("get");
        req.url = platform::config::sparkleUrlB() + QStringLiteral("GetSyncVersionOnServer/");
        req.headers = {{"MandantID", QByteArray::number(M)}, {"KEY", platform::config::kSyncVersionKey}};
        const auto r = platform::http::send(req);
        return r.status == 200 ? r.header("iResult").toInt() : -1;
    };
    const QString sqlChanged =
        QStringLiteral(" select * from  QXU_ListenDef where MandantID = :MandantID and SyncVersion > :SyncVersion ");

    // The seeded demo already has a positive version, and the endpoint must report the same number
    // as the store.
    const int v0 = store.syncVersion(M);
    QVERIFY(v0 > 0);
    QCOMPARE(endpointVersion(), v0);
    // All three list definitions are newer than version 0, and none are newer than the current
    // version.
    QCOMPARE(
        open(db, sqlChanged, {{QStringLiteral("MandantID"), M}, {QStringLiteral("SyncVersion"), 0}})->recordCount(), 3);
    QVERIFY(open(db, sqlChanged, {{QStringLiteral("MandantID"), M}, {QStringLiteral("SyncVersion"), v0}})->eof());

    // A change raises the version and stamps only the changed row.
    store.putDefinition(
        QStringLiteral("QXU_ListenDef"), M,
        {{QStringLiteral("PLD_ID"), 2}, {QStringLiteral("PLD_Bezeichnung"), QStringLiteral("Einsätze")}});
    // One putDefinition raises the version by exactly one; the query from v0 then returns only the
    // row it stamped.
    QCOMPARE(store.syncVersion(M), v0 + 1);
    QCOMPARE(endpointVersion(), v0 + 1);
    auto q = open(db, sqlChanged, {{QStringLiteral("MandantID"), M}, {QStringLiteral("SyncVersion"), v0}});
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->fieldByName(QStringLiteral("PLD_ID")).asInteger(), 2);
    QCOMPARE(q->fieldByName(QStringLiteral("PLD_Bezeichnung")).asString(), QStringLiteral("Einsätze"));
    QCOMPARE(q->fieldByName(QStringLiteral("SyncVersion")).asInteger(), v0 + 1);
    QCOMPARE(q->fieldByName(QStringLiteral("PLD_Parent")).asInteger(), 1); // untouched columns stay

    // SQL that changes a definition directly is versioned the same way.
    exec(db, QStringLiteral("update QXU_FelderDef set PFD_Bezeichnung = 'Kunde' where MandantID = :m and PFD_KEY = 1"),
         {{QStringLiteral("m"), M}});
    // An update sent as client SQL counts as a definition change too, so the version goes from v0
    // + 1 to v0 + 2.
    QCOMPARE(store.syncVersion(M), v0 + 2);

    // A removal raises the version; the key list no longer names the row.
    store.removeDefinition(QStringLiteral("QXU_ListenDef"), M, 3);
    QCOMPARE(store.syncVersion(M), v0 + 3);
    QStringList keys;
    // The key list is read as text and sorted, so the comparison does not depend on row order or
    // on the key's column type.
    for (auto k = open(db, QStringLiteral(" select PLD_ID from QXU_ListenDef where MandantID = :MandantID "),
                       {{QStringLiteral("MandantID"), M}});
         !k->eof(); k->next())
        keys << k->fields(0).asString();
    keys.sort();
    QCOMPARE(keys, QStringList({QStringLiteral("1"), QStringLiteral("2")}));

    // Every table of the definition download answers its statement.
    for (const QString &table : cloud::CloudStore::definitionTables()) {
        auto t = open(db,
                      QStringLiteral(" select * from  ") + table
                          + QStringLiteral(" where MandantID = :MandantID and SyncVersion > :SyncVersion "),
                      {{QStringLiteral("MandantID"), M}, {QStringLiteral("SyncVersion"), 0}});
        QVERIFY2(!t->eof(), qPrintable(table));
        QVERIFY(t->hasField(cloud::CloudStore::definitionKey(table)));
    }
}

// Two companies share one MUTZahl counter, so company 5's numbers have gaps. The data pages must
// still return only company 5, in rising MUTZahl, with the deleted flag carried.
void TestCloudServer::dataPagesInMutZahlOrder()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud::CloudStore &store = cloud.store();
    cloud::MandantInfo a;
    a.id = 5;
    a.pin = 555;
    a.crypto1 = 11;
    a.crypto2 = 22;
    a.crypto3 = 33;
    store.addMandant(a);
    cloud::MandantInfo b = a;
    b.id = 6;
    b.pin = 666;
    store.addMandant(b);
    // 25 rows for company 5, 7 for company 6, then one more row in list 11, giving 26 for company
    // 5.
    store.bulkInsertDataRows(5, 10, 25);
    store.bulkInsertDataRows(6, 10, 7); // another company, interleaved MUTZahl range
    store.putDataRow(5, 11, 1, {{QStringLiteral("Text1"), QStringLiteral("Einzeln")}});
    // Flagging a row gives it a new MUTZahl, the highest in the store, so it must arrive last.
    const qint64 flaggedMut = store.flagDataRowDeleted(5, 10, 3);
    QCOMPARE(flaggedMut, store.maxMUTZahl());

    Database db;
    CloudFixture::connectClient(db, cloud.remoteDbUrlB());
    int pages = 0;
    // A watermark of -1 takes everything. With top 10 the 26 rows come as 10, 10 and 6, giving 3
    // pages.
    const QList<PageRow> all = fetchAll(db, kPage, 5, -1, 10, &pages);
    QCOMPARE(all.size(), 26);
    QCOMPARE(pages, 3);
    for (int i = 1; i < all.size(); ++i)
        QVERIFY(all[i].mut > all[i - 1].mut);
    QCOMPARE(all.last().obj, 3);
    QVERIFY(all.last().flag);
    QCOMPARE(all.last().mut, flaggedMut);
    // The company's own numbers, 11, 22 and 33, unscramble the texts; the first bulk row reads
    // "Datensatz 000001".
    const TVerschluesseln c(11, 22, 33, false);
    QCOMPARE(c.Entschluesseln(all.first().text1), QStringLiteral("Datensatz 000001"));

    const QList<PageRow> ohne = fetchAll(db, kPageOhne, 5, -1, 10, &pages);
    // The deleted-free function drops exactly the one flagged row: 26 - 1.
    QCOMPARE(ohne.size(), 25);
    for (const PageRow &r : ohne)
        QVERIFY(!r.flag);

    // The count of the download and a page from a watermark in the middle.
    auto count = open(db,
                      QStringLiteral(" select count(*) Anzahl from  QXU_SyncTabelle where MandantID = :MandantID and "
                                     "MUTZahl > :MUTZahl  AND FlagGeloescht = 0 "),
                      {{QStringLiteral("MandantID"), 5}, {QStringLiteral("MUTZahl"), all[19].mut}});
    // all[19] is the 20th row, so 6 rows lie above its MUTZahl. One of them is the flagged row,
    // which the count excludes: 6 - 1 = 5.
    QCOMPARE(count->fieldByName(QStringLiteral("Anzahl")).asInteger(), 5);

    // Column layout: positions as the download reads them, SUB_ID and MUTZahl by name.
    auto page = open(db, kPage,
                     {{QStringLiteral("Top"), 1}, {QStringLiteral("MandantID"), 5}, {QStringLiteral("MutZahl"), -1}});
    // A page has 44 columns. The positions checked here are the ones the download reads by index.
    QCOMPARE(page->fieldCount(), 44);
    QCOMPARE(page->fieldNames().at(0), QStringLiteral("MandantID"));
    QCOMPARE(page->fieldNames().at(5), QStringLiteral("Header"));
    QCOMPARE(page->fieldNames().at(26), QStringLiteral("Zahl1"));
    QCOMPARE(page->fieldNames().at(36), QStringLiteral("Datum1"));
    QCOMPARE(page->fieldNames().at(39), QStringLiteral("Memo1"));
    QCOMPARE(page->fieldNames().at(41), QStringLiteral("FlagGeloescht"));
    QCOMPARE(page->fieldByName(QStringLiteral("SUB_ID")).asInteger(), 0);
    QVERIFY(page->fields(36).asDateTime().isValid());

    // MUTZahl beyond 2^53 arrives exactly.
    store.exec(QStringLiteral("update ServerZaehler set Wert = 9007199254740990 where Name = 'MUTZahl'"));
    const qint64 big = store.putDataRow(5, 11, 1, {{QStringLiteral("Text1"), QStringLiteral("geändert")}});
    QCOMPARE(big, Q_INT64_C(9007199254740991));
    // A watermark equal to the old counter value returns only the row just changed, and its
    // MUTZahl must survive the trip as an exact 64-bit integer.
    page = open(db, kPage,
                {{QStringLiteral("Top"), 10},
                 {QStringLiteral("MandantID"), 5},
                 {QStringLiteral("MutZahl"), Q_INT64_C(9007199254740990)}});
    QCOMPARE(page->recordCount(), 1);
    QCOMPARE(page->fieldByName(QStringLiteral("MUTZahl")).asLargeInt(), Q_INT64_C(9007199254740991));
    QCOMPARE(c.Entschluesseln(page->fields(6).asString()), QStringLiteral("geändert"));
}

// Each change type goes in through the insert of the edit upload and is applied by the server
// right away, leaving EditStatus 4: 1 creates, 2 overwrites, 3 flags as deleted, and 1001 is only
// recorded.
void TestCloudServer::changeProtocol()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud::CloudStore &store = cloud.store();
    store.seedDemo({});
    Database db;
    CloudFixture::connectClient(db, cloud.remoteDbUrlB());
    const qint64 mut0 = store.maxMUTZahl();

    // New record.
    const QString gNew = newGuid();
    const QDateTime termin(QDate(2025, 3, 4), QTime(10, 15));
    // OBJ_ID -1 asks for a new record. The demo has three records in list 1, so the new one is
    // object 4.
    sendChange(db, gNew, 1, 1, -1,
               {{QStringLiteral("Text1"), QStringLiteral("Neukunde Öztürk")},
                {QStringLiteral("Zahl1"), 5.5},
                {QStringLiteral("Datum1"), termin},
                {QStringLiteral("Memo1"), QStringLiteral("Zeile 1\nZeile 2")}});
    QCOMPARE(changeStatus(store, gNew), 4);
    auto created = store.dataRow(M, 1, 4);
    QVERIFY(created.has_value());
    QCOMPARE(created->value(QStringLiteral("Text1")).toString(), QStringLiteral("Neukunde Öztürk"));
    // The server fills Header from Text1 when it creates the record.
    QCOMPARE(created->value(QStringLiteral("Header")).toString(), QStringLiteral("Neukunde Öztürk"));
    QCOMPARE(created->value(QStringLiteral("Memo1")).toString(), QStringLiteral("Zeile 1\nZeile 2"));
    QCOMPARE(created->value(QStringLiteral("Zahl1")).toDouble(), 5.5);
    // Datum1 is read back through platform::Field so the stored form is compared as a date-time,
    // not as a raw value.
    QCOMPARE(platform::Field({}, created->value(QStringLiteral("Datum1"))).asDateTime(), termin);
    QVERIFY(!created->value(QStringLiteral("Text2")).isValid() || created->value(QStringLiteral("Text2")).isNull());
    QVERIFY(created->value(QStringLiteral("MUTZahl")).toLongLong() > mut0);
    // Texts are held scrambled on the server.
    const auto raw = store.select(
        QStringLiteral("select Text1 from QXU_SyncTabelle where MandantID = 1 and PLD_ID = 1 and OBJ_ID = 4"));
    // The plain value seen through dataRow is unscrambled; the raw column must equal the scrambled
    // text sent, so the server keeps texts as scrambled.
    QCOMPARE(raw.first().value(QStringLiteral("Text1")).toString(),
             TVerschluesseln(8061, 7190, 6029, false).Verschluesseln(QStringLiteral("Neukunde Öztürk")));

    // Change of an existing record: every value column is taken, NULL included.
    const QString gChange = newGuid();
    const qint64 before = store.dataRow(M, 1, 2)->value(QStringLiteral("MUTZahl")).toLongLong();
    sendChange(db, gChange, 2, 1, 2, {{QStringLiteral("Text1"), QStringLiteral("Weingut Albrecht & Söhne")}});
    QCOMPARE(changeStatus(store, gChange), 4);
    auto changed = store.dataRow(M, 1, 2);
    QCOMPARE(changed->value(QStringLiteral("Text1")).toString(), QStringLiteral("Weingut Albrecht & Söhne"));
    QVERIFY(changed->value(QStringLiteral("Text6")).isNull());
    QVERIFY(changed->value(QStringLiteral("MUTZahl")).toLongLong() > before);

    // Delete: the row is flagged and travels with a new MUTZahl.
    const QString gDelete = newGuid();
    sendChange(db, gDelete, 3, 1, 3, {});
    QCOMPARE(changeStatus(store, gDelete), 4);
    auto deleted = store.dataRow(M, 1, 3);
    QCOMPARE(deleted->value(QStringLiteral("FlagGeloescht")).toInt(), 1);
    QCOMPARE(deleted->value(QStringLiteral("MUTZahl")).toLongLong(), store.maxMUTZahl());

    // A list function is recorded without touching the record.
    const QString gFunktion = newGuid();
    // A list function must not touch the record, so its MUTZahl stays as it was and no new page
    // row appears.
    const qint64 orderMut = store.dataRow(M, 2, 1)->value(QStringLiteral("MUTZahl")).toLongLong();
    sendChange(db, gFunktion, 1001, 2, 1, {{QStringLiteral("Text1"), QStringLiteral("anders")}});
    QCOMPARE(changeStatus(store, gFunktion), 4);
    QCOMPARE(store.dataRow(M, 2, 1)->value(QStringLiteral("MUTZahl")).toLongLong(), orderMut);

    // The device's acknowledgement round.
    auto count = open(db, QStringLiteral(" select count(ID) i from QXU_Aenderungen where GUIDEintrag = :guid"),
                      {{QStringLiteral("guid"), gNew}});
    QCOMPARE(count->fieldByName(QStringLiteral("i")).asInteger(), 1);
    auto done = open(db,
                     QStringLiteral(" select GUIDEintrag from QXU_Aenderungen  where MandantID = :mandantid and "
                                    "GUIDDevice = :GUIDDevice and EditStatus = 4"),
                     {{QStringLiteral("mandantid"), M}, {QStringLiteral("GUIDDevice"), kDevice}});
    // All four changes above are finished for this device. The client then marks each one 5, which
    // closes the round.
    QCOMPARE(done->recordCount(), 4);
    for (; !done->eof(); done->next())
        exec(db, QStringLiteral(" Update QXU_Aenderungen set EDITstatus = :status  where GUIDEintrag = :guid"),
             {{QStringLiteral("status"), 5}, {QStringLiteral("guid"), done->fields(0).asString()}});
    QCOMPARE(changeStatus(store, gNew), 5);
    // Marking them 5 applies nothing again: list 1 still has its three demo records plus the one
    // created.
    QCOMPARE(store.dataRows(M, 1).size(), 4); // nothing applied twice
}

// A change to an object that does not exist is still closed with status 4, but it creates no
// record, writes a text into Fehler and uses no MUTZahl.
void TestCloudServer::changeThatCannotApply()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud::CloudStore &store = cloud.store();
    store.seedDemo({});
    Database db;
    CloudFixture::connectClient(db, cloud.remoteDbUrlB());
    const qint64 mut0 = store.maxMUTZahl();
    const QString g = newGuid();
    sendChange(db, g, 2, 1, 999, {{QStringLiteral("Text1"), QStringLiteral("gibt es nicht")}});
    QCOMPARE(changeStatus(store, g), 4);
    QVERIFY(!store.dataRow(M, 1, 999).has_value());
    QVERIFY(!store
                 .select(QStringLiteral("select Fehler from QXU_Aenderungen where GUIDEintrag = :g"),
                         {{QStringLiteral("g"), g}})
                 .first()
                 .value(QStringLiteral("Fehler"))
                 .toString()
                 .isEmpty());
    QCOMPARE(store.maxMUTZahl(), mut0);
}

// Inserting a file row makes the server add a register row in list 99998. Its OBJ_ID is the file
// row's ID, and the file's type, name and cloud name go into Text1 to Text3.
void TestCloudServer::fileRowGetsRegisterRow()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud::CloudStore &store = cloud.store();
    store.seedDemo({});
    Database db;
    CloudFixture::connectClient(db, cloud.remoteDbUrlB());
    const qint64 mut0 = store.maxMUTZahl();
    const QString cloudName = QStringLiteral("20250304101500123_{ABC}.jpg");
    exec(db,
         QStringLiteral(
             " INSERT INTO QXU_Dateien (MandantID  , DAT_PLD_ID  , DAT_OBJ_ID  , DAT_IstUnterschrift  , DAT_Typ  , "
             "DAT_FileName  , DAT_Status  , DAT_TimeStamp  , DAT_LPE_ID , DAT_FileNameInCloud)  VALUES "
             "(:MandantID, :DAT_PLD_ID, :DAT_OBJ_ID, :DAT_IstUnterschrift, :DAT_Typ, :DAT_FileName, :DAT_Status, "
             ":DAT_TimeStamp, :DAT_LPE_ID, :DAT_FileNameInCloud)"),
         {{QStringLiteral("MandantID"), M},
          {QStringLiteral("DAT_PLD_ID"), 2},
          {QStringLiteral("DAT_OBJ_ID"), 1},
          {QStringLiteral("DAT_IstUnterschrift"), 1},
          {QStringLiteral("DAT_Typ"), QStringLiteral("jpg")},
          {QStringLiteral("DAT_FileName"), QStringLiteral("Unterschrift Kunde.jpg")},
          {QStringLiteral("DAT_Status"), 0},
          {QStringLiteral("DAT_TimeStamp"), QDateTime::currentDateTime()},
          {QStringLiteral("DAT_LPE_ID"), 101},
          {QStringLiteral("DAT_FileNameInCloud"), cloudName}});
    // The highest ID is the row just inserted, because this test inserts only one file row.
    const int id =
        store.select(QStringLiteral("select max(ID) id from QXU_Dateien")).first().value(QStringLiteral("id")).toInt();
    auto reg = store.dataRow(M, 99998, id);
    QVERIFY(reg.has_value());
    QCOMPARE(reg->value(QStringLiteral("PAR_ID")).toInt(), 1);
    QCOMPARE(reg->value(QStringLiteral("Zahl1")).toInt(), 2);
    QCOMPARE(reg->value(QStringLiteral("Zahl2")).toInt(), 1);
    QCOMPARE(reg->value(QStringLiteral("Text1")).toString(), QStringLiteral("jpg"));
    QCOMPARE(reg->value(QStringLiteral("Text2")).toString(), QStringLiteral("Unterschrift Kunde.jpg"));
    QCOMPARE(reg->value(QStringLiteral("Text3")).toString(), cloudName);

    // It reaches the device with the next data page.
    auto page =
        open(db, kPage,
             {{QStringLiteral("Top"), 2000}, {QStringLiteral("MandantID"), M}, {QStringLiteral("MutZahl"), mut0}});
    // The register row is the only change above the watermark taken before the insert, so it comes
    // with the next page.
    QCOMPARE(page->recordCount(), 1);
    QCOMPARE(page->fields(1).asInteger(), 99998);
    // Registered once only.
    exec(db, QStringLiteral("update QXU_Dateien set DAT_Status = 1"));
    QCOMPARE(store.dataRows(M, 99998).size(), 1);
}

// Runs on a bare store with no server. It checks that the demo covers every field type and that
// the FTP options become settings rows.
void TestCloudServer::demoCompany()
{
    QTemporaryDir dir;
    cloud::CloudStore store(dir.filePath(QStringLiteral("demo.sqlite")));
    cloud::DemoOptions o;
    o.ftpHost = QStringLiteral("127.0.0.1");
    o.ftpPort = 2121;
    o.ftpUser = QStringLiteral("tarn");
    o.ftpPassword = QStringLiteral("geheim");
    store.seedDemo(o);

    QSet<int> types;
    for (const QVariantMap &r :
         store.select(QStringLiteral("select distinct PFD_FeldTyp t from QXU_FelderDef where MandantID = 1")))
        types.insert(r.value(QStringLiteral("t")).toInt());
    // Every field type from 1 to 12 must occur at least once in the demo's field definitions.
    for (int t = 1; t <= 12; ++t)
        QVERIFY2(types.contains(t), qPrintable(QString::number(t)));

    // A settings row in list 99995 is found by its key in Text1. A missing key gives an empty map,
    // whose values read as 0 or an empty text and so fail the comparisons below.
    auto setting = [&](const QString &key) {
        for (const QVariantMap &r : store.dataRows(M, 99995))
            if (r.value(QStringLiteral("Text1")).toString() == key)
                return r;
        return QVariantMap();
    };
    const TVerschluesseln standard = TVerschluesseln::CreateWithStandart();
    QCOMPARE(setting(QStringLiteral("FTPEigener")).value(QStringLiteral("Zahl1")).toInt(), 1);
    QCOMPARE(setting(QStringLiteral("FTPServer")).value(QStringLiteral("Memo1")).toString(),
             QStringLiteral("127.0.0.1"));
    QCOMPARE(setting(QStringLiteral("FTPPort")).value(QStringLiteral("Memo1")).toString(), QStringLiteral("2121"));
    // Only the password is stored scrambled, with the standard key; the server name and port are
    // stored plain in Memo1.
    QCOMPARE(standard.Entschluesseln(setting(QStringLiteral("FTPPassword")).value(QStringLiteral("Memo1")).toString()),
             QStringLiteral("geheim"));
    QCOMPARE(setting(QStringLiteral("FTPPassive")).value(QStringLiteral("Zahl1")).toInt(), 1);
    QCOMPARE(setting(QStringLiteral("FTPAESverwenden")).value(QStringLiteral("Zahl1")).toInt(), 0);

    // Seeding again keeps the company and its records and moves the FTP account.
    const int records = store.dataRows(M, 1).size();
    o.ftpPort = 2122;
    store.seedDemo(o);
    QCOMPARE(store.dataRows(M, 1).size(), records);
    QCOMPARE(store.select(QStringLiteral("select count(*) n from Mandant")).first().value(QStringLiteral("n")).toInt(),
             1);
    QCOMPARE(setting(QStringLiteral("FTPPort")).value(QStringLiteral("Memo1")).toString(), QStringLiteral("2122"));
}

void TestCloudServer::switchesFailAndRecover()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud::CloudServer &server = cloud.server();
    Database db;
    CloudFixture::connectClient(db, cloud.remoteDbUrlB());

    // The second statement from now fails once.
    server.resetStatementCount();
    server.failStatementAt(2);
    open(db, QStringLiteral("select 1"));
    QVERIFY_THROWS_EXCEPTION(RemoteError, open(db, QStringLiteral("select 2")));
    QCOMPARE(open(db, QStringLiteral("select 3 x"))->fields(0).asInteger(), 3);
    QCOMPARE(server.statementCount(), 3);

    // A base path that is down refuses, the other answers.
    server.setBasePathDown(QStringLiteral("Version3b"), true);
    QVERIFY_THROWS_EXCEPTION(RemoteError, open(db, QStringLiteral("select 1")));
    Database other;
    QVERIFY_THROWS_EXCEPTION(RemoteError, CloudFixture::connectClient(other, cloud.remoteDbUrlB()));
    CloudFixture::connectClient(other, cloud.remoteDbUrlA());
    QVERIFY(other.connected());

    // Ping and version endpoint.
    auto ping = [](const QString &base) {
        platform::http::Request req;
        req.method = QStringLiteral("POST");
        req.url = base + QStringLiteral("ping/");
        req.body = "ping";
        return platform::http::send(req);
    };
    // The ping answers 503 on the down path and "OK" on the other, until setPingAnswer replaces
    // the text.
    QCOMPARE(ping(platform::config::sparkleUrlB()).status, 503);
    QCOMPARE(ping(platform::config::sparkleUrlA()).body, QByteArray("OK"));
    server.setPingAnswer("Wartung");
    QCOMPARE(ping(platform::config::sparkleUrlA()).body, QByteArray("Wartung"));

    // The demo is seeded so the company in the request exists; the 500 then comes only from the
    // switch.
    cloud.store().seedDemo({});
    server.setVersionEndpointFails(true);
    platform::http::Request req;
    req.method = QStringLiteral("get");
    req.url = platform::config::sparkleUrlA() + QStringLiteral("GetSyncVersionOnServer/");
    req.headers = {{"MandantID", "1"}, {"KEY", platform::config::kSyncVersionKey}};
    QCOMPARE(platform::http::send(req).status, 500);

    // One reset clears every switch at once: the version endpoint, the down path and the ping text
    // all answer normally again.
    server.resetSwitches();
    QCOMPARE(platform::http::send(req).status, 200);
    QCOMPARE(ping(platform::config::sparkleUrlB()).body, QByteArray("OK"));
    QCOMPARE(open(db, QStringLiteral("select 4"))->fields(0).asInteger(), 4);

    // An unknown company has no version.
    req.headers = {{"MandantID", "4711"}, {"KEY", platform::config::kSyncVersionKey}};
    QCOMPARE(platform::http::send(req).status, 404);
}

void TestCloudServer::responseLostAfterCommit_data()
{
    QTest::addColumn<int>("mode");
    // The drop mode is kept as int in the data table and cast back to DropMode in the test.
    QTest::newRow("error status") << int(cloud::CloudServer::DropMode::ErrorStatus);
    QTest::newRow("connection closed") << int(cloud::CloudServer::DropMode::CloseConnection);
}

void TestCloudServer::responseLostAfterCommit()
{
    QFETCH(int, mode);
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud.store().seedDemo({});
    Database db;
    CloudFixture::connectClient(db, cloud.remoteDbUrlB());

    // The server commits the next change and then loses its answer, either as an error status or
    // as a closed connection. The client therefore sees a RemoteError although the change was
    // stored.
    cloud.server().dropNextResponseAfterCommit(static_cast<cloud::CloudServer::DropMode>(mode));
    const QString g = newGuid();
    QVERIFY_THROWS_EXCEPTION(RemoteError,
                             sendChange(db, g, 1, 1, -1, {{QStringLiteral("Text1"), QStringLiteral("X")}}));
    // The server has it (and applied it) all the same; the check of the
    // upload finds it.
    QCOMPARE(changeStatus(cloud.store(), g), 4);
    // Counting by the change's GUID is how a resend can be avoided; the count is exactly 1, so
    // nothing was stored twice.
    auto count = open(db, QStringLiteral(" select count(ID) i from QXU_Aenderungen where GUIDEintrag = :guid"),
                      {{QStringLiteral("guid"), g}});
    QCOMPARE(count->fields(0).asInteger(), 1);
}

// Stopping and starting on the same port keeps the store, so the seeded company is still there
// after the restart.
void TestCloudServer::fixedPortAndRestart()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud.store().seedDemo({});
    const int port = cloud.server().port();
    QVERIFY(port > 0);
    QCOMPARE(cloud.baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(port));
    cloud.stop();
    QVERIFY(!cloud.server().running());
    QVERIFY(cloud.start(port));
    QCOMPARE(cloud.server().port(), port);
    Database db;
    CloudFixture::connectClient(db, cloud.remoteDbUrlB());
    QCOMPARE(open(db, QStringLiteral("select count(*) from Mandant"))->fields(0).asInteger(), 1);

    // The port is taken while it runs.
    QTemporaryDir dir;
    // A second server on its own file cannot take the port while the first one runs.
    cloud::CloudServer second(dir.filePath(QStringLiteral("x.sqlite")));
    QVERIFY(!second.start(port));
}

// Six threads each run ten statements. Odd threads send changes into list 3 (3 threads × 10 = 30
// new rows); even threads read whole pages.
void TestCloudServer::parallelClients()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud.store().seedDemo({});
    const QString uri = cloud.remoteDbUrlB();
    // Counts successful statements. An exception ends that thread's loop quietly, so any failure
    // shows only as a total below 60.
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            Database db;
            try {
                CloudFixture::connectClient(db, uri);
                for (int i = 0; i < 10; ++i) {
                    if (t % 2)
                        sendChange(db, newGuid(), 1, 3, -1,
                                   {{QStringLiteral("Text1"), QStringLiteral("G%1-%2").arg(t).arg(i)}});
                    else
                        open(db, kPage,
                             {{QStringLiteral("Top"), 2000},
                              {QStringLiteral("MandantID"), M},
                              {QStringLiteral("MutZahl"), -1}});
                    ++ok;
                }
            } catch (...) {
            }
        });
    for (auto &th : threads)
        th.join();
    QCOMPARE(ok.load(), 60);
    // The demo's three records in list 3 plus the 30 sent; none may be lost under the parallel
    // writes.
    QCOMPARE(cloud.store().dataRows(M, 3).size(), 3 + 30);
    // No MUTZahl may be given to two rows, otherwise paging by watermark would skip rows.
    const auto dup = cloud.store().select(QStringLiteral(
        "select count(*) n from (select MUTZahl from QXU_SyncTabelle group by MUTZahl having count(*) > 1)"));
    QCOMPARE(dup.first().value(QStringLiteral("n")).toInt(), 0);
}

// A page read held open on the server (its read begun, its read lock held)
// holds up neither a small read nor a write of another client, and a read
// that starts after the write sees it.
void TestCloudServer::readsBesideAHeldRead()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud::CloudStore &store = cloud.store();
    store.seedDemo({});
    // 2500 extra rows make sure a page of 2000 is full, so seitenZeilen must be exactly 2000.
    store.bulkInsertDataRows(M, 3, 2500, 1000);
    const qint64 vorher = store.maxMUTZahl();
    const QString uri = cloud.remoteDbUrlB();

    // Holds every read whose SQL contains this text; kPageOhne below does not contain it and so is
    // not held.
    store.holdReadsContaining(QStringLiteral("SF_TARN_GibDatenSynctabelle("));
    std::atomic<bool> seiteFertig{false};
    int seitenZeilen = -1;
    QString fehler;
    // The page thread writes seitenZeilen and fehler. The main thread reads them only after join.
    std::thread seite([&] {
        try {
            Database db;
            CloudFixture::connectClient(db, uri);
            seitenZeilen =
                open(db, kPage,
                     {{QStringLiteral("Top"), 2000}, {QStringLiteral("MandantID"), M}, {QStringLiteral("MutZahl"), -1}})
                    ->recordCount();
        } catch (const std::exception &e) {
            fehler = QString::fromUtf8(e.what());
        }
        seiteFertig = true;
    });
    // If a check below fails and returns early, the guard releases the held read and joins the
    // thread. Otherwise the joinable thread would be destroyed, and the held read would never end.
    auto freigeben = qScopeGuard([&] {
        store.releaseReads();
        seite.join();
    });
    // Waits until the page read has begun and is held, before the other client starts.
    QTRY_COMPARE(store.heldReads(), 1);

    Database db;
    CloudFixture::connectClient(db, uri);
    auto firma = open(db, QStringLiteral(" select Mandant_Firma m from mandant  where mandant_ID = :ID"),
                      {{QStringLiteral("ID"), M}});
    QCOMPARE(firma->fieldByName(QStringLiteral("m")).asString(), QStringLiteral("Palk Haustechnik GmbH"));
    const QString guid = newGuid();
    sendChange(db, guid, 1, 3, -1, {{QStringLiteral("Text1"), QStringLiteral("Neben der Seite")}});
    QCOMPARE(changeStatus(store, guid), 4);
    // The watermark from before the change makes the new record the only row, showing that the
    // write is visible beside the held read.
    auto neu =
        open(db, kPageOhne,
             {{QStringLiteral("Top"), 2000}, {QStringLiteral("MandantID"), M}, {QStringLiteral("MutZahl"), vorher}});
    QCOMPARE(neu->recordCount(), 1);
    QVERIFY(neu->fieldByName(QStringLiteral("MUTZahl")).asLargeInt() > vorher);
    // The page thread must still be waiting; otherwise the small read and the write above did not
    // run beside a held read.
    QVERIFY2(!seiteFertig, "the page read was to be still held");
    QCOMPARE(store.heldReads(), 1);

    // Dismissed so the release and join happen here, before the page thread's results are checked.
    freigeben.dismiss();
    store.releaseReads();
    seite.join();
    QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
    QCOMPARE(seitenZeilen, 2000);
}

// A test main without a GUI application, as for the other test files.
QTEST_GUILESS_MAIN(TestCloudServer)
#include "tst_cloudserver.moc"
