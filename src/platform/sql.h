#pragma once
// A thin layer over the sqlite3 C API: a connection that knows its file and
// opens it again by itself when a query runs on it while it is closed, and a
// query with ":name" parameters whose rows are all read when it is opened (so
// a loop over one table may write to that table).
//
// Every new file is created with UTF-16 text; every connection runs in
// exclusive locking mode (unless it opts out) with a busy timeout, so two
// connections on one file take turns instead of failing at once.

#include "platform/field.h"
#include "platform/rowset.h"

#include <QString>
#include <QStringList>
#include <QByteArrayView>
#include <QVariant>

#include <functional>
#include <memory>
#include <string_view>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sql {

class SqlError : public std::runtime_error {
public:
    SqlError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString()), m_code(code) {}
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
    int cacheKiB() const { return m_cacheKiB; }
    // Exclusive locking mode (the default) keeps the file's lock from the
    // first write until close() or releaseLock(), which a single-process
    // client wants. A file that several connections of one process read and
    // write side by side (with write-ahead logging) turns it off before
    // open().
    void setExclusiveLocking(bool on) { m_exclusiveLocking = on; }
    bool exclusiveLocking() const { return m_exclusiveLocking; }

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

class Query {
public:
    explicit Query(Connection *connection = nullptr);
    virtual ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void setConnection(Connection *c) { m_connection = c; }
    Connection *connection() const { return m_connection; }

    // Setting new SQL closes the result and keeps parameter values whose
    // names still occur.
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }

    // Parameter names are matched without regard to case and without the
    // colon. A name the SQL does not contain throws SqlError (a misspelt name
    // would otherwise bind NULL without a word); set before the SQL, the
    // name is checked when the query runs.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams()
    {
        m_params.clear();
        m_uncheckedNames.clear();
    }
    // The slot of a parameter (added, as null, when new). setParamAt sets it
    // without looking the name up: a row loop finds its slots once and binds
    // by slot. Slots stay valid until clearParams(); a bad slot throws SqlError.
    int paramSlot(const QString &name);
    void setParamAt(int slot, const QVariant &value);

    // Runs the SQL and reads all result rows. Throws SqlError.
    void open();
    // Runs the SQL (several statements allowed) without result rows. Throws SqlError.
    void execSql();
    void close();
    bool active() const { return m_result.active(); }

    bool eof() const { return m_result.eof(); }
    void next() { m_result.next(); }
    void first() { m_result.first(); }
    int recordCount() const { return m_result.recordCount(); }
    int rowsAffected() const { return m_rowsAffected; }

    int fieldCount() const { return m_result.fieldCount(); }
    const QStringList &fieldNames() const { return m_result.fieldNames(); }
    // Index of a column by name, without regard to case; -1 when absent.
    int fieldIndex(const QString &name) const { return m_result.fieldIndex(name); }
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    // The current row's value. An unknown name or index throws SqlError.
    Field fieldByName(const QString &name) const;
    Field fields(int index) const;

protected:
    // Called before a statement is run: a subclass waits here for its turn on the file.
    virtual void beforeOpen() {}
    virtual void beforeExecute() {}
    // Called when the SQL failed because the file was busy before any of its
    // statements had run and outside a transaction, so running it again is
    // safe. attempt counts from 1. Answer true to run it again (after
    // letting go of whatever keeps the other connection waiting); the
    // default gives up and the busy error reaches the caller.
    virtual bool retryAfterBusy(int attempt)
    {
        (void)attempt;
        return false;
    }
    // Called when a COMMIT found the file busy (another connection still
    // reads it). SQLite keeps the transaction open then, with every change,
    // so the COMMIT may run again; the connection must stay open (closing it
    // would roll the transaction back). Answer true to run it again; the
    // default gives up and the busy error reaches the caller.
    virtual bool retryCommitAfterBusy(int attempt)
    {
        (void)attempt;
        return false;
    }
    // A query that retries may wait less per attempt (outside a
    // transaction): in exclusive locking mode a connection that waits while
    // it keeps its read lock can block the other side's commit until both
    // time out, so it had better give up quickly and let go. 0: the whole
    // busy timeout per attempt.
    virtual int busyAttemptMs() const { return 0; }

private:
    void runRetrying(bool wantRows);
    static bool isCommit(const QString &sql);
    void run(bool wantRows);
    void checkParamName(const QString &name) const;
    void checkUncheckedParams();
    bool stepRows(sqlite3_stmt *stmt, bool wantRows);
    int m_statementsDone = 0; // of the current run()
    void dropStatement();

    // A single-statement SQL text stays prepared between executions on the
    // same open connection (a row loop re-runs one INSERT thousands of times).
    sqlite3_stmt *m_stmt = nullptr;
    Connection *m_stmtConnection = nullptr;
    std::weak_ptr<const quint64> m_stmtGeneration;
    quint64 m_stmtGenerationValue = 0;
    bool statementValid() const;
    std::vector<int> m_stmtSlots; // bind index - 1 -> index in m_params, -1 unknown
    std::vector<QString> m_stmtNames;

    Connection *m_connection = nullptr;
    QString m_sql;
    QStringList m_sqlParamNames; // the names the SQL contains, without prefix
    ParamList m_params{QStringLiteral(":@$")};
    QStringList m_uncheckedNames; // set while there was no SQL to check them against
    RowSet m_result;
    int m_rowsAffected = 0;
};

// The names of the named parameters (":name", "@name", "$name") a SQL text
// contains, without their prefix, each once in order of first occurrence.
// Texts in quotes and comments are skipped.
QStringList parameterNames(const QString &sql);

// A transaction that is rolled back when it goes out of scope without
// commit(). BEGIN and COMMIT run either through a query (whose turn-taking
// and retries then apply, and which keeps its connection open) or straight
// on a connection; the hook, when given, sees each of them before it runs
// and may throw to stop it.
class Transaction {
public:
    enum class Lock { Immediate, Exclusive };
    using StatementHook = std::function<void(const QString &sql)>;

    explicit Transaction(Query &query, Lock lock = Lock::Immediate, StatementHook hook = {});
    explicit Transaction(Connection &connection, Lock lock = Lock::Immediate, StatementHook hook = {});
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Throws SqlError; the transaction is then still open and rolled back
    // by the destructor.
    void commit();
    // Rolls back now (a failed rollback is logged).
    void rollback();
    bool open() const { return m_open; }

private:
    void run(const QString &sql);
    Query *m_query = nullptr;
    Connection *m_connection = nullptr;
    StatementHook m_hook;
    bool m_open = false;
};

// Runs fn in a transaction on connection, or inside the one already open on
// it, whose owner then commits or rolls back.
template <typename Fn>
auto inTransaction(Connection &connection, Fn fn)
{
    if (connection.inTransaction())
        return fn();
    Transaction tr(connection);
    if constexpr (std::is_void_v<decltype(fn())>) {
        fn();
        tr.commit();
    } else {
        auto r = fn();
        tr.commit();
        return r;
    }
}

// One statement read row by row without keeping its rows, for a caller that
// writes each row out as it comes: cells are read as SQLite holds them.
class Cursor {
public:
    enum class Kind { Null, Integer, Real, Text, Blob };

    // Prepares sql on connection. Throws SqlError when it does not compile
    // or holds more than one statement.
    Cursor(Connection &connection, const QString &sql);
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    bool readOnly() const;
    // The statement's parameters, 1-based as SQLite counts them; the name
    // keeps its prefix (empty for "?").
    int parameterCount() const;
    QString parameterName(int index) const;
    // Throws SqlError when SQLite refuses the value.
    void bind(int index, const QVariant &value);

    // Steps to the next row: false at the end. Throws SqlError.
    bool next();
    int columnCount() const;
    QString columnName(int column) const;
    Kind kind(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    std::string_view utf8(int column) const;
    QByteArrayView blob(int column) const;

private:
    Connection &m_connection;
    std::weak_ptr<const quint64> m_generation;
    quint64 m_generationValue = 0;
    sqlite3_stmt *m_stmt = nullptr;
};

// Folds ASCII letters only, the way SQLite's upper() and lower() do.
QString sqliteUpper(const QString &s);
QString sqliteLower(const QString &s);

// Case folding for matching that covers every letter, not only ASCII. Every
// connection carries it as the SQL function foldcase(x), so a statement can
// compare foldcase(column) with a parameter folded here. The result is that
// of s.toUpper().toLower(), read per character from a table.
QString unicodeFold(const QString &s);
// The same, appended to out (no allocation per call once out has room).
void unicodeFoldAppend(QStringView s, QString &out);

} // namespace platform::sql
