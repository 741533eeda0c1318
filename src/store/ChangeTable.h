#pragma once
// The local change table: the finished edits of the journal, scrambled for
// the server, from their copy by a sync run (status 2) through their send
// (status 3) until the server has applied them and they are removed. Every
// statement on the table is here; the callers hold the transactions.
//
// Changes are read back in the order they were copied, which is the order
// the user saved them in: the server applies them in the order they arrive,
// so a later save of a record must arrive after an earlier one.

#include "platform/sql.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

class ChangeTable {
public:
    using QueryFactory = std::function<std::unique_ptr<platform::sql::Query>()>;
    // Column name and value of one change row, in the order they are bound.
    using Values = std::vector<std::pair<QString, QVariant>>;

    explicit ChangeTable(QueryFactory factory);

    // Each throws SqlError.
    // A copied journal row, to be sent (status 2); a row of the same company
    // and GUID is replaced.
    void addCopy(const Values &values);
    // The company's changes still to be sent (status 2), oldest first,
    // opened.
    std::unique_ptr<platform::sql::Query> pending(int mandant);
    // Status 3: handed to the server. guid as the row holds it.
    void markSent(int mandant, const QVariant &guid);
    // The row of a change the server has applied; its GUID may be stored
    // with or without braces, in any case. guid is braced upper case.
    void removeProcessed(const QString &guid);
    // The records (list, record, sub-row) of the company that a change still
    // waits for, sent or not.
    std::set<std::tuple<int, int, int>> waitingRecords(int mandant);
    // Every row of the company.
    void removeCompany(int mandant);
    // Every row of every company.
    void removeAll();

private:
    std::unique_ptr<platform::sql::Query> query() const;

    QueryFactory m_factory;
};
