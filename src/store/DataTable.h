#pragma once
// The data table QXU_SyncTabelle: every write to it is here, and each is
// reported to DatenStand inside its transaction, before its commit is
// visible, and once more after it (see DatenStand), so no writer can forget
// either. A write goes through a DataTable::Change, which holds the
// transaction: the caller writes what else belongs to the same commit (a
// run's keys, the journal) on the same connection, then commits through the
// change. Reads stay with their readers.

#include "platform/TransactionHolder.h"
#include "platform/sql.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class DataTable {
public:
    using QueryFactory = std::function<std::unique_ptr<platform::sql::Query>()>;
    // Column name and value, in the order they are bound.
    using Values = std::vector<std::pair<QString, QVariant>>;

    // The data table of the local store.
    static const QString &defaultTable();

    // Statements run on queries of factory, on table (the list form's host
    // may name another).
    explicit DataTable(QueryFactory factory, QString table = defaultTable());

    // The insert of whole rows, every column in the table's order (MandantID
    // first, SUB_ID last), prepared once and kept from change to change: a
    // run writes page after page with it, and its query keeps the file open.
    class RowInsert {
    public:
        explicit RowInsert(const DataTable &table);

    private:
        friend class DataTable;
        std::unique_ptr<platform::sql::Query> m_query;
        std::vector<int> m_slots;
    };

    class Change {
    public:
        Change(Change &&) = default;
        Change &operator=(Change &&) = delete;

        // Each write throws SqlError; the change is rolled back when it goes
        // without commit(). A change that joined a transaction already open
        // refuses every write: its reports could not follow that commit.
        // One row, replacing the record's row; values in the table's order.
        void insertRow(RowInsert &insert, std::span<const QVariant> values);
        // A record kept through a full resynchronisation (its deletion flag
        // cleared, so the final delete leaves it). Whether its row changed.
        bool keepRecord(int list, int record, int sub);
        // A full resynchronisation's flags: the company's rows from row id
        // `from` up to (not including) `to`, or to the end when `to` is
        // negative, in row id order.
        void flagRows(qint64 from, qint64 to);
        // A download's final delete: the company's rows flagged deleted.
        // Whether any went.
        bool deleteFlagged();
        // A saved edit: the value columns of one record's row.
        void setValues(int list, int record, int sub, const Values &values);
        // A record deleted here.
        void deleteRecord(int list, int record, int sub);
        // Every row of the company.
        void removeCompany();

        // Reports the lists written, commits, reports them again. Throws
        // SqlError (the change is then still open and rolled back when it
        // goes).
        void commit();

    private:
        friend class DataTable;
        Change(const DataTable &table, int mandant, platform::sql::TransactionHolder::Options options);
        void report() const;
        void mayWrite() const;
        std::unique_ptr<platform::sql::Query> query() const;

        QueryFactory m_factory;
        QString m_table;
        int m_mandant = 0;
        std::unique_ptr<platform::sql::TransactionHolder> m_tr;
        QSet<int> m_lists;      // lists whose rows changed
        bool m_company = false; // rows of any list changed
    };

    // A change of company mandant's rows, its transaction held with options
    // (the caller's way with transactions on its connection). Throws
    // SqlError.
    Change begin(int mandant, platform::sql::TransactionHolder::Options options) const;

    const QString &table() const { return m_table; }

private:
    QueryFactory m_factory;
    QString m_table;
};
