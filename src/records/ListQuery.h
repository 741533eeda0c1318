#pragma once
// The statements of the list form: it turns the state of a list (company,
// user, list, level, search, group filter) into SQL and reads the rows
// back. It reaches the local database only through the query factory and
// knows no widget; the list form publishes its state under the form's own
// names and shows what it reads.

#include "platform/sql.h"
#include "store/DataTable.h"
#include "store/EditJournal.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class KeyValueStores;

using TFDQueryGet = std::function<std::unique_ptr<platform::sql::Query>()>;

// The conditions of one fill of a list view, built once by its preparation.
struct ListLevel {
    int PLD = 0, OBJ = 0, SUB = 0, PAR = 0;
    QString ZusatzSpalte, FarbSpalte;
    QString Limit;
    QString SuchSql;
    QVariantMap SuchParameter;
    QStringList SuchWoerter; // the words of SuchSql, when it is not empty
    QString Mandant, ListenBed, DatensatzBed, ParentBed, ExtraFilter;
};

class ListQuery {
public:
    // The state the statements are built from.
    TFDQueryGet Factory;
    // Test hook: runs before every query of a fill; it may throw.
    std::function<void(const QString &Sql)> BeforeQuery;
    QString TableFelder, TableDaten, TableFilterDef, TableUserFilter, TableUserListen, TableEDIT, TableParentDef,
        TableDateien;
    int TableUserBerID = 0;
    int MandantID = 0;
    int UserLPE_ID = 0;
    QString UserKurz;
    bool ZeigeAlleListen = true;

    const QString &TableListen() const { return m_tableListen; }
    // Probes the table for its optional columns (search text, extra and colour column).
    void setTableListen(const QString &v);
    // Whether the lists' table keeps a search text per list.
    bool searchTextColumn() const { return m_hasSearchText; }

    // A new query from the factory. Throws SqlError when none is set.
    std::unique_ptr<platform::sql::Query> newQuery() const;
    // The edit journal on TableEDIT, through the factory.
    EditJournal journal() const;
    // The data table on TableDaten, through the factory.
    DataTable dataTable() const;
    void beforeQuery(const QString &What) const;
    bool columnExists(const QString &Table, const QString &Column) const;
    // Probes a column once: 1 present, 2 absent.
    int probe(int &Cache, const QString &Table, const QString &Column) const;
    // A company-defined column name is used only when it names a column of
    // the data table; anything else counts as no column.
    bool isDataColumn(const QString &Column);

    // The lists' definitions.
    QString topListsSql() const;
    QString listTitle(int PLD) const;
    bool listAllowed(int PLD) const;
    QString extraColumn(int PLD);
    QString colourColumn(int PLD);
    bool functionsPresent(int PLD) const;
    int decimalPlaces(int PLD, int PFD_Key);
    // Whether the list's statement for an act (PLD_SQLInsert, _SQLUpdate,
    // _SQLDelete) is set.
    bool actStatementSet(const QString &Column, int PLD);
    bool documentsViewOnly(int PLD);
    bool signatureAndDocuments(int PLD, bool &Documents);
    QString editOnlyFilter();
    int valueFromData(int PLD, int OBJ, const QString &Column);
    bool editAfterSignAllowed(int PLD);

    // The search condition and its bound values (each word one parameter).
    struct SearchFilter {
        QString Sql;
        QVariantMap Parameter;
    };
    // The words of a search text within the bounds given (the first may be blank).
    static QStringList searchWords(const QString &S, int MaxChars, int MaxWords);
    static SearchFilter searchFilter(const QStringList &Words, const QString &ExtraColumn);
    // The role's filter condition (" and (...)") or empty.
    QString groupFilterSql(int PLD) const;
    // The sort direction (1 descending) and the search text of a list,
    // stored per company and user; errors reach the caller, but a search
    // text that cannot be read is none.
    int storedSort(int PLD) const;
    void storeSort(int PLD, int Value) const;
    QString storedSearchText(int PLD) const;
    void storeSearchText(const QString &Text, int PLD) const;
    // The same for the company and user given (a text noted for them earlier).
    void storeSearchText(const QString &Text, int PLD, int Company, const QString &User) const;
    // The selection list of a field: its search words, each one parameter,
    // and its statement (Filter empty: no search).
    static SearchFilter selectionFilter(const QString &Suchtext);
    QString selectionSql(int DDK_Key, const SearchFilter &Filter) const;

    // The data table's index on the sort text, used to pick a list's rows
    // without reading them; whether the data table has it is asked once.
    static const QString &sortIndexName();
    bool sortIndexPresent();
    void sortIndexGone() { m_sortIndexThere = false; }

    // The level's record and parent conditions. LinkDef: the level was
    // reached through a parent definition; Link: its linking column (checked
    // here); Stacked: more than one level on the stack.
    void levelConditions(ListLevel &L, bool bLA, bool LinkDef, QString Link, bool Stacked);
    static void plainLevelConditions(ListLevel &L, bool bLA);

    // The records of a list.
    bool pendingNewRecords(int PLD, int PAR) const;
    // One row of the records statement, read once.
    struct RecordRow {
        int obj = 0, sub = 0;
        bool inArbeit = false;
        QString text1, farbe, zusatz;
    };
    // The statement of a records fill: its columns, conditions and whether
    // the rows can come from the list's copy in memory.
    struct RecordsPlan {
        QString select, journal;
        int zusatzIndex = -1, farbIndex = -1, subIndex = 3;
        QString grund, weitereOhneSuche, weitere, quelle;
        bool copyable = false;
        QString key; // of the copy
        RecordRow read(const platform::sql::Query &q) const;
    };
    RecordsPlan recordsPlan(const ListLevel &L, int MaxRows, int CopyMaxRows) const;
    // Row ids from the first (exclusive) to the second (inclusive).
    using RowRanges = std::vector<std::pair<qint64, qint64>>;
    // The rows shown, picked from the sort-text index or read the plain way;
    // with RowIds only from the rows of these row ids and of Ranges.
    QString recordsSql(const ListLevel &L, const RecordsPlan &P, bool ThroughIndex, bool Descending,
                       const QString &RowIds = {}, const RowRanges &Ranges = {}) const;
    // The rows shown from one slice of row ids (:von exclusive, :bis
    // inclusive), in the order of recordsSql: row id, OBJ_ID, SUB_ID and
    // the upper-cased sort text.
    QString recordsSliceSql(const ListLevel &L, const RecordsPlan &P, bool Descending) const;
    // The same columns for the rows of the given records (ObjIds: their
    // OBJ_IDs, "1,2,..."; Keys: "(OBJ_ID,SUB_ID),...") that belong to the list.
    QString recordsByKeySql(const ListLevel &L, const RecordsPlan &P, const QString &ObjIds, const QString &Keys) const;
    // The rows of the given row ids (their row id after the plan's columns).
    QString rowsByIdSql(const ListLevel &L, const RecordsPlan &P, const QString &RowIds) const;

    // The detail of a record.
    QString fieldsSql(int PLD);
    QString detailSql(const ListLevel &L) const;
    QString childListsSql(int PLDId, int OBJId, bool WithInsert) const;
    bool childRowsPresent(const ListLevel &L, int Child, const QString &FeldBez, const QString &FeldBezChild);

private:
    // Whether the rows these conditions (over the data table) select change
    // only with the rows themselves: no subquery, no other table, and only
    // functions that answer the same for the same arguments. Asked of
    // SQLite once per text.
    bool filtersStable(const QString &Filters) const;
    // Why the group filter (its placeholders put in) cannot be applied
    // safely; empty when it can. Asked of SQLite once per text.
    QString groupFilterFault(const QString &Filter) const;
    KeyValueStores values() const;
    QString definitionColumn(const QString &Column, int PLD);
    QStringList dataColumns();

    QString m_tableListen;
    bool m_hasSearchText = false, m_hasExtraColumn = false, m_hasColourColumn = false;
    int m_decimalsColumn = 0, m_editOnlyColumn = 0, m_actColumn = 0, m_signatureColumn = 0,
        m_documentsViewOnlyColumn = 0, m_editAfterSignColumn = 0;
    QStringList m_dataColumns; // columns of the data table, read once
    QString m_dataColumnsTable;
    mutable QHash<QString, bool> m_stableFilters;        // filtersStable's answers
    mutable QHash<QString, QString> m_groupFilterFaults; // groupFilterFault's answers
    QString m_sortIndexTable;                            // the data table sortIndexPresent last looked at
    bool m_sortIndexThere = false;
};
