#pragma once
// The edit journal: one row per editing act. The list form creates a row
// when an act starts (status 1), writes each reported value into it and
// finishes it (status 2) or drops it; deleting, signing and list functions
// create rows finished at once. A sync run copies finished rows into the
// local change table (status 3 from then on), removes them once the server
// has applied them, and keeps the records whose change waits here from
// being written over by a download. Every statement on the journal's table is here; the
// callers hold the transactions.
//
// Rows are written as the upload reads them: GUIDs as braced upper-case
// text, dates as date values, NULL where a value is empty.

#include "platform/sql.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <memory>
#include <set>
#include <tuple>

namespace platform {
class Field;
}

// The journal's table: only this class writes or reads it; the schema
// creates it.
inline const QString QXU_SyncTabelleEDIT = QStringLiteral("QXU_SyncTabelleEDIT");

class EditJournal {
public:
    using QueryFactory = std::function<std::unique_ptr<platform::sql::Query>()>;

    // The journal's table in the local store.
    static const QString &defaultTable();
    // The text form of a row's GUID: braced, upper case.
    static QString guidText(const QUuid &g);
    // A stored value re-typed by its value column: texts as text, numbers as
    // floats, dates as date values (a stored text that is no date is kept as
    // it stands); NULL stays NULL.
    static QVariant typedValue(const QString &column, const platform::Field &f);

    // Statements run on queries of factory, on table (the list form's host
    // may name another).
    explicit EditJournal(QueryFactory factory, QString table = defaultTable());

    const QString &table() const { return m_table; }
    // Without a table name there is no journal: nothing may be edited.
    bool configured() const { return !m_table.trimmed().isEmpty(); }

    // The list form's acts. Each throws SqlError.
    // A new record of list under parent (OBJ_ID -1, TYPSQL 1).
    void addNew(const QUuid &guid, int mandant, int list, int parent, int sub, int lpe, const QDateTime &at);
    // A copy of the data row that record stands on (TYPSQL 2).
    void addCopy(const QUuid &guid, const platform::sql::Query &record, int lpe, const QDateTime &at);
    // One value column of the row; throws when the column is no value
    // column or the row is gone.
    void writeValue(const QUuid &guid, const QString &column, const QVariant &value);
    // The row (all columns), opened; at its end when there is none.
    std::unique_ptr<platform::sql::Query> row(const QUuid &guid);
    // Status 2: the upload takes it.
    void finish(const QUuid &guid);
    // Status 2 with the kind of change.
    void finishAs(const QUuid &guid, int typSql);
    void remove(const QUuid &guid);
    // The company's rows left at status 1, all but keep (may be null).
    // Answers how many went.
    int removeUnfinished(int mandant, const QUuid &keep);
    // Whether a new record of list under parent waits in the journal.
    bool hasPendingNew(int mandant, int list, int parent);
    // The LEFT JOIN that gives each row of dataTable, as j.jSumme, the sum of
    // the company number over its journal rows (NULL without any); list 0:
    // the rows of every list.
    QString markJoin(int mandant, int list, const QString &dataTable) const;
    // The same sum as an expression on one row of dataTable, 0 without any.
    QString markSum(const QString &dataTable) const;

    // The upload's steps. Each throws SqlError.
    // The company's finished rows (status 2), opened.
    std::unique_ptr<platform::sql::Query> finishedRows(int mandant);
    // Status 3: copied into the change table. guid as the row holds it.
    void markCopied(const QVariant &guid);
    // The row of a change the server has applied; its GUID may be stored
    // with or without braces, in any case. guid is braced upper case.
    void removeProcessed(const QString &guid);

    // The records (list, record, sub-row) that a saved change of the user
    // waits for in the journal: finished or copied rows of any kind, and
    // deletions. An edit still open is not one of them. Throws SqlError.
    std::set<std::tuple<int, int, int>> waitingRecords(int mandant);

    // Every row of the company. Throws SqlError.
    void removeCompany(int mandant);
    // Every row of every company. Throws SqlError.
    void removeAll();

private:
    std::unique_ptr<platform::sql::Query> query() const;

    QueryFactory m_factory;
    QString m_table;
};
