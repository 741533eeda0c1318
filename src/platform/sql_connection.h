#pragma once
// The connection to one SQLite file and the error every statement throws.
// The connection knows its file and opens it again by itself when a query
// runs on it while it is closed.
//
// Every new file is created with UTF-16 text; every connection runs in
// exclusive locking mode (unless it opts out) with a busy timeout, so two
// connections on one file take turns instead of failing at once.

#include <QString>

#include <memory>
#include <stdexcept>

struct sqlite3;

namespace platform::sql {

class SqlError : public std::runtime_error {
public:
    SqlError(const QString &message, int code = 0) : std::runtime_error(message.toStdString()), m_code(code) {}
    int code() const { return m_code; }
    // SQLITE_BUSY / SQLITE_LOCKED: the file was held by another connection
    // for longer than the busy timeout. A caller may try again later.
    bool isBusy() const;

private:
    int m_code;
};

class Connection {
public:
    static constexpr int kDefaultBusyTimeoutMs = 8000;
    static constexpr int kBusySchrittMs = 2;

    explicit Connection(QString database = {});
    virtual ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setDatabase(const QString &path) { m_database = path; }
    const QString &database() const { return m_database; }
    void setBusyTimeoutMs(int ms) { m_busyTimeoutMs = ms; }
    int busyTimeoutMs() const { return m_busyTimeoutMs; }
    // While above 0, a busy file is waited for at most this long before the
    // statement fails with busy (a query that retries sets it, see
    // Query::busyAttemptMs); 0 waits the whole busy timeout.
    void setBusyAttemptMs(int ms) { m_busyAttemptMs = ms; }
    // SQLite's page cache of this connection in KiB (0: SQLite's default of
    // about 2 MB), applied whenever it opens. A transaction whose changed
    // pages do not fit spills them into the file before its commit, which
    // costs an extra sync of the journal; the cache costs no safety.
    void setCacheKiB(int kib) { m_cacheKiB = kib; }
    // Exclusive locking mode (the default) keeps the file's lock from the
    // first write until close() or releaseLock(), which a single-process
    // client wants. A file that several connections of one process read and
    // write side by side (with write-ahead logging) turns it off before
    // open().
    void setExclusiveLocking(bool on) { m_exclusiveLocking = on; }

    // Opens the file (creating it when missing). Throws SqlError.
    virtual void open();
    virtual void close();
    bool connected() const { return m_db != nullptr; }
    // Lets go of the file's lock as close() does, but keeps the connection
    // with its page cache, its parsed schema and the statements its queries
    // keep prepared. Another connection in exclusive mode can then take the
    // file; this one takes it again with its next statement, and SQLite
    // keeps its cache only when the file did not change meanwhile. Never
    // waits for a busy file: a connection that cannot read holds no lock.
    // Falls back to close() when SQLite refuses. Answers whether the
    // connection holds no lock now: inside a transaction it keeps the lock
    // and answers false.
    bool releaseLock();
    // Opens the connection when it is closed; every query calls this first.
    void ensureOpen();

    // A new, closed connection on the same file with the same settings.
    std::unique_ptr<Connection> clone() const;

    // Runs one or more statements without parameters or result rows.
    void exec(const QString &sql);
    void startTransaction() { exec(QStringLiteral("BEGIN IMMEDIATE")); }
    void commit() { exec(QStringLiteral("COMMIT")); }
    void rollback();
    bool inTransaction() const;

    sqlite3 *handle() const { return m_db; }
    QString lastError() const;
    // Raised whenever the handle is closed (and gone with the connection):
    // statements kept by queries are finalised by close() and must not be
    // touched once it changed or expired.
    std::weak_ptr<const quint64> generation() const { return m_generation; }

private:
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(0);
    QString m_database;
    int m_busyTimeoutMs = kDefaultBusyTimeoutMs;
    int m_busyAttemptMs = 0;
    int m_cacheKiB = 0;
    bool m_exclusiveLocking = true;
    bool m_busyNoWait = false;
    sqlite3 *m_db = nullptr;
};

} // namespace platform::sql
