#include "platform/TransactionHolder.h"

#include <QElapsedTimer>

namespace platform::sql {

TransactionHolder::TransactionHolder(std::unique_ptr<Query> holder, Options options)
    : m_holder(std::move(holder)), m_options(std::move(options))
{
    Connection *con = m_holder ? m_holder->connection() : nullptr;
    if (!con)
        throw SqlError(QStringLiteral("query without a connection"));
    if (m_options.joinOpen) {
        con->ensureOpen();
        if (con->inTransaction())
            return;
    }
    begin(*con);
}

void TransactionHolder::commit()
{
    if (m_guard)
        m_guard->commit();
}

void TransactionHolder::beginOnce(Connection &connection)
{
    if (m_options.throughQuery)
        m_guard.emplace(*m_holder, m_options.lock, m_options.hook);
    else
        m_guard.emplace(connection, m_options.lock, m_options.hook);
}

// BEGIN never waits while the caller keeps a lock the other side needs: in
// exclusive locking mode a connection still holds the read lock of its last
// statement, and another connection inside its own write transaction cannot
// commit before that lock is gone. So a BEGIN that finds the file taken
// gives up at once, the caller lets go of the file and leaves it to the
// other side, and BEGIN is tried again.
void TransactionHolder::begin(Connection &connection)
{
    if (!m_options.handOver) {
        beginOnce(connection);
        if (m_options.begun)
            m_options.begun();
        return;
    }
    QElapsedTimer seit;
    seit.start();
    for (;;) {
        connection.setBusyAttemptMs(m_options.beginAttemptMs);
        try {
            beginOnce(connection);
            connection.setBusyAttemptMs(0);
            if (m_options.begun)
                m_options.begun();
            return;
        } catch (const SqlError &e) {
            connection.setBusyAttemptMs(0);
            if (!e.isBusy() || (m_options.giveUp && m_options.giveUp()) || seit.elapsed() >= connection.busyTimeoutMs())
                throw;
        } catch (...) {
            connection.setBusyAttemptMs(0);
            throw;
        }
        m_options.handOver();
    }
}

} // namespace platform::sql
