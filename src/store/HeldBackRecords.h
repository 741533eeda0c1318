#pragma once
// The records whose rows a download left unwritten because a saved change of
// the user waited for them, per company, each with the change counter of the
// newest row held back. Kept in one key of the company's store, written in
// the transaction of the rows it speaks of, so a kill leaves both in step.
//
// A record stays here until a row of it at least as new is written, or,
// once its change is done, the row from its counter on is asked for again.

#include "platform/sql.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <tuple>

class HeldBackRecords {
public:
    using QueryFactory = std::function<std::unique_ptr<platform::sql::Query>()>;
    // list, record, sub-row
    using Record = std::tuple<int, int, int>;
    using Counters = std::map<Record, qint64>;

    explicit HeldBackRecords(QueryFactory factory);

    // Both throw SqlError. An unreadable entry of the key is logged and left
    // out (its record then waits for its next change on the server).
    Counters read(int mandant) const;
    // An empty map clears the key.
    void write(int mandant, const Counters &counters) const;

    // The key's text: "PLD_ID,OBJ_ID,SUB_ID,MUTZahl" per record, separated by ";".
    static QString toText(const Counters &counters);
    static Counters fromText(const QString &text);

private:
    QueryFactory m_factory;
};
