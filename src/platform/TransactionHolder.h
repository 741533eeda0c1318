#pragma once
// The one transaction of the house: a platform::sql::Transaction that holds a
// query for its lifetime, so the connection the query keeps open cannot
// close (or be let go) under it. Not committed, it is rolled back when it
// goes out of scope. The options carry what the callers need on top: the
// list form joins a transaction already open and takes the file
// exclusively, its BEGIN and COMMIT taking their turn (and their COMMIT
// retry) through its query; a sync run lets its statement hook see BEGIN
// and COMMIT and never waits at BEGIN while it keeps its own lock.

#include "platform/sql.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform::sql {

class TransactionHolder {
public:
    struct Options {
        Transaction::Lock lock = Transaction::Lock::Immediate;
        // BEGIN and COMMIT run through the held query, so its turn-taking
        // and its retry of a COMMIT that found the file busy apply; without
        // it they run straight on the query's connection.
        bool throughQuery = false;
        // Inside a transaction already open on the connection, only join:
        // its owner commits or rolls back, and commit() does nothing.
        bool joinOpen = false;
        // Sees BEGIN and COMMIT before they run and may throw to stop them.
        Transaction::StatementHook hook{};
        // A short BEGIN: with handOver set, each BEGIN waits at most
        // beginAttemptMs for a busy file; after a busy failure handOver runs
        // (the caller lets go of the file and gives the other side its turn)
        // and BEGIN is tried again, until the connection's busy timeout has
        // passed or giveUp answers true.
        std::function<void()> handOver{};
        std::function<bool()> giveUp{};
        int beginAttemptMs = 1;
        // Runs once BEGIN went through.
        std::function<void()> begun{};
    };

    // Takes the query that holds the connection; BEGIN runs at once.
    // Throws SqlError (the query is then let go).
    TransactionHolder(std::unique_ptr<Query> holder, Options options);
    TransactionHolder(const TransactionHolder &) = delete;
    TransactionHolder &operator=(const TransactionHolder &) = delete;

    // Throws SqlError; the transaction is then still open and rolled back
    // when the holder goes.
    void commit();
    // True when the holder only joined a transaction that was already open.
    bool joined() const { return !m_guard; }

private:
    void begin(Connection &connection);
    void beginOnce(Connection &connection);

    std::unique_ptr<Query> m_holder; // before m_guard: outlives it
    Options m_options;
    std::optional<Transaction> m_guard;
};

} // namespace platform::sql
