// Creation and upgrade of the local database: a ladder of numbered steps;
// step N runs on a file whose stored version ("DBVERSION" in INTERNAL) is
// below N, so a new file runs them all and an old one only those it lacks.
//
// Each step runs in one transaction together with the write of its number as
// the stored version. A start that dies midway therefore leaves the file at
// the last completed step, whole, and the next start goes on from there.
// A guarded statement may fail where its work is already there (the column
// exists, the table is gone); a failure that leaves the work undone rolls the
// step back and ends the start, so no table is left half-built and no stored
// login or data row is lost in a table rebuild.

#include "store/dm1.h"

#include "platform/TransactionHolder.h"
#include "platform/logging.h"
#include "tables/DefinitionTabellen.h"
#include "tables/ListIdsFieldTypes.h"
#include "tables/Spalten.h"

#include <functional>

namespace {

using platform::sql::SqlError;

using tables::sp;
using tables::Spalte;
using tables::Tabelle;
using tables::wertSpalten;

const char *const NN0 = "integer not null default 0";

// The tables at the current version, columns in order.
struct Schema {
    Tabelle ListenDef, FelderDef, FilterDef, User, UserGruppen, UserListen, UserFilter, ParentDef, SyncTabelle,
        SyncTabelleEDIT, Aenderungen, Dateien, Grundlagen, LogIn, ListenDetails;

    Schema()
    {
        const auto def = [](const QString &name) { return tables::definitionsTabelle(name)->lokal(); };
        ListenDef = def(QXU_ListenDef);
        FelderDef = def(QXU_FelderDef);
        FilterDef = def(QXU_FilterDef);
        User = def(QXU_User);
        UserGruppen = def(QXU_UserGruppen);
        UserListen = def(QXU_UserListen);
        UserFilter = def(QXU_UserFilter);
        ParentDef = def(QXU_ParentDef);

        SyncTabelle = tables::syncTabelle();

        SyncTabelleEDIT = {QXU_SyncTabelleEDIT,
                           {sp("MandantID", NN0), sp("PLD_ID", NN0), sp("OBJ_ID", NN0), sp("PAR_ID", NN0),
                            sp("Sortierung", "text default ''"), sp("Header", "text default ''")},
                           {}};
        SyncTabelleEDIT.spalten << wertSpalten() << sp("FlagGeloescht", "bit default 0")
                                << sp("EDITGUID", "guid primary key not null") << sp("EDITistNeu", "integer")
                                << sp("EDITstatus", "integer") << sp("LPE_ID", NN0) << sp("MUTTimeStamp", "datetime")
                                << sp("TYPSQL", NN0) << sp("SUB_ID", "int not null default 0");

        Aenderungen = {
            QXU_Aenderungen,
            {sp("MandantID", NN0), sp("PAT_GUID", "guid"), sp("PLD_ID", NN0), sp("OBJ_ID", NN0), sp("PAR_ID", NN0)},
            QStringLiteral("MandantID, PAT_GUID")};
        Aenderungen.spalten << wertSpalten() << sp("LPE_ID", NN0) << sp("EditStatus", NN0)
                            << sp("MUTTimeStamp", "datetime") << sp("TYPSQL", NN0)
                            << sp("SUB_ID", "int not null default 0");

        Dateien = {QXU_Dateien,
                   {sp("ID", "integer primary key autoincrement"), sp("MandantID", NN0), sp("DAT_GUID", "guid"),
                    sp("DAT_PLD_ID", NN0), sp("DAT_OBJ_ID", NN0), sp("DAT_IstUnterschrift", NN0),
                    sp("DAT_Typ", "nvarchar(20) not null default ''"),
                    sp("DAT_FileName", "nvarchar(250) not null default ''"),
                    sp("DAT_Pfad", "nvarchar(2500) not null default ''"), sp("DAT_FTPuploaded", NN0),
                    sp("DAT_TimeStamp", "datetime"), sp("DAT_LPE_ID", NN0),
                    sp("DAT_FileNameInCloud", "varchar(250) not null default ''")},
                   {}};
        Grundlagen = {QXU_Grundlagen,
                      {sp("MandantID", NN0), sp("KEYVALUE", "nvarchar(100) not null"),
                       sp("INTVALUE", "integer default 0"), sp("TXTVALUE", "nvarchar(1000) default ''")},
                      QStringLiteral("MandantID, KEYVALUE")};
        LogIn = {QStringLiteral("MandantenLogIn"),
                 {sp("FirmaPin", NN0), sp("FirmaPW", "nvarchar(50) default ''"),
                  sp("UserKurz", "nvarchar(50) not null default ''"), sp("UserPW", "nvarchar(50) default ''"),
                  sp("FirmaName", "nvarchar(50) default ''"), sp("UserName", "nvarchar(50) default ''"),
                  sp("MandantID", NN0)},
                 QStringLiteral("FirmaPin, UserKurz")};
        ListenDetails = {QStringLiteral("QXU_ListenDetails"),
                         {sp("MandantID", "integer default 0"), sp("PLD_ID", "integer default 0"),
                          sp("PLD_Searchtext", "text not null default ''"),
                          sp("PLD_OrderAscDesc", "int not null default 0")},
                         QStringLiteral("MandantID, PLD_ID")};
    }
};

const Schema &schema()
{
    static const Schema s;
    return s;
}

Spalte columnOf(const Tabelle &t, const QString &name)
{
    for (const Spalte &s : t.spalten)
        if (s.name == name)
            return s;
    throw SqlError(QStringLiteral("no column %1 in %2").arg(name, t.name));
}

// CREATE TABLE with the first n columns; key given: that key instead of the table's own.
QString createSql(const Tabelle &t, int n = -1, const QString &key = {})
{
    QStringList teile;
    const int anzahl = n < 0 ? static_cast<int>(t.spalten.size()) : n;
    for (int i = 0; i < anzahl; ++i)
        teile << t.spalten[i].name + u' ' + t.spalten[i].def;
    const QString k = key.isEmpty() ? t.schluessel : key;
    if (!k.isEmpty())
        teile << QStringLiteral("PRIMARY KEY (") + k + u')';
    return QStringLiteral("CREATE TABLE ") + t.name + QStringLiteral(" (") + teile.join(QStringLiteral(", ")) + u')';
}

const QString kSortIndex = QStringLiteral("QXU_SyncTabelle_idx_Sortierung");

// How a log line names the step it comes from (0: the closing step).
QString stepText(int nr)
{
    return QStringLiteral("schema step %1:").arg(nr);
}

// One run of the ladder on one query of the shared connection.
class LadderRun {
public:
    LadderRun(Tdm &d) : m_d(d), m_q(d.GetQueryInstance()) {}

    int step = 0;

    void before(const QString &anweisung)
    {
        if (m_d.FSchemaVorAnweisung)
            m_d.FSchemaVorAnweisung(step, anweisung);
    }

    // Runs one statement; errors reach the caller.
    void exec(const QString &sql, const QList<QPair<QString, QVariant>> &params = {})
    {
        before(sql);
        m_q->setSql(sql);
        m_q->clearParams();
        for (const auto &p : params)
            m_q->setParam(p.first, p.second);
        m_q->execSql();
    }

    // Runs one statement and ignores its failure when `erledigt` says the
    // work is there anyway (or when no check is given). A failure that took
    // the step's transaction with it always counts.
    void attempt(const QString &sql, const std::function<bool()> &erledigt = {},
                 const QList<QPair<QString, QVariant>> &params = {})
    {
        try {
            exec(sql, params);
        } catch (const std::exception &e) {
            if (!m_q->connection()->inTransaction())
                throw;
            if (erledigt && !erledigt())
                throw;
            qCWarning(lcStore).noquote() << stepText(step)
                                         << "goes on past a failed statement:" << QString::fromUtf8(e.what());
        }
    }

    // A per-row or per-loop guard: the failure is ignored unless it ended
    // the step's transaction.
    void afterError()
    {
        if (!m_q->connection()->inTransaction())
            throw SqlError(QStringLiteral("the schema step lost its transaction"));
    }

    // One step in one transaction; the stored version becomes `version`
    // with the step's last statement (0: left as it is).
    void runStep(int nr, int version, const std::function<void()> &body)
    {
        step = nr;
        platform::sql::TransactionHolder::Options o;
        o.hook = [this](const QString &sql) { before(sql); };
        platform::sql::TransactionHolder tr(m_d.GetQueryInstance(), o);
        body();
        if (version > 0) {
            before(QStringLiteral("INTERNAL DBVERSION := %1").arg(version));
            m_d.InternalSchreibeINT(Schluessel::DBVERSION, version);
        }
        tr.commit();
    }

    // what the file holds

    bool objectExists(const QString &typ, const QString &name)
    {
        auto q = m_d.GetQueryInstance();
        q->setSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = :T AND lower(name) = lower(:N)"));
        q->setParam(QStringLiteral("T"), typ);
        q->setParam(QStringLiteral("N"), name);
        q->open();
        return !q->eof();
    }
    bool tableExists(const QString &name) { return objectExists(QStringLiteral("table"), name); }

    struct ColumnInfo {
        QString name;
        bool notNull = false;
        QString standard; // SQL text of the default; empty: none
    };
    QList<ColumnInfo> columns(const QString &tabelle)
    {
        auto q = m_d.GetQueryInstance();
        q->setSql(QStringLiteral("PRAGMA table_info(\"") + tabelle + QStringLiteral("\")"));
        q->open();
        QList<ColumnInfo> r;
        for (; !q->eof(); q->next())
            r << ColumnInfo{q->fieldByName(QStringLiteral("name")).asString(),
                            q->fieldByName(QStringLiteral("notnull")).asInteger() != 0,
                            q->fieldByName(QStringLiteral("dflt_value")).asString()};
        return r;
    }
    bool columnExists(const QString &tabelle, const QString &spalte)
    {
        for (const auto &s : columns(tabelle))
            if (s.name.compare(spalte, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // guarded building blocks

    void create(const Tabelle &t, int n = -1, const QString &key = {})
    {
        attempt(createSql(t, n, key), [&] { return tableExists(t.name); });
    }

    void addColumn(const QString &tabelle, const Spalte &s)
    {
        // A table that is missing altogether has nothing to lose; the column
        // counts as missing only where the table is there.
        attempt(QStringLiteral("ALTER TABLE ") + tabelle + QStringLiteral(" ADD COLUMN ") + s.name + u' ' + s.def,
                [&] { return !tableExists(tabelle) || columnExists(tabelle, s.name); });
    }
    void addColumn(const Tabelle &t, const QString &spalte) { addColumn(t.name, columnOf(t, spalte)); }

    void dropIfExists(const QString &tabelle)
    {
        attempt(QStringLiteral("DROP TABLE IF EXISTS ") + tabelle, [&] { return !tableExists(tabelle); });
    }

    // Copies the rows of `von` into `nach`, column by column where both have
    // the column; a NULL meets a not-null column's default.
    void copyRows(const QString &von, const QString &nach, bool ohneDoppelte)
    {
        const QList<ColumnInfo> quelle = columns(von);
        QStringList ziel, werte;
        for (const ColumnInfo &z : columns(nach)) {
            bool da = false;
            for (const ColumnInfo &s : quelle)
                da = da || s.name.compare(z.name, Qt::CaseInsensitive) == 0;
            if (!da)
                continue;
            ziel << z.name;
            werte << (z.notNull && !z.standard.isEmpty() ? QStringLiteral("ifnull(%1, %2)").arg(z.name, z.standard)
                                                         : z.name);
        }
        exec((ohneDoppelte ? QStringLiteral("INSERT OR IGNORE INTO ") : QStringLiteral("INSERT INTO ")) + nach
             + QStringLiteral(" (") + ziel.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ")
             + werte.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
             + von
             // in the order the rows were made: the change table and the
             // journal are sent in that order
             + QStringLiteral(" ORDER BY rowid"));
    }

    // Rebuilds a table to the layout of `createSql` keeping its rows: rename
    // to `temp`, create, copy, and only then drop `temp`. Runs inside the
    // step's transaction and lets every error through, so it happens whole
    // or not at all.
    void rebuild(const QString &tabelle, const QString &temp, const QString &neuSql)
    {
        if (tableExists(temp)) {
            // Left over by an interrupted rebuild of an older program: its
            // rows are kept too.
            if (!tableExists(tabelle)) {
                exec(QStringLiteral("ALTER TABLE ") + temp + QStringLiteral(" RENAME TO ") + tabelle);
            } else {
                copyRows(temp, tabelle, true);
                exec(QStringLiteral("DROP TABLE ") + temp);
            }
        }
        if (!tableExists(tabelle)) {
            exec(neuSql);
            return;
        }
        exec(QStringLiteral("ALTER TABLE ") + tabelle + QStringLiteral(" RENAME TO ") + temp);
        exec(neuSql);
        copyRows(temp, tabelle, false);
        exec(QStringLiteral("DROP TABLE ") + temp);
    }

    void resetSyncVersions()
    {
        // Data only: a failure is ignored, as the statement was always meant to be.
        try {
            exec(QStringLiteral("UPDATE ") + QXU_Grundlagen
                     + QStringLiteral(" SET INTVALUE = 0 WHERE KEYVALUE = :KEYVALUE"),
                 {{QStringLiteral("KEYVALUE"), Schluessel::SyncVersion}});
        } catch (const std::exception &e) {
            afterError();
            qCWarning(lcStore).noquote() << stepText(step)
                                         << "resetting the sync versions failed:" << QString::fromUtf8(e.what());
        }
    }

    void writeBasics(int mandant, const QString &key, const QString &spalte, const QVariant &wert)
    {
        exec(QStringLiteral(" INSERT OR REPLACE into ") + QXU_Grundlagen + QStringLiteral(" (MandantID, KEYVALUE, ")
                 + spalte + QStringLiteral(")  VALUES  (:MandantID, :KEYVALUE, :WERT)"),
             {{QStringLiteral("MandantID"), mandant},
              {QStringLiteral("KEYVALUE"), key},
              {QStringLiteral("WERT"), wert}});
    }

    Tdm &m_d;
    std::unique_ptr<TMeineFDQuery> m_q;
};

// the data moves

// Step 11: every stored login is checked once more, which stores it again
// with its company key when the server accepts it. The check is handed the
// stored (scrambled) password, as the logins of those versions were checked;
// what the check writes over besides the company key (the stored password,
// the cipher numbers of the row) is put back afterwards, so the row keeps
// the values it had.
void fillCompanyKeys(LadderRun &L)
{
    auto q = L.m_d.GetQueryInstance();
    q->setSql(QStringLiteral(" select * from MandantenLogIn"));
    L.before(q->sql());
    q->open();
    const QStringList vomCheck = {QStringLiteral("FirmaPin"),  QStringLiteral("FirmaPW"),  QStringLiteral("UserKurz"),
                                  QStringLiteral("FirmaName"), QStringLiteral("UserName"), QStringLiteral("MandantID")};
    for (; !q->eof(); q->next()) {
        int pin = 0;
        QString userKurz;
        QList<QPair<QString, QVariant>> zurueck;
        try {
            pin = q->fieldByName(QStringLiteral("FirmaPin")).asInteger();
            userKurz = q->fieldByName(QStringLiteral("UserKurz")).asString();
            for (const QString &f : q->fieldNames()) {
                bool vomCheckGeschrieben = false;
                for (const QString &c : vomCheck)
                    vomCheckGeschrieben = vomCheckGeschrieben || c.compare(f, Qt::CaseInsensitive) == 0;
                if (!vomCheckGeschrieben)
                    zurueck << qMakePair(f, q->fieldByName(f).value());
            }
            QString firmaName, userName;
            int lpeId = 0, status = 0, mandantId = 0;
            L.before(QStringLiteral("CheckUserdatenMitBerechtigungUndStatus"));
            L.m_d.CheckUserdatenMitBerechtigungUndStatus(pin, q->fieldByName(QStringLiteral("FirmaPW")).asString(),
                                                         userKurz, q->fieldByName(QStringLiteral("UserPW")).asString(),
                                                         firmaName, userName, lpeId, status, mandantId);
        } catch (...) {
            L.afterError();
            // Neither the PIN nor a password goes to the log.
            qCWarning(lcStore).noquote() << stepText(L.step) << "checking a stored login again failed:"
                                         << platform::logging::currentExceptionText();
            continue;
        }
        if (zurueck.isEmpty())
            continue;
        QStringList set;
        for (const auto &z : zurueck)
            set << z.first + QStringLiteral(" = :") + z.first;
        zurueck << qMakePair(QStringLiteral("KEY_FirmaPin"), QVariant(pin))
                << qMakePair(QStringLiteral("KEY_UserKurz"), QVariant(userKurz));
        L.exec(QStringLiteral("UPDATE MandantenLogIn SET ") + set.join(QStringLiteral(", "))
                   + QStringLiteral(" WHERE FirmaPin = :KEY_FirmaPin AND UserKurz = :KEY_UserKurz"),
               zurueck);
    }
}

// Step 18: the per-login values move into the company store before the
// rebuild drops their columns. A write that fails ends the step (and so the
// rebuild with it): the values are never dropped unmoved.
void moveLoginValues(LadderRun &L)
{
    auto q = L.m_d.GetQueryInstance();
    q->setSql(QStringLiteral(" select * from MandantenLogIn"));
    L.before(q->sql());
    q->open();
    const QStringList intKeys = {QStringLiteral("Crypto1"), QStringLiteral("Crypto2"), QStringLiteral("Crypto3"),
                                 Schluessel::SyncVersion};
    const QStringList txtKeys = {QStringLiteral("SyncTimeStamp"), QStringLiteral("LastSyncDate")};
    for (; !q->eof(); q->next()) {
        int mandant = 0;
        try {
            mandant = q->fieldByName(QStringLiteral("MandantID")).asInteger();
        } catch (...) {
            qCWarning(lcStore).noquote() << stepText(L.step) << "a stored login without company key stays:"
                                         << platform::logging::currentExceptionText();
            continue;
        }
        for (const QString &k : intKeys + txtKeys) {
            QVariant wert;
            try {
                const platform::Field f = q->fieldByName(k);
                wert = intKeys.contains(k) ? QVariant(f.asInteger()) : QVariant(f.asString());
            } catch (...) {
                qCWarning(lcStore).noquote() << stepText(L.step) << "value" << k << "of company" << mandant
                                             << "not moved:" << platform::logging::currentExceptionText();
                break; // the rest of this row stays where it is
            }
            L.writeBasics(mandant, k, intKeys.contains(k) ? QStringLiteral("INTVALUE") : QStringLiteral("TXTVALUE"),
                          wert);
        }
    }
}

// Step 22: the sync values of every stored company start again.
void resetSyncValues(LadderRun &L)
{
    try {
        auto q = L.m_d.GetQueryInstance();
        q->setSql(QStringLiteral(" select MandantID from MandantenLogIn"));
        L.before(q->sql());
        q->open();
        for (; !q->eof(); q->next()) {
            const int mandant = q->fieldByName(QStringLiteral("MandantID")).asInteger();
            L.before(QStringLiteral("QXU_Grundlagen SyncVersion/SyncTimeStamp/LastSyncDate/LastSyncVersion"));
            L.m_d.GrundlagenSchreibeINT(mandant, Schluessel::SyncVersion, 0);
            L.m_d.GrundlagenSchreibeTXT(mandant, Schluessel::SyncTimeStamp, QString());
            L.m_d.GrundlagenSchreibeTXT(mandant, Schluessel::LastSyncDate, QString());
            L.m_d.GrundlagenSchreibeINT(mandant, Schluessel::LastSyncVersion, 0);
        }
    } catch (...) {
        L.afterError();
        qCWarning(lcStore).noquote() << stepText(L.step) << "resetting the sync values failed:"
                                     << platform::logging::currentExceptionText();
    }
}

// Step 15: the data table, new, with its sort index.
void createDataTable(LadderRun &L)
{
    const Schema &S = schema();
    L.dropIfExists(QXU_SyncTabelle);
    L.create(S.SyncTabelle, 42, QStringLiteral("MandantID, PLD_ID, OBJ_ID"));
    L.attempt(QStringLiteral("CREATE INDEX ") + kSortIndex + QStringLiteral(" ON ") + QXU_SyncTabelle
                  + QStringLiteral(" (Sortierung)"),
              [&L] { return L.objectExists(QStringLiteral("index"), kSortIndex); });
}

// Step 16: the stored logins get their sync times, set three months back; the
// device store's last company starts at 0.
void addSyncTimesToLogins(LadderRun &L)
{
    const QString LogIn = schema().LogIn.name;
    L.addColumn(LogIn, sp("SyncTimeStamp", "varchar(25) not null default ''"));
    L.addColumn(LogIn, sp("LastSyncDate", "varchar(25) not null default ''"));
    L.before(QStringLiteral("INTERNAL LastMandantID := 0"));
    L.m_d.InternalSchreibeINT(Schluessel::LastMandantID, 0);
    const QString vorDreiMonaten = Tdm::DTDatetimeToString(QDateTime::currentDateTime().addMonths(-3));
    L.exec(QStringLiteral("UPDATE MandantenLogIn SET SyncVersion = 0, SyncTimeStamp = :DT, "
                          "LastSyncDate = :DT"),
           {{QStringLiteral("DT"), vorDreiMonaten}});
}

// Step 50: the sub id in the data table, the journal and the change table;
// the data table is rebuilt with it, its sort index dropped and made again.
void addSubIdAndRebuildDataTable(LadderRun &L)
{
    const Schema &S = schema();
    L.addColumn(S.SyncTabelle, QStringLiteral("SUB_ID"));
    L.addColumn(S.SyncTabelleEDIT, QStringLiteral("SUB_ID"));
    L.addColumn(S.Aenderungen, QStringLiteral("SUB_ID"));
    const auto indexDa = [&L] { return L.objectExists(QStringLiteral("index"), kSortIndex); };
    L.attempt(QStringLiteral("DROP INDEX ") + kSortIndex, [&] { return !indexDa(); });
    L.rebuild(QXU_SyncTabelle, QStringLiteral("QXU_SyncTabelle01"), createSql(S.SyncTabelle));
    L.attempt(QStringLiteral("CREATE INDEX ") + kSortIndex + QStringLiteral(" ON ") + QXU_SyncTabelle
                  + QStringLiteral(" (Sortierung)"),
              indexDa);
}

// Step 51: the view of the parent definitions over their data rows.
void createParentView(LadderRun &L)
{
    L.attempt(QStringLiteral("CREATE VIEW ") + QXU_ParentView
                  + QStringLiteral(" AS SELECT MandantID, OBJ_ID AS PAR_ID, Text1 AS PAR_FeldBez, "
                                   "Text2 AS PAR_FeldBezChild, Text3 AS PAR_Beschriftung, "
                                   "Zahl1 AS PAR_PLD_ID, Zahl2 AS PAR_PLD_ID_PAR, Zahl3 AS PAR_AllowEdit "
                                   "FROM ")
                  + QXU_SyncTabelle + QStringLiteral(" WHERE (QXU_SyncTabelle.PLD_ID = ")
                  + QString::number(tables::listid::ParentDefinitions) + QStringLiteral(")"),
              [&L] { return L.objectExists(QStringLiteral("view"), QXU_ParentView); });
}

// the steps: each schema version's changes, oldest first

struct LadderStep {
    int nr;
    std::function<void(LadderRun &)> body;
};

QList<LadderStep> ladderSteps()
{
    const Schema &S = schema();
    const QString LogIn = S.LogIn.name;
    return {
        {1,
         [&S](LadderRun &L) {
             L.create(S.ListenDef, 4);
             L.create(S.FelderDef, 8);
             L.create(S.FilterDef);
         }},
        {4, [&S](LadderRun &L) { L.create(S.LogIn, 6); }},
        {5,
         [LogIn](LadderRun &L) {
             for (const char *c : {"Crypto1", "Crypto2", "Crypto3"})
                 L.addColumn(LogIn, sp(c, NN0));
         }},
        {10,
         [&S](LadderRun &L) {
             L.dropIfExists(QXU_UserGruppen);
             L.dropIfExists(QXU_User);
             L.create(S.UserGruppen, 4);
             L.create(S.User);
             L.create(S.UserListen);
         }},
        {11,
         [LogIn](LadderRun &L) {
             L.addColumn(LogIn, sp("MandantID", NN0));
             L.addColumn(LogIn, sp("SyncVersion", NN0));
             fillCompanyKeys(L);
         }},
        {14, [&S](LadderRun &L) { L.addColumn(S.ListenDef, QStringLiteral("PLD_Searchtext")); }},
        {15, [](LadderRun &L) { createDataTable(L); }},
        {16, [](LadderRun &L) { addSyncTimesToLogins(L); }},
        {17, [&S](LadderRun &L) { L.create(S.UserFilter); }},
        {18,
         [&S](LadderRun &L) {
             L.create(S.Grundlagen);
             moveLoginValues(L);
             L.rebuild(S.LogIn.name, QStringLiteral("MandantenLogInTEMP"), createSql(S.LogIn));
         }},
        {19, [&S](LadderRun &L) { L.addColumn(S.UserGruppen, QStringLiteral("BER_ImmerAnmelden")); }},
        {20, [&S](LadderRun &L) { L.addColumn(S.ListenDef, QStringLiteral("PLD_OrderAscDesc")); }},
        {21,
         [&S](LadderRun &L) {
             L.addColumn(S.FelderDef, QStringLiteral("PFD_AnzDezStellen"));
             L.attempt(QStringLiteral("UPDATE ") + QXU_FelderDef + QStringLiteral(" SET PFD_AnzDezStellen = 2"));
         }},
        {22, [](LadderRun &L) { resetSyncValues(L); }},
        {23,
         [&S](LadderRun &L) {
             L.addColumn(S.ListenDef, QStringLiteral("PLD_KeldObjektTyp"));
             L.addColumn(S.ListenDef, QStringLiteral("PLD_KeldIDSpalte"));
         }},
        {24,
         [&S](LadderRun &L) {
             L.create(S.Aenderungen, 40);
             L.addColumn(S.ListenDef, QStringLiteral("PLD_SQLInsert"));
             L.addColumn(S.ListenDef, QStringLiteral("PLD_SQLUpdate"));
         }},
        {25,
         [&S](LadderRun &L) {
             L.addColumn(S.UserGruppen, QStringLiteral("BER_DataNEU"));
             L.addColumn(S.UserGruppen, QStringLiteral("BER_DataEDIT"));
         }},
        {26, [&S](LadderRun &L) { L.create(S.SyncTabelleEDIT, 45); }},
        {27,
         [&S](LadderRun &L) {
             L.addColumn(S.Aenderungen, QStringLiteral("LPE_ID"));
             L.addColumn(S.SyncTabelleEDIT, QStringLiteral("LPE_ID"));
         }},
        {28, [&S](LadderRun &L) { L.addColumn(S.Aenderungen, QStringLiteral("EditStatus")); }},
        {30,
         [&S](LadderRun &L) {
             L.addColumn(S.SyncTabelleEDIT, QStringLiteral("MUTTimeStamp"));
             L.addColumn(S.Aenderungen, QStringLiteral("MUTTimeStamp"));
         }},
        {31, [&S](LadderRun &L) { L.addColumn(S.FelderDef, QStringLiteral("PFD_DropDownKey")); }},
        {32,
         [&S](LadderRun &L) {
             L.addColumn(S.UserGruppen, QStringLiteral("BER_DataDelete"));
             L.addColumn(S.ListenDef, QStringLiteral("PLD_SQLDelete"));
         }},
        {33,
         [&S](LadderRun &L) {
             L.addColumn(S.SyncTabelleEDIT, QStringLiteral("TYPSQL"));
             L.addColumn(S.Aenderungen, QStringLiteral("TYPSQL"));
         }},
        {34, [&S](LadderRun &L) { L.addColumn(S.FelderDef, QStringLiteral("PFD_DDerlaubeEdit")); }},
        {35, [&S](LadderRun &L) { L.create(S.ParentDef, 5); }},
        {36,
         [&S](LadderRun &L) {
             L.addColumn(S.ListenDef, QStringLiteral("PLD_ZusatzFeld"));
             L.addColumn(S.ListenDef, QStringLiteral("PLD_FarbeFeld"));
             L.resetSyncVersions();
         }},
        {38,
         [&S](LadderRun &L) {
             L.addColumn(S.UserGruppen, QStringLiteral("BER_ScanAktivListe"));
             L.addColumn(S.UserGruppen, QStringLiteral("BER_ScanAktivAuswahl"));
         }},
        {39,
         [&S](LadderRun &L) {
             L.addColumn(S.ListenDef, QStringLiteral("PLD_BelegTyp"));
             L.addColumn(S.ListenDef, QStringLiteral("PLD_Unterschrift"));
             L.addColumn(S.ListenDef, QStringLiteral("PLD_Dokumente"));
         }},
        {44,
         [&S](LadderRun &L) {
             // A file table of an older program is rebuilt with its rows:
             // they name photos and signatures not uploaded yet.
             L.rebuild(QXU_Dateien, QStringLiteral("QXU_Dateien01"), createSql(S.Dateien, 12));
         }},
        {45, [&S](LadderRun &L) { L.addColumn(S.Dateien, QStringLiteral("DAT_FileNameInCloud")); }},
        {46, [&S](LadderRun &L) { L.addColumn(S.ListenDef, QStringLiteral("PLD_SQLSign")); }},
        {47, [&S](LadderRun &L) { L.addColumn(S.ListenDef, QStringLiteral("PLD_ErlaubeEditNachSign")); }},
        {48, [&S](LadderRun &L) { L.addColumn(S.ListenDef, QStringLiteral("PLD_OrderBy")); }},
        {49, [&S](LadderRun &L) { L.addColumn(S.ParentDef, QStringLiteral("PAR_FeldBezChild")); }},
        {50, [](LadderRun &L) { addSubIdAndRebuildDataTable(L); }},
        {51, [](LadderRun &L) { createParentView(L); }},
        {53, [&S](LadderRun &L) { L.addColumn(S.FelderDef, QStringLiteral("PFD_NurFuerEdit")); }},
        {54, [&S](LadderRun &L) { L.create(S.ListenDetails); }},
        {55, [&S](LadderRun &L) { L.addColumn(S.ListenDef, QStringLiteral("PLD_DokumentePfad")); }},
        {56, [&S](LadderRun &L) { L.addColumn(S.ListenDef, QStringLiteral("PLD_DokNurAnzeige")); }},
    };
}

// Files that stopped at version 28 carry an edit journal and change table
// that are rebuilt to the layout of that version. Their rows are pending
// edits of the user that are not uploaded yet, so they are copied across.
void rebuildJournal(LadderRun &L)
{
    const Schema &S = schema();
    L.rebuild(QXU_Aenderungen, QStringLiteral("QXU_Aenderungen01"), createSql(S.Aenderungen, 42));
    L.rebuild(QXU_SyncTabelleEDIT, QStringLiteral("QXU_SyncTabelleEDIT01"), createSql(S.SyncTabelleEDIT, 46));
}

} // namespace

void Tdm::SQLiteDB_Erstellen()
{
    SQLiteDB_Erstellen(FSchemaBisVersion);
}

void Tdm::SQLiteDB_Erstellen(int bisVersion)
{
    const int bis = qMin(bisVersion, DBVersionSoll);
    LadderRun L(*this);

    // Start: not guarded.
    L.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + TabINTERNAL
           + QStringLiteral(" (KEYVALUE varchar(50) primary key not null, INTVALUE integer default 0, "
                            "TXTVALUE varchar(255) default '')"));
    const int v = InternalLeseINT(Schluessel::DBVERSION, 0);
    if (v >= bis)
        return;

    for (const LadderStep &s : ladderSteps()) {
        if (s.nr > bis)
            break;
        if (v < s.nr)
            L.runStep(s.nr, s.nr < bis ? s.nr : 0, [&] { s.body(L); });
        if (s.nr == 28 && v == 28 && bis > 28)
            L.runStep(29, 0, [&] { rebuildJournal(L); });
    }

    // End: every stored company's next run starts from sync version 0, and
    // the file is at its version, both or neither.
    L.runStep(0, bis, [&] { L.resetSyncVersions(); });
}
