/*
 * Keeps the host's tables in one SQLite file: companies, a change counter, the definition tables,
 * the data rows of QXU_SyncTabelle, the change rows of QXU_Aenderungen and the file rows of
 * QXU_Dateien. One writer connection, guarded by m_lock, does every write and most reads, and a
 * small pool of query-only connections serves the streamed reads of selectJson and syncVersion
 * beside it. Triggers stamp definition rows with the company's version and data rows with the next
 * MUTZahl. After each client write, processPendingLocked turns the waiting change and file rows
 * into data rows and marks each one done.
 */
#include "CloudStore.h"

#include "CloudDialect.h"
#include "CloudJson.h"

#include "platform/field.h"
#include "platform/logging.h"
#include "tables/DefinitionTabellen.h"
#include "tables/ListIdsFieldTypes.h"
#include "tables/Spalten.h"
#include "tables/classMeineVerschluesselung.h"

#include <QHash>
#include <QSet>

namespace cloud {

using platform::sql::Query;
using platform::sql::SqlError;

namespace {

// SQL text, not a bound value: arg() splices it into statements, so LastServerDT and Verarbeitet
// get the database's local time with fractional seconds, taken when the statement runs.
const char *const kNow = "strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')";

// The host side of a definition table: the columns the client copies,
// company column first, as the host spells and declares them.
QString hostColumns(const tables::DefTabelle &t)
{
    // Each entry is a name and its declaration as the host writes them. createSchema adds
    // SyncVersion and the primary key after them.
    QStringList c;
    for (const tables::DefSpalte &s : t.vomHost())
        c << s.nameAufHost() + u' ' + s.defAufHost();
    return c.join(QStringLiteral(", "));
}

// The data row's columns that travel scrambled.
QStringList textColumns()
{
    // Only columns flagged verschluesselt are listed. putDataRowLocked scrambles these on the way
    // in, and dataRow and dataRows unscramble them on the way out.
    QStringList c;
    for (const tables::Spalte &s : tables::syncTabelle().spalten)
        if (s.verschluesselt)
            c << s.name;
    return c;
}

// The value columns that a change row carries to its data row.
QStringList changeValueColumns()
{
    // Change rows and data rows share these column names, so applyChange and the insert and update
    // helpers copy values across name by name.
    return tables::wertSpaltenNamen();
}

// The value columns with their declared types, for CREATE TABLE.
QStringList valueColumnDefs()
{
    QStringList c;
    for (const tables::Spalte &s : tables::wertSpalten())
        c << s.name + u' ' + s.def;
    return c;
}

// Columns a caller may set on a data row (keys are given separately).
const QHash<QString, QString> &dataColumns()
{
    // Built once, at the first call. Keys are lower case so that a caller's spelling in any case
    // maps to the column's own spelling. A name missing here makes putDataRowLocked throw, and
    // headerFieldOf falls back to Text1 for it.
    static const QHash<QString, QString> cols = [] {
        QHash<QString, QString> h;
        QStringList all{QStringLiteral("PAR_ID"), QStringLiteral("FlagGeloescht")};
        all << textColumns() << tables::wertSpaltenNamen();
        for (const QString &c : all)
            h.insert(c.toLower(), c);
        return h;
    }();
    return cols;
}

// A key missing from a QVariantMap yields an invalid QVariant, so absent values count as SQL null
// too.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Doubles each single quote and wraps the text in quotes, e.g. it's becomes 'it''s', so
// bulkInsertDataRows can splice texts straight into its INSERT.
QString sqlLiteral(const QString &s)
{
    QString r = s;
    r.replace(u'\'', QStringLiteral("''"));
    return u'\'' + r + u'\'';
}

} // namespace

namespace {

// Idle read connections kept open for the next statements: about as many as
// the HTTP workers that read at once; more are closed after their statement.
constexpr size_t kIdleReadConnections = 8;

std::unique_ptr<platform::sql::Connection> newConnection(const QString &path)
{
    auto con = std::make_unique<platform::sql::Connection>(path);
    // Several connections of this process share the file: the writer and
    // the readers beside it. Exclusive locking would make the first that
    // touches the file keep it.
    con->setExclusiveLocking(false);
    return con;
}

} // namespace

CloudStore::CloudStore(const QString &path) : m_path(path), m_con(newConnection(path))
{
    m_con->open();
    // One server process owns the file; write-ahead logging keeps the many
    // small statements of a sync run cheap and lets reads run beside a
    // write (a reader keeps the state of its start, the writer appends).
    m_con->exec(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"));
    // Data pages are read through a memory map rather than a read call per
    // database page (a page of 2000 rows is some megabytes of text).
    m_con->exec(QStringLiteral("PRAGMA mmap_size = 4294967296;"));
    // Every statement in it uses IF NOT EXISTS or INSERT OR IGNORE, so an existing file keeps its
    // tables and data.
    createSchema();
}

CloudStore::~CloudStore()
{
    // Clears any hold and wakes each read still waiting in waitWhileHeld.
    releaseReads();
}

// The pool works last in, first out. Only taking from the pool holds m_readPoolLock; a new
// connection is opened outside it. A SqlError from opening reaches the caller.
std::unique_ptr<platform::sql::Connection> CloudStore::takeReadConnection()
{
    {
        std::lock_guard g(m_readPoolLock);
        if (!m_readPool.empty()) {
            auto con = std::move(m_readPool.back());
            m_readPool.pop_back();
            return con;
        }
    }
    auto con = newConnection(m_path);
    con->open();
    // query_only: whatever slips through the read-only check cannot write
    // beside the one writer.
    con->exec(QStringLiteral("PRAGMA query_only = 1; PRAGMA mmap_size = 4294967296;"));
    return con;
}

void CloudStore::giveBackReadConnection(std::unique_ptr<platform::sql::Connection> con)
{
    // A connection left inside a transaction, such as a held read whose commit threw, is not
    // pooled. Once eight idle connections wait in the pool, any further one is dropped as well.
    if (!con || !con->connected() || con->inTransaction())
        return; // closed by its destructor
    std::lock_guard g(m_readPoolLock);
    if (m_readPool.size() < kIdleReadConnections)
        m_readPool.push_back(std::move(con));
}

// Empty text switches the hold off. notify_all wakes every waiter, but only those that then see
// empty text leave. Setting a different non-empty text keeps them waiting.
void CloudStore::holdReadsContaining(const QString &text)
{
    std::lock_guard g(m_readHoldLock);
    m_readHoldText = text;
    m_readHoldOn = !text.isEmpty();
    m_readHoldCv.notify_all();
}

void CloudStore::releaseReads()
{
    holdReadsContaining(QString());
}

// The first test avoids the lock when no hold is set. The text is checked again under the lock
// because it may have been cleared in between. The match is a case-insensitive substring of the
// SQL as the client sent it.
bool CloudStore::holdRead(const QString &sql)
{
    if (!m_readHoldOn)
        return false;
    std::lock_guard g(m_readHoldLock);
    return !m_readHoldText.isEmpty() && sql.contains(m_readHoldText, Qt::CaseInsensitive);
}

// m_heldReads counts every read that ever waited and is not lowered here. The wait ends only when
// the hold text is empty, not when it merely changes.
void CloudStore::waitWhileHeld()
{
    std::unique_lock g(m_readHoldLock);
    ++m_heldReads;
    m_readHoldCv.wait(g, [this] { return m_readHoldText.isEmpty(); });
}

QStringList CloudStore::definitionTables()
{
    QStringList l;
    for (const tables::DefTabelle &t : tables::definitionsTabellen())
        l << t.name;
    return l;
}

QString CloudStore::definitionKey(const QString &table)
{
    const tables::DefTabelle *t = tables::definitionsTabelle(table);
    // An unknown table yields an empty key instead of an error.
    return t ? t->schluessel : QString();
}

void CloudStore::createSchema()
{
    // Creation runs under the writer lock and in one transaction, so a failing statement leaves no
    // half-built schema.
    std::lock_guard guard(m_lock);
    QStringList ddl;
    ddl << QStringLiteral(
        "CREATE TABLE IF NOT EXISTS Mandant (Mandant_ID integer primary key, Mandant_PIN integer not null unique, "
        "Mandant_Kennwort text not null default '', Mandant_inaktiv integer not null default 0, "
        "Mandant_ServerVersion integer not null default 20, LastServerDT datetime, Mandant_Firma text default '', "
        "Mandant_Status integer not null default 0, Mandant_Crypto1 integer not null default 0, "
        "Mandant_Crypto2 integer not null default 0, Mandant_Crypto3 integer not null default 0, "
        "Mandant_SyncVersion integer not null default 0)");
    ddl << QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ServerZaehler (Name text primary key, Wert integer not null default 0)");
    ddl << QStringLiteral("INSERT OR IGNORE INTO ServerZaehler (Name, Wert) VALUES ('MUTZahl', 0)");

    for (const tables::DefTabelle &t : tables::definitionsTabellen()) {
        const QString &name = t.name;
        // The key is the pair of company and the table's own key, so two companies may use the
        // same key value.
        ddl << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, SyncVersion integer not null default 0, "
                              "primary key (MandantID, %3))")
                   .arg(name, hostColumns(t), t.schluessel);
        // Every definition change raises the company's version and stamps the row.
        const QString raise = QStringLiteral("UPDATE Mandant SET Mandant_SyncVersion = Mandant_SyncVersion + 1, "
                                             "LastServerDT = %1 WHERE Mandant_ID = %2.MandantID;")
                                  .arg(QLatin1String(kNow));
        // Written to run after raise, so the row carries the version that already counts this
        // change. A row of an unknown company gets 0.
        const QString stamp =
            QStringLiteral("UPDATE %1 SET SyncVersion = ifnull((SELECT Mandant_SyncVersion FROM Mandant "
                           "WHERE Mandant_ID = NEW.MandantID), 0) WHERE rowid = NEW.rowid;")
                .arg(name);
        // The %1 of raise was already filled with kNow, so this arg() fills its remaining %2 with
        // NEW, giving WHERE Mandant_ID = NEW.MandantID.
        ddl << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ins AFTER INSERT ON %1 BEGIN %2 %3 END")
                   .arg(name, raise.arg(QStringLiteral("NEW")), stamp);
        // The WHEN clause skips every update that changes SyncVersion itself, the stamp's own
        // update among them. Example: with the company at 7, an update of a row stamped 5 raises
        // the company to 8; the stamp then moves the row from 5 to 8, and that update does not
        // fire the trigger again.
        ddl << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_upd AFTER UPDATE ON %1 "
                              "WHEN NEW.SyncVersion IS OLD.SyncVersion BEGIN %2 %3 END")
                   .arg(name, raise.arg(QStringLiteral("NEW")), stamp);
        // A deleted row has only OLD, so its company's version is raised but there is no row left
        // to stamp.
        ddl << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_del AFTER DELETE ON %1 BEGIN %2 END")
                   .arg(name, raise.arg(QStringLiteral("OLD")));
    }

    QStringList dataCols{
        QStringLiteral("MandantID integer not null default 0"), QStringLiteral("PLD_ID integer not null default 0"),
        QStringLiteral("OBJ_ID integer not null default 0"),    QStringLiteral("PAR_ID integer not null default 0"),
        QStringLiteral("Sortierung text default ''"),           QStringLiteral("Header text")};
    dataCols << valueColumnDefs();
    dataCols << QStringLiteral("FlagGeloescht integer default 0") << QStringLiteral("SUB_ID integer not null default 0")
             << QStringLiteral("MUTZahl integer");
    ddl << QStringLiteral("CREATE TABLE IF NOT EXISTS QXU_SyncTabelle (%1)").arg(dataCols.join(QStringLiteral(", ")));
    // A data row is identified by company, list, object and sub key. A second insert with the same
    // four values fails.
    ddl << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS QXU_SyncTabelle_key ON QXU_SyncTabelle "
                          "(MandantID, PLD_ID, OBJ_ID, SUB_ID)");
    // The deleted mark rides along in the change index, as a database server
    // would include it: the row count of a download (deleted rows left out)
    // then reads the index alone instead of every row.
    ddl << QStringLiteral("CREATE INDEX IF NOT EXISTS QXU_SyncTabelle_mut ON QXU_SyncTabelle "
                          "(MandantID, MUTZahl, FlagGeloescht)");
    // Every data change takes the next MUTZahl. A row inserted with a MUTZahl
    // of its own (the bulk helper reserves a range) keeps it.
    const QString nextMut =
        QStringLiteral("UPDATE ServerZaehler SET Wert = Wert + 1 WHERE Name = 'MUTZahl'; "
                       "UPDATE QXU_SyncTabelle SET MUTZahl = (SELECT Wert FROM ServerZaehler WHERE Name = 'MUTZahl') "
                       "WHERE rowid = NEW.rowid;");
    // Only rows inserted without a MUTZahl take the next one. Rows from bulkInsertDataRows bring
    // their own from a reserved range.
    ddl << QStringLiteral("CREATE TRIGGER IF NOT EXISTS QXU_SyncTabelle_ins AFTER INSERT ON QXU_SyncTabelle "
                          "WHEN NEW.MUTZahl IS NULL BEGIN %1 END")
               .arg(nextMut);
    // An update that leaves MUTZahl alone takes the next one. The stamp's own update changes
    // MUTZahl, so it does not fire the trigger again.
    ddl << QStringLiteral("CREATE TRIGGER IF NOT EXISTS QXU_SyncTabelle_upd AFTER UPDATE ON QXU_SyncTabelle "
                          "WHEN NEW.MUTZahl IS OLD.MUTZahl BEGIN %1 END")
               .arg(nextMut);

    QStringList changeCols{QStringLiteral("ID integer primary key autoincrement"),
                           QStringLiteral("MandantID integer not null default 0"),
                           QStringLiteral("GUIDDevice text"),
                           QStringLiteral("GUIDEintrag text"),
                           QStringLiteral("PLD_ID integer not null default 0"),
                           QStringLiteral("OBJ_ID integer not null default 0"),
                           QStringLiteral("PAR_ID integer not null default 0")};
    changeCols << valueColumnDefs();
    changeCols << QStringLiteral("EditStatus integer not null default 0")
               << QStringLiteral("UserLPE_ID integer not null default 0")
               << QStringLiteral("TYPSQL integer not null default 0") << QStringLiteral("MUTTimeStamp datetime")
               << QStringLiteral("SUB_ID integer not null default 0") << QStringLiteral("Verarbeitet datetime")
               << QStringLiteral("Fehler text") << QStringLiteral("ErgebnisOBJ_ID integer");
    ddl << QStringLiteral("CREATE TABLE IF NOT EXISTS QXU_Aenderungen (%1)").arg(changeCols.join(QStringLiteral(", ")));
    ddl << QStringLiteral("CREATE INDEX IF NOT EXISTS QXU_Aenderungen_guid ON QXU_Aenderungen (GUIDEintrag)");
    // processPendingLocked looks for change rows by EditStatus 3 on every write, which this index
    // serves.
    ddl << QStringLiteral("CREATE INDEX IF NOT EXISTS QXU_Aenderungen_status ON QXU_Aenderungen (EditStatus)");

    ddl << QStringLiteral(
        "CREATE TABLE IF NOT EXISTS QXU_Dateien (ID integer primary key autoincrement, "
        "MandantID integer not null default 0, DAT_PLD_ID integer not null default 0, "
        "DAT_OBJ_ID integer not null default 0, DAT_IstUnterschrift integer not null default 0, "
        "DAT_Typ text not null default '', DAT_FileName text not null default '', DAT_Status integer not null default "
        "0, "
        "DAT_TimeStamp datetime, DAT_LPE_ID integer not null default 0, DAT_FileNameInCloud text not null default '', "
        "DAT_Registriert integer not null default 0)");
    // Serves the scan for rows with DAT_Registriert 0, which processPendingLocked repeats after
    // each write.
    ddl << QStringLiteral("CREATE INDEX IF NOT EXISTS QXU_Dateien_reg ON QXU_Dateien (DAT_Registriert)");

    inTransaction(*m_con, [&] {
        for (const QString &s : ddl)
            m_con->exec(s);
    });
}

// SQL access

// The stand-in's own statements take one map that serves a row's several
// statements (probe, update, insert): each binds the entries its SQL names.
static void bindNamedOnes(Query &q, const QVariantMap &params)
{
    // Only the names that the SQL uses are bound, compared without case. The first matching map
    // key wins, in the map's key order. Entries the SQL does not name are ignored, and names with
    // no entry stay unbound.
    const QStringList namen = platform::sql::parameterNames(q.sql());
    for (const QString &n : namen)
        for (auto it = params.begin(); it != params.end(); ++it)
            if (it.key().compare(n, Qt::CaseInsensitive) == 0) {
                q.setParam(n, it.value());
                break;
            }
}

// The caller must hold m_lock. Each row becomes a map from column name to value, so two columns
// with the same name leave only one entry.
QList<QVariantMap> CloudStore::selectLocked(const QString &sql, const QVariantMap &params)
{
    Query q(m_con.get());
    q.setSql(sql);
    bindNamedOnes(q, params);
    q.open();
    QList<QVariantMap> rows;
    while (!q.eof()) {
        QVariantMap row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row.insert(q.fieldNames()[i], q.fields(i).value());
        rows << row;
        q.next();
    }
    return rows;
}

int CloudStore::execLocked(const QString &sql, const QVariantMap &params)
{
    Query q(m_con.get());
    q.setSql(sql);
    bindNamedOnes(q, params);
    q.execSql();
    return q.rowsAffected();
}

// Unlike exec, a read does not trigger the processing of pending changes.
QList<QVariantMap> CloudStore::select(const QString &sql, const QVariantMap &params)
{
    std::lock_guard guard(m_lock);
    return selectLocked(sql, params);
}

int CloudStore::exec(const QString &sql, const QVariantMap &params)
{
    std::lock_guard guard(m_lock);
    // Any change row or file row this statement left waiting is applied under the same lock before
    // the call returns.
    const int n = execLocked(sql, params);
    processPendingLocked();
    return n;
}

StatementResult CloudStore::execute(const QString &sql, const QVariantMap &params, bool wantRows)
{
    std::lock_guard guard(m_lock);
    StatementResult result;
    Query q(m_con.get());
    // The client's SQL first passes rewriteSql. Unlike bindNamedOnes, every parameter given is
    // set, whether or not the SQL names it.
    q.setSql(rewriteSql(sql));
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    // A row read leaves pending changes alone. Only a write runs processPendingLocked.
    if (wantRows) {
        q.open();
        result.columns = q.fieldNames();
        result.rows.reserve(static_cast<size_t>(q.recordCount()));
        while (!q.eof()) {
            std::vector<QVariant> row;
            row.reserve(static_cast<size_t>(q.fieldCount()));
            for (int i = 0; i < q.fieldCount(); ++i)
                row.push_back(q.fields(i).value());
            result.rows.push_back(std::move(row));
            q.next();
        }
    } else {
        q.execSql();
        result.rowsAffected = q.rowsAffected();
        // The server side of the change protocol runs once the client's
        // statement is committed.
        processPendingLocked();
    }
    return result;
}

// std::nullopt means the caller should send the statement through execute() instead. Only a
// SqlError thrown while taking the connection is caught here.
std::optional<std::string> CloudStore::selectJson(const QString &sql, const QVariantMap &params, bool binaer)
{
    // Whatever this fast path does not take (several statements, writes,
    // values other than plain numbers and texts, names the SQL lacks) goes
    // the ordinary way through execute(). It runs on a read connection of
    // its own, beside other reads and the writer: without m_lock. A read
    // transaction starts at the statement's first step and sees every write
    // committed by then (writes commit before they give m_lock back).
    std::unique_ptr<platform::sql::Connection> con;
    try {
        con = takeReadConnection();
    } catch (const SqlError &e) {
        qCWarning(lcCloud) << "no read connection, the statement takes the writer's:" << e.what();
        return std::nullopt;
    }
    std::optional<std::string> answer = selectJsonOn(*con, sql, params, binaer);
    // Reached when selectJsonOn returns, whether with an answer or with nullopt, since it catches
    // its own SqlError. Any other exception leaves without this step, and the pointer's destructor
    // closes the connection.
    giveBackReadConnection(std::move(con));
    return answer;
}

std::optional<std::string> CloudStore::selectJsonOn(platform::sql::Connection &con, const QString &sql,
                                                    const QVariantMap &params, bool binaer)
{
    try {
        platform::sql::Cursor cursor(con, rewriteSql(sql));
        // Any statement that would write, as SQLite reports it, goes back to the writer.
        if (!cursor.readOnly())
            return std::nullopt;
        QSet<QString> bound;
        for (int i = 1; i <= cursor.parameterCount(); ++i) {
            const QString name = cursor.parameterName(i);
            // Only :name parameters can be matched to map keys. Positional ones or other prefixes
            // fall back.
            if (!name.startsWith(u':'))
                return std::nullopt;
            const QString key = name.mid(1);
            QVariant v;
            for (auto it = params.begin(); it != params.end(); ++it)
                if (it.key().compare(key, Qt::CaseInsensitive) == 0) {
                    v = it.value();
                    bound.insert(it.key());
                    break;
                }
            // Numbers, texts and missing or null values are bound here. A non-null value of any
            // other type sends the whole statement to execute(), which binds it its own way.
            switch (v.typeId()) {
            case QMetaType::UnknownType:
            case QMetaType::Nullptr:
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::Double:
            case QMetaType::QString:
                break;
            default:
                if (!v.isNull())
                    return std::nullopt; // dates, blobs and the rest: as execute() binds them
            }
            cursor.bind(i, v);
        }
        // Every supplied parameter must be used by the SQL. Example: with params a and b but only
        // :a in the SQL, one is bound against two given, so the statement falls back.
        if (bound.size() != params.size())
            return std::nullopt;
        // The test hold: the read begins (in a transaction, so its state of
        // the file and its read lock stay until it ends) and waits.
        const bool held = holdRead(sql);
        if (held) {
            // BEGIN alone is deferred and takes no lock. The SELECT starts the read, so the
            // snapshot and its read lock are held from this point until commit or rollback.
            con.exec(QStringLiteral("BEGIN; SELECT count(*) FROM sqlite_master;"));
            waitWhileHeld();
        }
        std::string out;
        try {
            if (binaer)
                ergebnisBinaerAusCursor(cursor, out);
            else
                ergebnisJsonAusCursor(cursor, out);
        } catch (...) {
            if (held)
                con.rollback();
            throw;
        }
        if (held)
            con.commit();
        return out;
    } catch (const SqlError &e) {
        qCDebug(lcCloud) << "streaming read not taken:" << e.what();
        return std::nullopt;
    }
}

// change protocol

int CloudStore::processPending()
{
    std::lock_guard guard(m_lock);
    return processPendingLocked();
}

// The whole list is read first and then applied in ID order. Each change ends with EditStatus 4,
// so a later call does not apply it again. Only changes are counted, failed ones included, not
// registered files.
int CloudStore::processPendingLocked()
{
    int applied = 0;
    for (const QVariantMap &change :
         selectLocked(QStringLiteral("SELECT * FROM QXU_Aenderungen WHERE EditStatus = 3 ORDER BY ID"), {})) {
        applyChange(change);
        ++applied;
    }
    // A file whose registration failed keeps DAT_Registriert 0 and is tried again on the next
    // write.
    for (const QVariantMap &file :
         selectLocked(QStringLiteral("SELECT * FROM QXU_Dateien WHERE DAT_Registriert = 0 ORDER BY ID"), {}))
        registerFile(file);
    return applied;
}

void CloudStore::applyChange(const QVariantMap &change)
{
    const int m = change.value(QStringLiteral("MandantID")).toInt();
    const int pld = change.value(QStringLiteral("PLD_ID")).toInt();
    const int obj = change.value(QStringLiteral("OBJ_ID")).toInt();
    const int sub = change.value(QStringLiteral("SUB_ID")).toInt();
    const int typ = change.value(QStringLiteral("TYPSQL")).toInt();
    const qint64 id = change.value(QStringLiteral("ID")).toLongLong();

    QString fehler;
    QVariant ergebnis;
    try {
        inTransaction(*m_con, [&] {
            // The texts arrive scrambled with the company's numbers and are
            // stored as they are.
            QVariantMap values;
            for (const QString &c : changeValueColumns())
                values.insert(c, change.value(c));
            // The value of the list's first text field becomes Sortierung and Header. A missing or
            // null value becomes empty text.
            const QString hf = headerFieldOf(m, pld);
            const QVariant headerValue = values.value(hf);
            const QVariant header = isNull(headerValue) ? QVariant(QString()) : headerValue;

            const QVariantMap keys{{QStringLiteral("m"), m},
                                   {QStringLiteral("p"), pld},
                                   {QStringLiteral("o"), obj},
                                   {QStringLiteral("s"), sub}};
            const bool exists = !selectLocked(QStringLiteral("SELECT 1 FROM QXU_SyncTabelle WHERE MandantID = :m "
                                                             "AND PLD_ID = :p AND OBJ_ID = :o AND SUB_ID = :s"),
                                              keys)
                                     .isEmpty();
            if (typ == 1) {
                ergebnis = insertChangedRecord(change, values, header);
            } else if (typ == 2) {
                if (!exists) {
                    fehler = QStringLiteral("record not found");
                    // Leaving the lambda ends the work before anything has been written. Fehler
                    // still gets its message in the final update below.
                    return;
                }
                updateChangedRecord(keys, values, header);
                ergebnis = obj;
            } else if (typ == 3) {
                if (!exists) {
                    fehler = QStringLiteral("record not found");
                    return;
                }
                execLocked(QStringLiteral("UPDATE QXU_SyncTabelle SET FlagGeloescht = 1 WHERE MandantID = :m "
                                          "AND PLD_ID = :p AND OBJ_ID = :o AND SUB_ID = :s"),
                           keys);
                ergebnis = obj;
            } else if (typ == 4 || typ > 1000) {
                // A signature or a list function: recorded; the records stay as they are.
                ergebnis = obj;
            } else {
                fehler = QStringLiteral("unknown kind of change %1").arg(typ);
            }
        });
    } catch (const std::exception &e) {
        // A throw from inTransaction ends up here, so the change is still marked done below, with
        // the error text in Fehler.
        fehler = QString::fromUtf8(e.what());
    }
    // Runs after the transaction, whatever its outcome. Fehler is null on success, and
    // ErgebnisOBJ_ID holds the new OBJ_ID for an insert and the change's OBJ_ID otherwise.
    execLocked(QStringLiteral("UPDATE QXU_Aenderungen SET EditStatus = 4, Verarbeitet = %1, Fehler = :f, "
                              "ErgebnisOBJ_ID = :e WHERE ID = :id")
                   .arg(QLatin1String(kNow)),
               {{QStringLiteral("f"), fehler.isEmpty() ? QVariant() : QVariant(fehler)},
                {QStringLiteral("e"), ergebnis},
                {QStringLiteral("id"), id}});
}

int CloudStore::insertChangedRecord(const QVariantMap &change, QVariantMap values, const QVariant &header)
{
    const int m = change.value(QStringLiteral("MandantID")).toInt();
    const int pld = change.value(QStringLiteral("PLD_ID")).toInt();
    const int sub = change.value(QStringLiteral("SUB_ID")).toInt();
    // The new object number counts every row of that company and list, across all sub keys and
    // deleted rows too. Example: with OBJ_IDs 3 and 7 present, the result is 8; with no rows it is
    // 1. The OBJ_ID of the change row is not used.
    const QList<QVariantMap> r =
        selectLocked(QStringLiteral("SELECT ifnull(max(OBJ_ID), 0) + 1 AS n FROM QXU_SyncTabelle "
                                    "WHERE MandantID = :m AND PLD_ID = :p"),
                     {{QStringLiteral("m"), m}, {QStringLiteral("p"), pld}});
    const int newObj = r.first().value(QStringLiteral("n")).toInt();
    QStringList names = changeValueColumns();
    names << QStringLiteral("Sortierung") << QStringLiteral("Header");
    QStringList placeholders;
    for (const QString &c : names)
        placeholders << u':' + c;
    values.insert(QStringLiteral("Sortierung"), header);
    values.insert(QStringLiteral("Header"), header);
    // The key parameters start with x so they cannot clash with placeholders named after value
    // columns. No MUTZahl is given, so the insert trigger assigns one.
    values.insert(QStringLiteral("xm"), m);
    values.insert(QStringLiteral("xp"), pld);
    values.insert(QStringLiteral("xo"), newObj);
    values.insert(QStringLiteral("xpar"), change.value(QStringLiteral("PAR_ID")).toInt());
    values.insert(QStringLiteral("xs"), sub);
    execLocked(QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, SUB_ID, "
                              "FlagGeloescht, %1) VALUES (:xm, :xp, :xo, :xpar, :xs, 0, %2)")
                   .arg(names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
               values);
    return newObj;
}

void CloudStore::updateChangedRecord(const QVariantMap &keys, QVariantMap values, const QVariant &header)
{
    QStringList sets;
    for (const QString &c : changeValueColumns())
        sets << c + QStringLiteral(" = :") + c;
    // Every value column is written, null ones too, and FlagGeloescht goes back to 0, so an update
    // brings a deleted row back.
    sets << QStringLiteral("Sortierung = :Sortierung") << QStringLiteral("Header = :Header")
         << QStringLiteral("FlagGeloescht = 0");
    values.insert(QStringLiteral("Sortierung"), header);
    values.insert(QStringLiteral("Header"), header);
    // The record's keys m, p, o and s.
    values.insert(keys);
    execLocked(QStringLiteral("UPDATE QXU_SyncTabelle SET %1 WHERE MandantID = :m AND PLD_ID = :p "
                              "AND OBJ_ID = :o AND SUB_ID = :s")
                   .arg(sets.join(QStringLiteral(", "))),
               values);
}

// Turns a file row into a data row of the file register list, using the file's ID as OBJ_ID and 0
// as sub key. The texts pass through putDataRowLocked, which scrambles those among the scrambled
// columns. The row is written and marked registered in one transaction.
void CloudStore::registerFile(const QVariantMap &file)
{
    const int m = file.value(QStringLiteral("MandantID")).toInt();
    const int id = file.value(QStringLiteral("ID")).toInt();
    try {
        inTransaction(*m_con, [&] {
            const QString name = file.value(QStringLiteral("DAT_FileName")).toString();
            putDataRowLocked(m, tables::listid::FileRegister, id,
                             {{QStringLiteral("PAR_ID"), file.value(QStringLiteral("DAT_OBJ_ID")).toInt()},
                              {QStringLiteral("Zahl1"), file.value(QStringLiteral("DAT_PLD_ID")).toDouble()},
                              {QStringLiteral("Zahl2"), file.value(QStringLiteral("DAT_IstUnterschrift")).toDouble()},
                              {QStringLiteral("Zahl3"), file.value(QStringLiteral("DAT_LPE_ID")).toDouble()},
                              {QStringLiteral("Text1"), file.value(QStringLiteral("DAT_Typ")).toString()},
                              {QStringLiteral("Text2"), name},
                              {QStringLiteral("Text3"), file.value(QStringLiteral("DAT_FileNameInCloud")).toString()},
                              {QStringLiteral("Datum1"), file.value(QStringLiteral("DAT_TimeStamp"))},
                              {QStringLiteral("Sortierung"), name},
                              {QStringLiteral("Header"), name}},
                             0);
            execLocked(QStringLiteral("UPDATE QXU_Dateien SET DAT_Registriert = 1 WHERE ID = :id"),
                       {{QStringLiteral("id"), id}});
        });
    } catch (const std::exception &e) {
        // Left unregistered; the next statement tries again.
        qCWarning(lcCloud) << "registering file" << id << "of company" << m << "failed:" << QString::fromUtf8(e.what());
    }
}

// companies, users

void CloudStore::addMandant(const MandantInfo &mi)
{
    std::lock_guard guard(m_lock);
    // An upsert by Mandant_ID. LastServerDT is set only when the row is new, and
    // Mandant_SyncVersion is not in the update list, so an existing company keeps both. A PIN
    // already held by another company still violates the unique rule.
    execLocked(
        QStringLiteral(
            "INSERT INTO Mandant (Mandant_ID, Mandant_PIN, Mandant_Kennwort, Mandant_inaktiv, Mandant_ServerVersion, "
            "LastServerDT, Mandant_Firma, Mandant_Status, Mandant_Crypto1, Mandant_Crypto2, Mandant_Crypto3) "
            "VALUES (:id, :pin, :pw, :inaktiv, :sv, %1, :firma, :status, :c1, :c2, :c3) "
            "ON CONFLICT(Mandant_ID) DO UPDATE SET Mandant_PIN = excluded.Mandant_PIN, "
            "Mandant_Kennwort = excluded.Mandant_Kennwort, Mandant_inaktiv = excluded.Mandant_inaktiv, "
            "Mandant_ServerVersion = excluded.Mandant_ServerVersion, Mandant_Firma = excluded.Mandant_Firma, "
            "Mandant_Status = excluded.Mandant_Status, Mandant_Crypto1 = excluded.Mandant_Crypto1, "
            "Mandant_Crypto2 = excluded.Mandant_Crypto2, Mandant_Crypto3 = excluded.Mandant_Crypto3")
            .arg(QLatin1String(kNow)),
        {{QStringLiteral("id"), mi.id},
         {QStringLiteral("pin"), mi.pin},
         {QStringLiteral("pw"), mi.kennwort},
         {QStringLiteral("inaktiv"), mi.inaktiv ? 1 : 0},
         {QStringLiteral("sv"), mi.serverVersion},
         {QStringLiteral("firma"), mi.firma},
         {QStringLiteral("status"), mi.status},
         {QStringLiteral("c1"), mi.crypto1},
         {QStringLiteral("c2"), mi.crypto2},
         {QStringLiteral("c3"), mi.crypto3}});
}

std::optional<MandantInfo> CloudStore::mandant(int mandantID)
{
    std::lock_guard guard(m_lock);
    const auto rows = selectLocked(QStringLiteral("SELECT * FROM Mandant WHERE Mandant_ID = :id"),
                                   {{QStringLiteral("id"), mandantID}});
    // An unknown company gives no value rather than a default record.
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantMap &r = rows.first();
    MandantInfo mi;
    mi.id = mandantID;
    mi.pin = r.value(QStringLiteral("Mandant_PIN")).toInt();
    mi.kennwort = r.value(QStringLiteral("Mandant_Kennwort")).toString();
    mi.firma = r.value(QStringLiteral("Mandant_Firma")).toString();
    mi.serverVersion = r.value(QStringLiteral("Mandant_ServerVersion")).toInt();
    mi.status = r.value(QStringLiteral("Mandant_Status")).toInt();
    mi.inaktiv = r.value(QStringLiteral("Mandant_inaktiv")).toInt() != 0;
    mi.crypto1 = r.value(QStringLiteral("Mandant_Crypto1")).toInt();
    mi.crypto2 = r.value(QStringLiteral("Mandant_Crypto2")).toInt();
    mi.crypto3 = r.value(QStringLiteral("Mandant_Crypto3")).toInt();
    return mi;
}

void CloudStore::setServerVersion(int mandantID, int version)
{
    std::lock_guard guard(m_lock);
    // An unknown company changes no row and raises no error.
    execLocked(QStringLiteral("UPDATE Mandant SET Mandant_ServerVersion = :v WHERE Mandant_ID = :id"),
               {{QStringLiteral("v"), version}, {QStringLiteral("id"), mandantID}});
}

void CloudStore::setMandantInaktiv(int mandantID, bool inaktiv)
{
    std::lock_guard guard(m_lock);
    execLocked(QStringLiteral("UPDATE Mandant SET Mandant_inaktiv = :v WHERE Mandant_ID = :id"),
               {{QStringLiteral("v"), inaktiv ? 1 : 0}, {QStringLiteral("id"), mandantID}});
}

int CloudStore::syncVersion(int mandantID)
{
    // Asked by every sync run at its start: a read beside the others, not
    // behind a page read or a write at m_lock.
    auto con = takeReadConnection();
    int v = -1;
    {
        // The inner scope ends the query before the connection goes back. A pooled connection
        // therefore holds no open statement, and the connection is not found mid-transaction.
        Query q(con.get());
        q.setSql(QStringLiteral("SELECT Mandant_SyncVersion FROM Mandant WHERE Mandant_ID = :id"));
        q.setParam(QStringLiteral("id"), mandantID);
        q.open();
        if (!q.eof())
            v = q.fields(0).asInteger();
    }
    giveBackReadConnection(std::move(con));
    return v;
}

void CloudStore::addUser(int mandantID, int userID, const QString &kurz, const QString &passwordPlain,
                         const QString &userName, int berID, int userBO)
{
    // The password is scrambled with the standard cipher, not the company's numbers. Going through
    // putDefinition means the triggers raise the company's version.
    putDefinition(QStringLiteral("QXU_User"), mandantID,
                  {{QStringLiteral("USR_UserID"), userID},
                   {QStringLiteral("USR_Kurz"), kurz},
                   {QStringLiteral("USR_UserPW"), TVerschluesseln::CreateWithStandart().Verschluesseln(passwordPlain)},
                   {QStringLiteral("USR_UserName"), userName},
                   {QStringLiteral("USR_BER_ID"), berID},
                   {QStringLiteral("USR_UserBO"), userBO}});
}

// definitions

void CloudStore::putDefinition(const QString &table, int mandantID, const QVariantMap &values)
{
    // Both checks run before m_lock is taken. The key must be among the values, in any case,
    // because it decides between update and insert.
    const tables::DefTabelle *t = tables::definitionsTabelle(table);
    if (!t)
        throw SqlError(QStringLiteral("not a definition table: %1").arg(table));
    const QString &key = t->schluessel;
    QString keyName;
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            keyName = it.key();
    if (keyName.isEmpty())
        throw SqlError(QStringLiteral("%1 needs its key %2").arg(table, key));

    std::lock_guard guard(m_lock);
    Query probe(m_con.get());
    // LIMIT 0 returns no rows, only the column names. Each given key is mapped through them to the
    // table's own spelling. An unknown column, MandantID or SyncVersion throws, because those two
    // come from the arguments and the triggers.
    probe.setSql(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(t->name));
    probe.open();
    // The x prefix keeps the company and key parameters apart from any column name used as a
    // placeholder.
    QVariantMap params{{QStringLiteral("xMandantID"), mandantID}, {QStringLiteral("xKey"), values.value(keyName)}};
    QStringList cols;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int idx = probe.fieldIndex(it.key());
        if (idx < 0 || it.key().compare(QLatin1String("MandantID"), Qt::CaseInsensitive) == 0
            || it.key().compare(QLatin1String("SyncVersion"), Qt::CaseInsensitive) == 0)
            throw SqlError(QStringLiteral("%1 has no column %2").arg(table, it.key()));
        cols << probe.fieldNames()[idx];
        params.insert(probe.fieldNames()[idx], it.value());
    }
    // The probe and the write share one transaction. The key column is among cols, so an update
    // sets it to its own value.
    inTransaction(*m_con, [&] {
        const bool exists =
            !selectLocked(
                 QStringLiteral("SELECT 1 FROM %1 WHERE MandantID = :xMandantID AND %2 = :xKey").arg(t->name, key),
                 params)
                 .isEmpty();
        if (exists) {
            QStringList sets;
            for (const QString &c : cols)
                sets << c + QStringLiteral(" = :") + c;
            execLocked(QStringLiteral("UPDATE %1 SET %2 WHERE MandantID = :xMandantID AND %3 = :xKey")
                           .arg(t->name, sets.join(QStringLiteral(", ")), key),
                       params);
        } else {
            QStringList ph;
            for (const QString &c : cols)
                ph << u':' + c;
            execLocked(QStringLiteral("INSERT INTO %1 (MandantID, %2) VALUES (:xMandantID, %3)")
                           .arg(t->name, cols.join(QStringLiteral(", ")), ph.join(QStringLiteral(", "))),
                       params);
        }
    });
}

void CloudStore::removeDefinition(const QString &table, int mandantID, int key)
{
    const tables::DefTabelle *t = tables::definitionsTabelle(table);
    if (!t)
        throw SqlError(QStringLiteral("not a definition table: %1").arg(table));
    std::lock_guard guard(m_lock);
    // The delete trigger raises the company's version. A key that does not exist deletes nothing
    // and raises no error.
    execLocked(QStringLiteral("DELETE FROM %1 WHERE MandantID = :m AND %2 = :k").arg(t->name, t->schluessel),
               {{QStringLiteral("m"), mandantID}, {QStringLiteral("k"), key}});
}

// data rows

TVerschluesseln CloudStore::cipher(int mandantID)
{
    // The caller holds m_lock. A company that is not found gets a cipher with all three numbers 0.
    const auto rows = selectLocked(QStringLiteral("SELECT Mandant_Crypto1 a, Mandant_Crypto2 b, Mandant_Crypto3 c "
                                                  "FROM Mandant WHERE Mandant_ID = :id"),
                                   {{QStringLiteral("id"), mandantID}});
    if (rows.isEmpty())
        return TVerschluesseln(0, 0, 0, false);
    const QVariantMap &r = rows.first();
    return TVerschluesseln(r.value(QStringLiteral("a")).toInt(), r.value(QStringLiteral("b")).toInt(),
                           r.value(QStringLiteral("c")).toInt(), false);
}

QString CloudStore::scramble(int mandantID, const QString &plain)
{
    std::lock_guard guard(m_lock);
    return cipher(mandantID).Verschluesseln(plain);
}

QString CloudStore::headerFieldOf(int mandantID, int pldID)
{
    // The list's first Text field, in field order and then by key, names its header column. With
    // no such field, or a name that is not a data column, Text1 is used.
    const auto rows = selectLocked(QStringLiteral("SELECT PFD_FeldName FROM QXU_FelderDef WHERE MandantID = :m "
                                                  "AND PFD_PLD_ID = :p AND PFD_FeldName LIKE 'Text%' "
                                                  "ORDER BY PFD_Reihenfolge, PFD_KEY LIMIT 1"),
                                   {{QStringLiteral("m"), mandantID}, {QStringLiteral("p"), pldID}});
    const QString f = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("PFD_FeldName")).toString();
    return dataColumns().contains(f.toLower()) ? dataColumns().value(f.toLower()) : QStringLiteral("Text1");
}

qint64 CloudStore::putDataRow(int mandantID, int pldID, int objID, const QVariantMap &values, int subID)
{
    std::lock_guard guard(m_lock);
    // The lock is taken before the transaction opens, so no other writer statement falls inside
    // it.
    return inTransaction(*m_con, [&] { return putDataRowLocked(mandantID, pldID, objID, values, subID); });
}

qint64 CloudStore::putDataRowLocked(int mandantID, int pldID, int objID, const QVariantMap &values, int subID)
{
    const TVerschluesseln c = cipher(mandantID);
    static const QSet<QString> texts = [] {
        QSet<QString> s;
        for (const QString &t : textColumns())
            s.insert(t);
        return s;
    }();
    QVariantMap params{{QStringLiteral("xm"), mandantID},
                       {QStringLiteral("xp"), pldID},
                       {QStringLiteral("xo"), objID},
                       {QStringLiteral("xs"), subID}};
    QStringList cols;
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Each key maps through dataColumns to its stored spelling. Key columns and any other name
        // throw, which aborts the caller's transaction.
        const QString col = dataColumns().value(it.key().toLower());
        if (col.isEmpty())
            throw SqlError(QStringLiteral("QXU_SyncTabelle has no settable column %1").arg(it.key()));
        QVariant v = it.value();
        // Only non-null values in scrambled columns are scrambled, so null stays null.
        if (texts.contains(col) && !isNull(v))
            v = c.Verschluesseln(v.toString());
        cols << col;
        params.insert(col, v);
    }
    // Sortierung and Header follow the list's first text field unless given.
    const QString hf = headerFieldOf(mandantID, pldID);
    if (params.contains(hf)) {
        for (const QString &h : {QStringLiteral("Sortierung"), QStringLiteral("Header")}) {
            if (!params.contains(h)) {
                cols << h;
                params.insert(h, isNull(params.value(hf)) ? QVariant(QString()) : params.value(hf));
            }
        }
    }

    const QString where = QStringLiteral("MandantID = :xm AND PLD_ID = :xp AND OBJ_ID = :xo AND SUB_ID = :xs");
    const bool exists = !selectLocked(QStringLiteral("SELECT 1 FROM QXU_SyncTabelle WHERE ") + where, params).isEmpty();
    if (exists) {
        // PAR_ID = PAR_ID keeps the SET list valid when values is empty. The update then still
        // fires the trigger and gives the row a new MUTZahl.
        QStringList sets{QStringLiteral("PAR_ID = PAR_ID")};
        for (const QString &col : cols)
            sets << col + QStringLiteral(" = :") + col;
        execLocked(QStringLiteral("UPDATE QXU_SyncTabelle SET %1 WHERE %2").arg(sets.join(QStringLiteral(", ")), where),
                   params);
    } else {
        QStringList ph;
        for (const QString &col : cols)
            ph << u':' + col;
        const QString extraCols = cols.isEmpty() ? QString() : QStringLiteral(", ") + cols.join(QStringLiteral(", "));
        const QString extraPh = ph.isEmpty() ? QString() : QStringLiteral(", ") + ph.join(QStringLiteral(", "));
        execLocked(QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, SUB_ID%1) "
                                  "VALUES (:xm, :xp, :xo, :xs%2)")
                       .arg(extraCols, extraPh),
                   params);
    }
    // Reads back the MUTZahl that the triggers assigned, so the caller learns the change number
    // this write produced.
    const auto rows = selectLocked(QStringLiteral("SELECT MUTZahl FROM QXU_SyncTabelle WHERE ") + where, params);
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("MUTZahl")).toLongLong();
}

qint64 CloudStore::flagDataRowDeleted(int mandantID, int pldID, int objID, int subID)
{
    // Goes through putDataRow, so a row that does not exist is created already flagged, and the
    // row gets a new MUTZahl.
    return putDataRow(mandantID, pldID, objID, {{QStringLiteral("FlagGeloescht"), 1}}, subID);
}

void CloudStore::removeDataRow(int mandantID, int pldID, int objID, int subID)
{
    std::lock_guard guard(m_lock);
    // A real delete: QXU_SyncTabelle has no delete trigger, so the counter does not move.
    execLocked(QStringLiteral("DELETE FROM QXU_SyncTabelle WHERE MandantID = :m AND PLD_ID = :p AND OBJ_ID = :o "
                              "AND SUB_ID = :s"),
               {{QStringLiteral("m"), mandantID},
                {QStringLiteral("p"), pldID},
                {QStringLiteral("o"), objID},
                {QStringLiteral("s"), subID}});
}

void CloudStore::bulkInsertDataRows(int mandantID, int pldID, int count, int firstObjID)
{
    if (count <= 0)
        return;
    std::lock_guard guard(m_lock);
    const TVerschluesseln c = cipher(mandantID);
    const QString hf = headerFieldOf(mandantID, pldID);
    inTransaction(*m_con, [&] {
        // Reserves a range by raising the counter once. Example: with the counter at 100 and count
        // 3, it becomes 103 and the rows take 101 to 103. Explicit MUTZahl values keep the insert
        // trigger from firing.
        execLocked(QStringLiteral("UPDATE ServerZaehler SET Wert = Wert + :n WHERE Name = 'MUTZahl'"),
                   {{QStringLiteral("n"), count}});
        const qint64 last = selectLocked(QStringLiteral("SELECT Wert FROM ServerZaehler WHERE Name = 'MUTZahl'"), {})
                                .first()
                                .value(QStringLiteral("Wert"))
                                .toLongLong();
        qint64 mut = last - count + 1;
        const QString head = QStringLiteral(
            "INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, Sortierung, Header, Text1, Text2, Text3, "
            "Zahl1, Zahl2, Datum1, Memo1, FlagGeloescht, SUB_ID, MUTZahl) VALUES ");
        // One timestamp for the whole call, written into Datum1 of every row.
        const QString date = platform::dateTimeToSqlText(QDateTime::currentDateTime());
        // Rows go out 200 per INSERT. Example: 450 rows make three statements of 200, 200 and 50.
        // The OBJ_IDs run from firstObjID upward, and a clash with an existing key fails the whole
        // transaction.
        constexpr int kBatch = 200;
        for (int done = 0; done < count;) {
            QStringList rows;
            const int n = qMin(kBatch, count - done);
            for (int k = 0; k < n; ++k, ++done, ++mut) {
                const int obj = firstObjID + done;
                // The number is padded to six digits, e.g. object 42 gives Datensatz 000042. Zahl2
                // below is obj % 10 + 0.5, so object 23 gets 3.5.
                const QString name = QStringLiteral("Datensatz %1").arg(obj, 6, 10, QLatin1Char('0'));
                const QString t1 = c.Verschluesseln(name);
                const QString t2 = c.Verschluesseln(QStringLiteral("Ort %1").arg(obj % 97));
                const QString t3 = c.Verschluesseln(QStringLiteral("Nummer %1").arg(obj));
                const QString memo = c.Verschluesseln(QStringLiteral("Bemerkung zu Datensatz %1").arg(obj));
                // Sortierung and Header take the text of the list's header field, which is Text2
                // or Text3 when so defined and Text1 otherwise.
                const QString header = hf == QLatin1String("Text2") ? t2 : hf == QLatin1String("Text3") ? t3 : t1;
                // Joined, not arg() in a chain: a text holding "%1" would be
                // taken for a placeholder by the next arg().
                rows << QStringLiteral("(")
                            + QStringList{QString::number(mandantID),
                                          QString::number(pldID),
                                          QString::number(obj),
                                          QStringLiteral("0"),
                                          sqlLiteral(header),
                                          sqlLiteral(header),
                                          sqlLiteral(t1),
                                          sqlLiteral(t2),
                                          sqlLiteral(t3),
                                          QString::number(obj),
                                          QString::number(obj % 10 + 0.5),
                                          sqlLiteral(date),
                                          sqlLiteral(memo),
                                          QStringLiteral("0"),
                                          QStringLiteral("0"),
                                          QString::number(mut)}
                                  .join(QStringLiteral(", "))
                            + QStringLiteral(")");
            }
            m_con->exec(head + rows.join(QStringLiteral(", ")));
        }
    });
}

std::optional<QVariantMap> CloudStore::dataRow(int mandantID, int pldID, int objID, int subID)
{
    std::lock_guard guard(m_lock);
    const auto rows = selectLocked(QStringLiteral("SELECT * FROM QXU_SyncTabelle WHERE MandantID = :m AND PLD_ID = :p "
                                                  "AND OBJ_ID = :o AND SUB_ID = :s"),
                                   {{QStringLiteral("m"), mandantID},
                                    {QStringLiteral("p"), pldID},
                                    {QStringLiteral("o"), objID},
                                    {QStringLiteral("s"), subID}});
    if (rows.isEmpty())
        return std::nullopt;
    // SELECT * returns every column, and the scrambled ones come back unscrambled with the
    // company's cipher.
    QVariantMap r = rows.first();
    const TVerschluesseln c = cipher(mandantID);
    for (const QString &t : textColumns())
        if (!isNull(r.value(t)))
            r.insert(t, c.Entschluesseln(r.value(t).toString()));
    return r;
}

QList<QVariantMap> CloudStore::dataRows(int mandantID, int pldID)
{
    std::lock_guard guard(m_lock);
    // Includes rows flagged deleted, ordered by object and then sub key, with texts unscrambled as
    // in dataRow.
    QList<QVariantMap> rows = selectLocked(QStringLiteral("SELECT * FROM QXU_SyncTabelle WHERE MandantID = :m "
                                                          "AND PLD_ID = :p ORDER BY OBJ_ID, SUB_ID"),
                                           {{QStringLiteral("m"), mandantID}, {QStringLiteral("p"), pldID}});
    const TVerschluesseln c = cipher(mandantID);
    for (QVariantMap &r : rows)
        for (const QString &t : textColumns())
            if (!isNull(r.value(t)))
                r.insert(t, c.Entschluesseln(r.value(t).toString()));
    return rows;
}

qint64 CloudStore::maxMUTZahl()
{
    std::lock_guard guard(m_lock);
    // Takes the highest value over every company's rows, not the counter, so it can lag behind the
    // counter after removeDataRow. It is 0 for an empty table.
    return selectLocked(QStringLiteral("SELECT ifnull(max(MUTZahl), 0) m FROM QXU_SyncTabelle"), {})
        .first()
        .value(QStringLiteral("m"))
        .toLongLong();
}

void CloudStore::putSetting(int mandantID, int objID, const QString &key, int number, const QString &text)
{
    // A row of the company settings list: the key in Text1, which also sorts and heads the row,
    // the number in Zahl1 and the text in Memo1.
    putDataRow(mandantID, tables::listid::CompanySettings, objID,
               {{QStringLiteral("Text1"), key},
                {QStringLiteral("Zahl1"), number},
                {QStringLiteral("Memo1"), text},
                {QStringLiteral("Sortierung"), key},
                {QStringLiteral("Header"), key}});
}

} // namespace cloud
