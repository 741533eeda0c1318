#include "records/ListQuery.h"

#include "platform/logging.h"
#include "platform/text.h"
#include "store/EditJournal.h"
#include "store/KeyValueStores.h"
#include "tables/ListIdsFieldTypes.h"

using platform::sql::Query;
using platform::sql::SqlError;

namespace {
using platform::text::numberText;

bool firstValueNotBlank(Query &q)
{
    q.open();
    return !q.eof() && !q.fields(0).asString().trimmed().isEmpty();
}

// Sort direction and search text belong to the company and the user who
// stored them: two users of one company on one device each find their own.
// They are kept in the company's key/value store under a key that names the
// list and the user.
const QString kSortDirectionKey = QStringLiteral("PLD_OrderAscDesc");
const QString kSearchTextKey = QStringLiteral("PLD_Searchtext");

QString listKey(const QString &Was, int PLD_ID, const QString &User)
{
    return Was + u'|' + numberText(PLD_ID) + u'|' + User;
}

QString sortDirection(bool Descending)
{
    return Descending ? QStringLiteral(" DESC ") : QStringLiteral(" ");
}
} // namespace

// factory and columns

void ListQuery::setTableListen(const QString &v)
{
    m_tableListen = v;
    m_hasSearchText = columnExists(v, QStringLiteral("PLD_Searchtext"));
    m_hasExtraColumn = columnExists(v, QStringLiteral("PLD_ZusatzFeld"));
    m_hasColourColumn = columnExists(v, QStringLiteral("PLD_FarbeFeld"));
}

EditJournal ListQuery::journal() const
{
    return EditJournal([this] { return newQuery(); }, TableEDIT);
}

DataTable ListQuery::dataTable() const
{
    return DataTable([this] { return newQuery(); }, TableDaten);
}

std::unique_ptr<Query> ListQuery::newQuery() const
{
    if (!Factory)
        throw SqlError(QStringLiteral("list form without a query factory"));
    auto q = Factory();
    if (!q)
        throw SqlError(QStringLiteral("the query factory gave no query"));
    return q;
}

void ListQuery::beforeQuery(const QString &What) const
{
    if (BeforeQuery)
        BeforeQuery(What);
}

bool ListQuery::columnExists(const QString &Table, const QString &Column) const
{
    if (Table.trimmed().isEmpty())
        return false;
    try {
        auto q = newQuery();
        q->setSql(QStringLiteral(" select * from ") + Table + QStringLiteral(" Limit 0"));
        q->open();
        return q->hasField(Column);
    } catch (const std::exception &e) {
        // A missing table or column is an expected answer here.
        qCDebug(lcRecords) << "column probe" << Table << Column << e.what();
        return false;
    }
}

int ListQuery::probe(int &Cache, const QString &Table, const QString &Column) const
{
    if (Cache == 0)
        Cache = columnExists(Table, Column) ? 1 : 2;
    return Cache;
}

QStringList ListQuery::dataColumns()
{
    if (m_dataColumnsTable != TableDaten || m_dataColumns.isEmpty()) {
        m_dataColumns.clear();
        m_dataColumnsTable = TableDaten;
        try {
            auto q = newQuery();
            q->setSql(QStringLiteral(" select * from ") + TableDaten + QStringLiteral(" Limit 0"));
            q->open();
            m_dataColumns = q->fieldNames();
        } catch (const std::exception &e) {
            qCWarning(lcRecords) << "cannot read the columns of" << TableDaten << e.what();
        }
    }
    return m_dataColumns;
}

bool ListQuery::isDataColumn(const QString &Column)
{
    const QString s = Column.trimmed();
    if (s.isEmpty())
        return false;
    for (const QString &name : dataColumns())
        if (name.compare(s, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// the lists' definitions

QString ListQuery::topListsSql() const
{
    return QStringLiteral(" Select * from  ") + m_tableListen + QStringLiteral(" Where PLD_Parent = 0 AND MandantID = ")
           + numberText(MandantID) + QStringLiteral(" order by PLD_OrderBy, PLD_Bezeichnung ");
}

QString ListQuery::listTitle(int PLD) const
{
    auto q = newQuery();
    q->setSql(QStringLiteral(" select PLD_Bezeichnung from ") + m_tableListen + QStringLiteral(" Where MandantID = ")
              + numberText(MandantID) + QStringLiteral(" AND PLD_ID = ") + numberText(PLD));
    q->open();
    return q->eof() ? QString() : q->fieldByName(QStringLiteral("PLD_Bezeichnung")).asString();
}

bool ListQuery::listAllowed(int PLD) const
{
    if (ZeigeAlleListen)
        return true;
    auto q = newQuery();
    q->setSql(QStringLiteral(" select BLI_PLD_ID from ") + TableUserListen
              + QStringLiteral(" where MandantID = :MandantID and BLI_BER_ID = :BerID and BLI_PLD_ID = :PldID "));
    q->setParam(QStringLiteral("MandantID"), MandantID);
    q->setParam(QStringLiteral("BerID"), TableUserBerID);
    q->setParam(QStringLiteral("PldID"), PLD);
    q->open();
    return !q->eof();
}

QString ListQuery::definitionColumn(const QString &Column, int PLD)
{
    try {
        auto q = newQuery();
        q->setSql(QStringLiteral(" Select ") + Column + QStringLiteral(" from ") + m_tableListen
                  + QStringLiteral(" where MandantID = ") + numberText(MandantID)
                  + QStringLiteral(" and pld_id = :id"));
        q->setParam(QStringLiteral("id"), PLD);
        q->open();
        if (q->eof())
            return {};
        const QString name = q->fields(0).asString().trimmed();
        if (name.isEmpty() || isDataColumn(name))
            return name;
        qCWarning(lcRecords) << Column << "of list" << PLD << "is not a data column, ignored:" << name;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read" << Column << "of list" << PLD << e.what();
    }
    return {};
}

QString ListQuery::extraColumn(int PLD)
{
    return m_hasExtraColumn ? definitionColumn(QStringLiteral("PLD_ZusatzFeld"), PLD) : QString();
}

QString ListQuery::colourColumn(int PLD)
{
    return m_hasColourColumn ? definitionColumn(QStringLiteral("PLD_FarbeFeld"), PLD) : QString();
}

bool ListQuery::functionsPresent(int PLD) const
{
    try {
        auto q = newQuery();
        q->setSql(QStringList{
            QStringLiteral("SELECT count(*) a"), QStringLiteral("FROM"), TableDaten, QStringLiteral("WHERE"),
            QStringLiteral("PLD_ID = ") + QString::number(tables::listid::ListFunctions) + QStringLiteral(" AND"),
            QStringLiteral("MandantID = ") + numberText(MandantID) + QStringLiteral(" AND"),
            QStringLiteral("Par_id = ") + numberText(PLD)}
                      .join(QLatin1Char('\n')));
        q->open();
        return !q->eof() && q->fields(0).asInteger() > 0;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot count the list functions of list" << PLD << e.what();
        return false;
    }
}

int ListQuery::decimalPlaces(int PLD, int PFD_Key)
{
    if (probe(m_decimalsColumn, TableFelder, QStringLiteral("PFD_AnzDezStellen")) != 1)
        return 2;
    auto q = newQuery();
    q->setSql(QStringLiteral(" select PFD_AnzDezStellen from ") + TableFelder
              + QStringLiteral(" where PFD_PLD_ID = :id and PFD_Key = :PFD_Key and MandantID = ")
              + numberText(MandantID));
    q->setParam(QStringLiteral("id"), PLD);
    q->setParam(QStringLiteral("PFD_Key"), PFD_Key);
    q->open();
    return q->eof() ? 2 : q->fields(0).asInteger();
}

bool ListQuery::actStatementSet(const QString &Column, int PLD)
{
    // One probe for the three act columns: a lists' table has all or none.
    if (!journal().configured() || probe(m_actColumn, m_tableListen, Column) != 1)
        return false;
    auto q = newQuery();
    q->setSql(QStringLiteral(" select ") + Column + QStringLiteral(" from ") + m_tableListen
              + QStringLiteral(" where PLD_ID = :id and MandantID = ") + numberText(MandantID));
    q->setParam(QStringLiteral("id"), PLD);
    return firstValueNotBlank(*q);
}

bool ListQuery::documentsViewOnly(int PLD)
{
    if (probe(m_documentsViewOnlyColumn, m_tableListen, QStringLiteral("PLD_DokNurAnzeige")) != 1)
        return false;
    auto q = newQuery();
    q->setSql(QStringLiteral(" select PLD_DokNurAnzeige from ") + m_tableListen
              + QStringLiteral(" where PLD_ID = :id and MandantID = ") + numberText(MandantID));
    q->setParam(QStringLiteral("id"), PLD);
    q->open();
    return !q->eof() && q->fields(0).asInteger() > 0;
}

bool ListQuery::signatureAndDocuments(int PLD, bool &Documents)
{
    Documents = false;
    if (probe(m_signatureColumn, m_tableListen, QStringLiteral("PLD_Unterschrift")) != 1)
        return false;
    auto q = newQuery();
    q->setSql(QStringLiteral(" select PLD_Unterschrift,PLD_Dokumente from ") + m_tableListen
              + QStringLiteral(" where PLD_ID = :id and MandantID = ") + numberText(MandantID));
    q->setParam(QStringLiteral("id"), PLD);
    q->open();
    if (q->eof())
        return false;
    Documents = q->fields(1).asInteger() > 0;
    return q->fields(0).asInteger() > 0;
}

QString ListQuery::editOnlyFilter()
{
    return probe(m_editOnlyColumn, TableFelder, QStringLiteral("PFD_NurFuerEdit")) == 1
               ? QStringLiteral(" AND (PFD_NurFuerEdit = 0 )")
               : QString();
}

int ListQuery::valueFromData(int PLD, int OBJ, const QString &Column)
{
    if (!isDataColumn(Column)) {
        qCWarning(lcRecords) << "linking column is not a data column:" << Column;
        return 0;
    }
    try {
        auto q = newQuery();
        q->setSql(QStringLiteral(" select ") + Column + QStringLiteral(" from ") + TableDaten
                  + QStringLiteral(" Where MandantID = ") + numberText(MandantID)
                  + QStringLiteral(" AND PLD_ID = :pld and OBJ_ID = :obj"));
        q->setParam(QStringLiteral("pld"), PLD);
        q->setParam(QStringLiteral("obj"), OBJ);
        q->open();
        return q->eof() ? 0 : q->fields(0).asInteger();
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read" << Column << "of record" << OBJ << e.what();
        return 0;
    }
}

bool ListQuery::editAfterSignAllowed(int PLD)
{
    if (probe(m_editAfterSignColumn, m_tableListen, QStringLiteral("PLD_ErlaubeEditNachSign")) != 1)
        return false;
    try {
        auto q = newQuery();
        q->setSql(QStringLiteral(" select PLD_ErlaubeEditNachSign from ") + m_tableListen
                  + QStringLiteral(" where PLD_ID = :id and MandantID = ") + numberText(MandantID));
        q->setParam(QStringLiteral("id"), PLD);
        q->open();
        return !q->eof() && q->fields(0).asInteger() == 1;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read the signing rule of list" << PLD << e.what();
        return false;
    }
}

// search and group filter

QStringList ListQuery::searchWords(const QString &S, int MaxChars, int MaxWords)
{
    // A stored search text comes back on every visit of its list, so any
    // text must give a result: SQLite refuses a like pattern over 50,000
    // bytes and a condition nested about a thousand deep. The text is cut at
    // MaxChars characters (never inside a surrogate pair) and at MaxWords
    // words; blank words after the first are no words.
    QString text = S;
    if (text.size() > MaxChars) {
        qsizetype n = MaxChars;
        if (text.at(n - 1).isHighSurrogate())
            --n;
        text.truncate(n);
    }
    QStringList woerter;
    const QStringList teile = text.split(QLatin1Char(' '));
    for (const QString &w : teile) {
        if (!woerter.isEmpty() && w.trimmed().isEmpty())
            continue;
        if (woerter.size() >= MaxWords)
            break;
        woerter << w;
    }
    return woerter;
}

ListQuery::SearchFilter ListQuery::searchFilter(const QStringList &Words, const QString &ExtraColumn)
{
    // Each word is a bound parameter, folded for every letter; % and _ in a
    // word stay wildcards of like. The folding function lives on the
    // connection, the ordering stays SQLite's upper().
    const QString E = ExtraColumn.isEmpty()
                          ? QStringLiteral("Sortierung")
                          : QStringLiteral("Sortierung || ' ' || ifnull(") + ExtraColumn + QStringLiteral(",'')");
    SearchFilter r;
    int n = 0;
    for (const QString &w : Words) {
        const QString name = QStringLiteral("such") + numberText(n++);
        const QString klausel = QStringLiteral("(foldcase(") + E + QStringLiteral(") like :") + name
                                + QStringLiteral(") ");
        r.Sql += r.Sql.isEmpty() ? klausel : QStringLiteral(" and ") + klausel;
        r.Parameter.insert(name, QStringLiteral("%") + platform::sql::unicodeFold(w) + QStringLiteral("%"));
    }
    r.Sql = QStringLiteral("(") + r.Sql + QStringLiteral(")");
    return r;
}

QString ListQuery::groupFilterSql(int PLD) const
{
    if (TableFilterDef.isEmpty() || TableUserFilter.isEmpty())
        return {};
    QString filter;
    try {
        const QString F = TableFilterDef, U = TableUserFilter;
        auto q = newQuery();
        q->setSql(QStringList{
            QStringLiteral("SELECT "), QStringLiteral("  ") + F + QStringLiteral(".PFI_SQL"), QStringLiteral("FROM"),
            QStringLiteral("  ") + U,
            QStringLiteral("  INNER JOIN ") + F + QStringLiteral(" ON (") + U + QStringLiteral(".UFI_PFI_ID = ") + F
                + QStringLiteral(".PFI_ID)"),
            QStringLiteral("  AND (") + U + QStringLiteral(".MandantID = ") + F + QStringLiteral(".MandantID)"),
            QStringLiteral("WHERE"),
            QStringLiteral("  ") + U + QStringLiteral(".UFI_BER_ID = ") + numberText(TableUserBerID)
                + QStringLiteral(" AND "),
            QStringLiteral("  ") + U + QStringLiteral(".UFI_PLD_ID = ") + numberText(PLD) + QStringLiteral(" AND "),
            QStringLiteral("  ") + U + QStringLiteral(".MandantID = ") + numberText(MandantID)}
                      .join(QLatin1Char('\n')));
        q->open();
        if (!q->eof())
            filter = q->fields(0).asString();
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read the group filter of list" << PLD << e.what();
        return {};
    }
    if (filter.trimmed().isEmpty())
        return {};
    // The user's short name goes in as an SQL text literal: quotes doubled.
    QString kurz = UserKurz;
    kurz.replace(QLatin1Char('\''), QStringLiteral("''"));
    filter.replace(QStringLiteral("[LPE_ID]"), numberText(UserLPE_ID));
    filter.replace(QStringLiteral("[UserKurz]"), kurz);
    const QString fehler = groupFilterFault(filter);
    if (!fehler.isEmpty()) {
        // A filter meant to narrow the list that cannot be applied safely
        // shows nothing rather than more than the group may see.
        qCWarning(lcRecords).noquote() << "group filter of list" << PLD << fehler << "- the list shows no rows";
        return QStringLiteral(" and (0)");
    }
    // In parentheses, so that an "or" inside cannot reach past the list's
    // and the company's conditions; the records statement also applies it
    // to rows already limited to them.
    return QStringLiteral(" and (") + filter + QStringLiteral(")");
}

QString ListQuery::groupFilterFault(const QString &Filter) const
{
    const QString schluessel = TableDaten + QLatin1Char('\n') + Filter;
    const auto bekannt = m_groupFilterFaults.constFind(schluessel);
    if (bekannt != m_groupFilterFaults.constEnd())
        return bekannt.value();
    // Judged by SQLite, which reads the filter in the end, not by a reading
    // of our own: SQLite's tokens differ from any guess at them (":a(')" is
    // one parameter to SQLite, quote and all).
    const auto beschreibe = [this](const QString &Wo) {
        auto q = newQuery();
        q->setSql(QStringLiteral("select 1 from ") + TableDaten + QStringLiteral(" where ") + Wo);
        return q->describe();
    };
    QString fehler;
    if (Filter.contains(QChar(0))) {
        fehler = QStringLiteral("holds a NUL character");
    } else {
        try {
            // In its parentheses as the statements put it: one statement with
            // nothing after it, no parameter (the filter's own placeholders
            // are put in by now; any other would be bound by whoever binds
            // that name, or left unset), nothing but reads, and of the data
            // table alone.
            const platform::sql::StatementUse use = beschreibe(QStringLiteral("(") + Filter + QStringLiteral(")"));
            if (use.parameters > 0)
                fehler = QStringLiteral("holds a parameter");
            else if (!use.readOnly || !use.onlyReads)
                fehler = QStringLiteral("does more than read");
            for (const QString &t : use.tables)
                if (fehler.isEmpty() && t.compare(TableDaten, Qt::CaseInsensitive) != 0)
                    fehler = QStringLiteral("reads another table");
            // Alone, it must be a whole condition too: then its parentheses,
            // as SQLite reads them, are its own, and the ones it is put in
            // enclose it whole. A text that closes ours early and opens one
            // of its own ("a) or (b") compiles only in ours.
            if (fehler.isEmpty())
                beschreibe(Filter);
        } catch (const SqlError &e) {
            // A busy file decides nothing: the fill fails this time and
            // asks again.
            if (e.isBusy())
                throw;
            fehler = QStringLiteral("is no single condition SQLite reads inside its parentheses: ")
                     + QString::fromUtf8(e.what());
        }
    }
    m_groupFilterFaults.insert(schluessel, fehler);
    return fehler;
}

ListQuery::SearchFilter ListQuery::selectionFilter(const QString &Suchtext)
{
    // Each word a bound parameter, compared with the value folded for every
    // letter (umlauts too); % and _ in a word stay wildcards of like.
    SearchFilter r;
    int n = 0;
    for (const QString &w : Suchtext.split(QLatin1Char(' '))) {
        if (!r.Sql.isEmpty() && w.trimmed().isEmpty())
            continue;
        const QString name = QStringLiteral("wort") + numberText(n++);
        const QString klausel = QStringLiteral("(foldcase(Text1) like :") + name + QStringLiteral(") ");
        r.Sql += r.Sql.isEmpty() ? klausel : QStringLiteral(" and ") + klausel;
        r.Parameter.insert(name, QStringLiteral("%") + platform::sql::unicodeFold(w) + QStringLiteral("%"));
    }
    r.Sql = QStringLiteral("(") + r.Sql + QStringLiteral(")");
    return r;
}

QString ListQuery::selectionSql(int DDK_Key, const SearchFilter &Filter) const
{
    QString sql = QStringLiteral("select Text1, OBJ_ID from ") + TableDaten + QStringLiteral(" where PLD_ID = ")
                  + QString::number(tables::listid::DropDownValues) + QStringLiteral(" and PAR_ID = ")
                  + numberText(DDK_Key) + QStringLiteral(" and MandantID = ") + numberText(MandantID);
    if (!Filter.Sql.isEmpty())
        sql += QStringLiteral(" AND ") + Filter.Sql;
    return sql + QStringLiteral(" order by Zahl2, Text1 LIMIT 200");
}

// stored per list and user

int ListQuery::storedSort(int PLD) const
{
    const QString schluessel = listKey(kSortDirectionKey, PLD, UserKurz);
    return KeyValueStores::toInt(values().company(MandantID, schluessel, KeyValueStores::IntColumn), 0);
}

void ListQuery::storeSort(int PLD, int Value) const
{
    const QString schluessel = listKey(kSortDirectionKey, PLD, UserKurz);
    values().setCompany(MandantID, schluessel, KeyValueStores::IntColumn, Value);
}

QString ListQuery::storedSearchText(int PLD) const
{
    if (!m_hasSearchText)
        return {};
    try {
        const QString schluessel = listKey(kSearchTextKey, PLD, UserKurz);
        return KeyValueStores::toText(values().company(MandantID, schluessel, KeyValueStores::TextColumn), QString());
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read the search text of list" << PLD << e.what();
        return {};
    }
}

void ListQuery::storeSearchText(const QString &Text, int PLD) const
{
    storeSearchText(Text, PLD, MandantID, UserKurz);
}

void ListQuery::storeSearchText(const QString &Text, int PLD, int Company, const QString &User) const
{
    if (!m_hasSearchText)
        return;
    const KeyValueStores werte = values();
    const QString schluessel = listKey(kSearchTextKey, PLD, User);
    // Leaving a list stores an empty text; most often nothing changes then.
    if (KeyValueStores::toText(werte.company(Company, schluessel, KeyValueStores::TextColumn), QString()) == Text)
        return;
    werte.setCompany(Company, schluessel, KeyValueStores::TextColumn, Text);
}

KeyValueStores ListQuery::values() const
{
    return KeyValueStores([this] { return newQuery(); });
}

const QString &ListQuery::sortIndexName()
{
    static const QString name = QStringLiteral("QXU_SyncTabelle_idx_Sortierung");
    return name;
}

bool ListQuery::sortIndexPresent()
{
    // Asked once per data table: the index belongs to the store's data table,
    // a table given by the host may not have it.
    if (m_sortIndexTable == TableDaten)
        return m_sortIndexThere;
    m_sortIndexTable = TableDaten;
    m_sortIndexThere = false;
    try {
        auto q = newQuery();
        q->setSql(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = :name collate "
                                 "nocase and tbl_name = :tabelle collate nocase"));
        q->setParam(QStringLiteral("name"), sortIndexName());
        q->setParam(QStringLiteral("tabelle"), TableDaten);
        q->open();
        m_sortIndexThere = !q->eof() && q->fields(0).asInteger() > 0;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot look for the sort-text index, records are read without it:" << e.what();
    }
    return m_sortIndexThere;
}

// the level

void ListQuery::levelConditions(ListLevel &L, bool bLA, bool LinkDef, QString Link, bool Stacked)
{
    // The linking column comes from the company's definitions: it is used
    // only when it names a column of the data table.
    if (!Link.isEmpty() && !isDataColumn(Link)) {
        qCWarning(lcRecords) << "linking column is not a data column:" << Link;
        Link.clear();
    }
    if (LinkDef) {
        if (bLA)
            L.DatensatzBed = L.OBJ > 0 && !Link.isEmpty()
                                 ? QStringLiteral(" AND ") + Link + QStringLiteral(" = ") + numberText(L.OBJ)
                                 : QStringLiteral(" AND OBJ_ID = -1");
        else
            L.DatensatzBed = L.OBJ == 0 ? QString() : QStringLiteral(" AND OBJ_ID = ") + numberText(L.OBJ);
    } else {
        L.DatensatzBed = bLA || L.OBJ == 0 ? QString()
                                           : QStringLiteral(" AND OBJ_ID = ") + numberText(L.OBJ)
                                                 + QStringLiteral(" AND SUB_ID = ") + numberText(L.SUB);
    }
    if (!Stacked) {
        L.ParentBed = L.PAR == 0 ? QString() : QStringLiteral(" AND PAR_ID = ") + numberText(L.PAR);
    } else {
        const QString spalte = Link.isEmpty() ? QStringLiteral("PAR_ID") : Link;
        L.ParentBed = L.PAR == 0 ? QString()
                                 : QStringLiteral(" AND ") + spalte + QStringLiteral(" = ") + numberText(L.PAR);
    }
}

void ListQuery::plainLevelConditions(ListLevel &L, bool bLA)
{
    L.DatensatzBed = bLA || L.OBJ == 0 ? QString()
                                       : QStringLiteral(" AND OBJ_ID = ") + numberText(L.OBJ)
                                             + QStringLiteral(" AND SUB_ID = ") + numberText(L.SUB);
    L.ParentBed = L.PAR == 0 ? QString() : QStringLiteral(" AND PAR_ID = ") + numberText(L.PAR);
}

// the records of a list

bool ListQuery::pendingNewRecords(int PLD, int PAR) const
{
    try {
        return journal().hasPendingNew(MandantID, PLD, PAR);
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot count pending new records" << e.what();
        return false;
    }
}

ListQuery::RecordRow ListQuery::RecordsPlan::read(const Query &q) const
{
    RecordRow r;
    r.obj = q.fields(0).asInteger();
    r.sub = q.fields(subIndex).asInteger();
    r.inArbeit = q.fields(2).asFloat() > 0;
    r.text1 = q.fields(1).asString();
    r.farbe = farbIndex >= 0 ? q.fields(farbIndex).asString() : QStringLiteral("S");
    if (zusatzIndex >= 0)
        r.zusatz = q.fields(zusatzIndex).asString();
    return r;
}

ListQuery::RecordsPlan ListQuery::recordsPlan(const ListLevel &L, int MaxRows, int CopyMaxRows) const
{
    RecordsPlan p;
    // The journal mark (the sum of the company number over the record's
    // journal rows, 0 without any) comes from one grouped pass over the
    // journal joined to the shown rows: asked per row, every shown row read
    // the whole journal again.
    p.journal = journal().markJoin(MandantID, L.PLD, TableDaten);
    p.select = QStringLiteral(" Select OBJ_ID, Sortierung, ifnull(j.jSumme, 0) as IstEditStatus ");
    int spalte = 3;
    if (!L.ZusatzSpalte.isEmpty()) {
        p.select += QStringLiteral(",") + L.ZusatzSpalte;
        p.zusatzIndex = spalte++;
    }
    if (!L.FarbSpalte.isEmpty()) {
        p.select += QStringLiteral(",") + L.FarbSpalte;
        p.farbIndex = spalte++;
    }
    p.subIndex = spalte;

    // Texts from outside the code (the host's extra filter, the group's
    // filter, the search) narrow rows already limited to the company, the
    // list and the level: the inner select is all they can see.
    p.grund = L.Mandant + L.ListenBed + L.DatensatzBed + L.ParentBed;
    const QString gruppe = groupFilterSql(L.PLD);
    p.weitereOhneSuche = L.ExtraFilter + gruppe;
    p.weitere = L.ExtraFilter + L.SuchSql + gruppe;
    p.quelle = QStringLiteral("(select *, rowid as zZeile from ") + TableDaten + p.grund + QStringLiteral(") ")
               + TableDaten + QStringLiteral(" where 1 ") + p.weitere;

    // A list of the store's data table with a row limit can be answered
    // from its copy in memory. The group and extra filters are applied while
    // the copy is read; one that reads other rows or tables (a subquery) or
    // the clock or chance could give other rows later without a change of
    // this list's rows, so such a list is always answered by its statement.
    p.copyable = L.PLD > 0 && MaxRows > 0 && CopyMaxRows > 0
                 && TableDaten.compare(QStringLiteral("QXU_SyncTabelle"), Qt::CaseInsensitive) == 0
                 && filtersStable(p.weitereOhneSuche);
    p.key = p.copyable ? TableDaten + QLatin1Char('\n') + p.grund + QLatin1Char('\n') + p.weitereOhneSuche
                             + QLatin1Char('\n') + L.ZusatzSpalte
                       : QString();
    return p;
}

bool ListQuery::filtersStable(const QString &Filters) const
{
    if (Filters.trimmed().isEmpty())
        return true;
    const QString schluessel = TableDaten + QLatin1Char('\n') + Filters;
    const auto bekannt = m_stableFilters.constFind(schluessel);
    if (bekannt != m_stableFilters.constEnd())
        return bekannt.value();
    // Functions whose result depends on their arguments alone. SQLite marks
    // its date functions deterministic too, although without a time value
    // they read the clock; so only these count, and anything else (a later
    // function included) keeps the list on its statement.
    static const QStringList bestaendig{
        QStringLiteral("abs"),    QStringLiteral("coalesce"), QStringLiteral("foldcase"), QStringLiteral("glob"),
        QStringLiteral("hex"),    QStringLiteral("ifnull"),   QStringLiteral("iif"),      QStringLiteral("instr"),
        QStringLiteral("length"), QStringLiteral("like"),     QStringLiteral("lower"),    QStringLiteral("ltrim"),
        QStringLiteral("max"),    QStringLiteral("min"),      QStringLiteral("nullif"),   QStringLiteral("replace"),
        QStringLiteral("round"),  QStringLiteral("rtrim"),    QStringLiteral("substr"),   QStringLiteral("substring"),
        QStringLiteral("trim"),   QStringLiteral("typeof"),   QStringLiteral("upper")};
    bool stabil = false;
    try {
        // Compiled the way the copy applies them: over the data table alone.
        auto q = newQuery();
        q->setSql(QStringLiteral("select 1 from ") + TableDaten + QStringLiteral(" where 1 ") + Filters);
        const platform::sql::StatementUse use = q->describe();
        stabil = use.selects == 1;
        for (const QString &t : use.tables)
            stabil = stabil && t.compare(TableDaten, Qt::CaseInsensitive) == 0;
        for (const QString &fn : use.functions)
            stabil = stabil && bestaendig.contains(fn);
        if (!stabil)
            qCDebug(lcRecords) << "list filter calls" << use.functions << "reads" << use.tables << "in" << use.selects
                               << "selects: answered by its statement";
    } catch (const SqlError &e) {
        // A filter that does not compile fails in the statement, which says
        // so; a busy file is asked again at the next fill.
        qCDebug(lcRecords) << "cannot compile the list's filters, answered by its statement:" << e.what();
        if (e.isBusy())
            return false;
    }
    m_stableFilters.insert(schluessel, stabil);
    return stabil;
}

QString ListQuery::recordsSql(const ListLevel &L, const RecordsPlan &P, bool ThroughIndex, bool Descending,
                              const QString &RowIds, const RowRanges &Ranges) const
{
    // The rows are chosen, sorted and cut first; only the rows shown are
    // joined to the journal. Equal sort texts keep the order of their row ids.
    QString innen = QStringLiteral("MandantID, PLD_ID, OBJ_ID, Sortierung, SUB_ID");
    if (!L.ZusatzSpalte.isEmpty())
        innen += QStringLiteral(", ") + L.ZusatzSpalte;
    if (!L.FarbSpalte.isEmpty())
        innen += QStringLiteral(", ") + L.FarbSpalte;
    const QString ordnung = QStringLiteral(" order by upper(Sortierung) ") + sortDirection(Descending)
                            + QStringLiteral(", zZeile ") + sortDirection(Descending);
    QString auswahl;
    if (ThroughIndex) {
        // A whole list without further conditions: the rows to show are
        // picked from the key index (the list's row ids) and the sort-text
        // index (their sort texts), both read without touching the wide
        // rows; only the rows shown are read from the table.
        auswahl = QStringLiteral("(select ") + innen + QStringLiteral(", rowid as zZeile from ") + TableDaten
                  + QStringLiteral(" where rowid in (select s.rowid from ") + TableDaten
                  + QStringLiteral(" s INDEXED BY ") + sortIndexName()
                  + QStringLiteral(" where s.rowid in (select zZeile from ") + P.quelle
                  + QStringLiteral(") order by upper(s.Sortierung) ") + sortDirection(Descending)
                  + QStringLiteral(", s.rowid ") + sortDirection(Descending) + L.Limit + QStringLiteral("))");
    } else if (!RowIds.isNull()) {
        // The rows picked beforehand are a superset of the rows shown: the
        // same conditions and order over them give the same rows. They are
        // looked up by row id (no index: the key index would walk the list).
        // Rows of whole ranges of row ids (written after the walk, or where
        // rows it picked went) are read as well.
        QString zeilen = QStringLiteral("(select *, rowid as zZeile from ") + TableDaten
                         + QStringLiteral(" NOT INDEXED") + P.grund + QStringLiteral(" and rowid in (") + RowIds
                         + QStringLiteral(")");
        for (const auto &[von, bis] : Ranges)
            zeilen += QStringLiteral(" union all select *, rowid as zZeile from ") + TableDaten
                      + QStringLiteral(" NOT INDEXED") + P.grund + QStringLiteral(" and rowid > ")
                      + QString::number(von) + QStringLiteral(" and rowid <= ") + QString::number(bis);
        const QString quelle = zeilen + QStringLiteral(") ") + TableDaten + QStringLiteral(" where 1 ") + P.weitere;
        auswahl = QStringLiteral("(select ") + innen + QStringLiteral(", zZeile from ") + quelle + ordnung + L.Limit
                  + QStringLiteral(")");
    } else {
        auswahl = QStringLiteral("(select ") + innen + QStringLiteral(", zZeile from ") + P.quelle + ordnung + L.Limit
                  + QStringLiteral(")");
    }
    return P.select + QStringLiteral(" , SUB_ID from ") + auswahl + QStringLiteral(" ") + TableDaten + P.journal
           + ordnung;
}

QString ListQuery::recordsSliceSql(const ListLevel &L, const RecordsPlan &P, bool Descending) const
{
    // The table is walked by its row ids (no index): each slice reads only
    // its own rows, and every row is read once over all slices.
    return QStringLiteral("select zZeile, OBJ_ID, SUB_ID, upper(Sortierung) from (select *, rowid as zZeile from ")
           + TableDaten + QStringLiteral(" NOT INDEXED ") + P.grund
           + QStringLiteral(" and rowid > :von and rowid <= :bis) ") + TableDaten + QStringLiteral(" where 1 ")
           + P.weitere + QStringLiteral(" order by upper(Sortierung) ") + sortDirection(Descending)
           + QStringLiteral(", zZeile ") + sortDirection(Descending) + L.Limit;
}

QString ListQuery::recordsByKeySql(const ListLevel &, const RecordsPlan &P, const QString &ObjIds,
                                   const QString &Keys) const
{
    // Looked up through the key index, one record after the other: the
    // list of OBJ_IDs leads it there (a row value list alone is tested on
    // every row of the list).
    return QStringLiteral("select zZeile, OBJ_ID, SUB_ID, upper(Sortierung) from (select *, rowid as zZeile from ")
           + TableDaten + P.grund + QStringLiteral(" and OBJ_ID in (") + ObjIds
           + QStringLiteral(") and (OBJ_ID, SUB_ID) in (values ") + Keys + QStringLiteral(")) ") + TableDaten
           + QStringLiteral(" where 1 ") + P.weitere;
}

QString ListQuery::rowsByIdSql(const ListLevel &L, const RecordsPlan &P, const QString &RowIds) const
{
    // The read keeps to the company and the list: a row id freed by a write
    // since the copy was read may belong to another list now. (The unary
    // plus keeps the planner on the row ids instead of reading the whole
    // list through the key index.)
    return P.select + QStringLiteral(" , SUB_ID, ") + TableDaten + QStringLiteral(".rowid from ") + TableDaten
           + P.journal + QStringLiteral(" where +") + TableDaten + QStringLiteral(".MandantID = ")
           + numberText(MandantID) + QStringLiteral(" and +") + TableDaten + QStringLiteral(".PLD_ID = ")
           + numberText(L.PLD) + QStringLiteral(" and ") + TableDaten + QStringLiteral(".rowid in (") + RowIds
           + QStringLiteral(")");
}

// the detail of a record

QString ListQuery::fieldsSql(int PLD)
{
    return QStringLiteral(" select * from ") + TableFelder + QStringLiteral(" Where MandantID = ")
           + numberText(MandantID) + QStringLiteral(" AND PFD_PLD_ID = ") + numberText(PLD) + editOnlyFilter()
           + QStringLiteral(" order by PFD_Reihenfolge ");
}

QString ListQuery::detailSql(const ListLevel &L) const
{
    return QStringLiteral(" Select *,  ") + journal().markSum(TableDaten) + QStringLiteral(" as IstEditStatus ")
           + QStringLiteral(" from  ") + TableDaten + L.Mandant + L.ListenBed + L.DatensatzBed + L.ParentBed
           + QStringLiteral(" order by Sortierung ");
}

QString ListQuery::childListsSql(int PLDId, int OBJId, bool WithInsert) const
{
    const QString L = m_tableListen, P = TableParentDef, D = TableDaten, M = numberText(MandantID),
                  PLD = numberText(PLDId), OBJ = numberText(OBJId);
    QStringList z;
    z << QStringLiteral(
        "SELECT PLD_ID, PLD_Bezeichnung, FeldBez, FeldBezChild, Sum(IstInsert) IstInsert, SUM(IstParentDef) "
        "IstParentDef, PLD_OrderBy, AllowEdit from")
      << QStringLiteral("(");
    if (WithInsert) {
        z << QStringLiteral("SELECT ") << L + QStringLiteral(".PLD_ID,") << L + QStringLiteral(".PLD_Bezeichnung,")
          << QStringLiteral("'OBJ_ID' as FeldBez,") << QStringLiteral("'PAR_ID' as FeldBezChild, ")
          << QStringLiteral("1 as IstInsert, 0 as IstParentDef,") << L + QStringLiteral(".PLD_OrderBy")
          << QStringLiteral(", 1 as AllowEdit") << QStringLiteral("FROM") << L << QStringLiteral("WHERE ")
          << L + QStringLiteral(".MandantID = ") + M + QStringLiteral(" AND ")
          << L + QStringLiteral(".PLD_Parent = ") + PLD + QStringLiteral(" AND")
          << L + QStringLiteral(".PLD_SQLInsert <> ''") << QStringLiteral("  union all");
        z << QStringLiteral("SELECT") << P + QStringLiteral(".PAR_PLD_ID AS PLD_ID,")
          << P + QStringLiteral(".PAR_Beschriftung as PLD_Bezeichnung,")
          << P + QStringLiteral(".PAR_FeldBez AS FeldBez,") << P + QStringLiteral(".PAR_FeldBezChild as FeldBezChild, ")
          << QStringLiteral("1 as IstInsert, 0 as IstParentDef,") << QStringLiteral("99 as PLD_OrderBy")
          << QStringLiteral(", ") + P + QStringLiteral(".PAR_AllowEdit as AllowEdit") << QStringLiteral("FROM") << P
          << QStringLiteral("INNER JOIN ") + L + QStringLiteral(" ON (") + P + QStringLiteral(".MandantID = ") + L
                 + QStringLiteral(".MandantID)")
          << QStringLiteral("AND (") + P + QStringLiteral(".PAR_PLD_ID = ") + L + QStringLiteral(".PLD_ID)")
          << QStringLiteral("WHERE") << P + QStringLiteral(".MandantID = ") + M + QStringLiteral(" AND")
          << P + QStringLiteral(".PAR_PLD_ID_PAR = ") + PLD + QStringLiteral(" AND")
          << L + QStringLiteral(".PLD_SQLInsert <> ''") << QStringLiteral("union all");
    }
    z << QStringLiteral("SELECT ") << L + QStringLiteral(".PLD_ID,") << L + QStringLiteral(".PLD_Bezeichnung,")
      << QStringLiteral("'OBJ_ID' as FeldBez,") << QStringLiteral("'PAR_ID' as FeldBezChild, ")
      << QStringLiteral("0 as IstInsert,0 as IstParentDef,")
      << L + QStringLiteral(".PLD_OrderBy")
      // Led by the few child definitions: each looks up its rows through the
      // data table's key. Left to the planner, the data table leads and every
      // row of the company is read for a handful of definitions.
      << QStringLiteral(", 1 as AllowEdit") << QStringLiteral("FROM") << L + QStringLiteral(" CROSS JOIN") << D
      << QStringLiteral("WHERE") << L + QStringLiteral(".PLD_ID = ") + D + QStringLiteral(".PLD_ID AND ")
      << L + QStringLiteral(".MandantID = ") + M + QStringLiteral("  AND ")
      << L + QStringLiteral(".PLD_Parent = ") + PLD + QStringLiteral(" AND ")
      << QStringLiteral("  (") + D + QStringLiteral(".PAR_ID = ") + OBJ + QStringLiteral(" AND ")
      << D + QStringLiteral(".MandantID = ") + M + QStringLiteral("  )") << QStringLiteral("  ")
      << QStringLiteral("UNION ALL") << QString();
    z << QStringLiteral("SELECT ") << P + QStringLiteral(".PAR_PLD_ID as PLD_ID,")
      << P + QStringLiteral(".PAR_Beschriftung as PLD_Bezeichnung,") << P + QStringLiteral(".PAR_FeldBez as FeldBez,  ")
      << P + QStringLiteral(".PAR_FeldBezChild as FeldBezChild, ")
      << QStringLiteral("0 as IstInsert, 1 as IstParentDef,") << QStringLiteral("99 as PLD_OrderBy")
      << QStringLiteral(", ") + P + QStringLiteral(".PAR_AllowEdit as AllowEdit") << QStringLiteral("FROM") << P
      << QStringLiteral("  INNER JOIN ") + L + QStringLiteral(" ON (") + P + QStringLiteral(".MandantID = ") + L
             + QStringLiteral(".MandantID)")
      << QStringLiteral("  AND (") + P + QStringLiteral(".PAR_PLD_ID = ") + L + QStringLiteral(".PLD_ID)")
      << QStringLiteral("WHERE ") + P + QStringLiteral(".PAR_PLD_ID_PAR = ") + PLD + QStringLiteral(" AND ")
      << P + QStringLiteral(".MandantID = ") + M;
    z << QStringLiteral("  ) t") << QStringLiteral("GROUP BY") << QStringLiteral("  t.PLD_ID,")
      << QStringLiteral("  t.PLD_Bezeichnung,") << QStringLiteral("  t.FeldBez,") << QStringLiteral("  t.FeldBezChild")
      << QStringLiteral("  Order by t.PLD_OrderBy, t.PLD_Bezeichnung");

    return z.join(QLatin1Char('\n'));
}

bool ListQuery::childRowsPresent(const ListLevel &L, int Child, const QString &FeldBez, const QString &FeldBezChild)
{
    // The relation's columns come from the company's definitions.
    if (!isDataColumn(FeldBez) || !isDataColumn(FeldBezChild)) {
        qCWarning(lcRecords) << "parent definition names no data column:" << FeldBez << FeldBezChild;
        return false;
    }
    const QString D = TableDaten;
    try {
        auto q = newQuery();
        q->setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("count(*) a"), QStringLiteral("FROM"),
                              D + QStringLiteral(" QXU_SyncTabelleChild"),
                              QStringLiteral("INNER JOIN ") + D
                                  + QStringLiteral(" ON (QXU_SyncTabelleChild.MandantID = ") + D
                                  + QStringLiteral(".MandantID)"),
                              QStringLiteral("AND (QXU_SyncTabelleChild.") + FeldBezChild + QStringLiteral("= ") + D
                                  + QStringLiteral(".") + FeldBez + QStringLiteral(")"),
                              QStringLiteral("WHERE"),
                              D + QStringLiteral(".MandantID = ") + numberText(MandantID) + QStringLiteral(" AND"),
                              D + QStringLiteral(".PLD_ID = ") + numberText(L.PLD) + QStringLiteral(" AND"),
                              D + QStringLiteral(".OBJ_ID = ") + numberText(L.OBJ) + QStringLiteral(" AND"),
                              D + QStringLiteral(".SUB_ID = ") + numberText(L.SUB) + QStringLiteral(" AND"),
                              QStringLiteral("QXU_SyncTabelleChild.PLD_ID = ") + numberText(Child)}
                      .join(QLatin1Char('\n')));
        q->open();
        return !q->eof() && q->fields(0).asInteger() > 0;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot count the children of list" << Child << e.what();
        return false;
    }
}
