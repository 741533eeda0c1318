#pragma once
// A thin layer over the sqlite3 C API: a connection that knows its file and
// opens it again by itself when a query runs on it while it is closed, and a
// query with ":name" parameters whose rows are all read when it is opened (so
// a loop over one table may write to that table).

#include "platform/field.h"
#include "platform/rowset.h"
#include "platform/sql_connection.h"
#include "platform/sql_fold.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace platform::sql {

// What a statement calls and reads, as SQLite names it while compiling it
// (its authorizer): every function, every table read, how many SELECTs it
// holds (more than one: a subquery or a compound), whether it does anything
// but read, and how many parameters it has.
struct StatementUse {
    QStringList functions; // lower case, each once
    QStringList tables;    // each once, as SQLite names them
    int selects = 0;
    bool onlyReads = true; // the authorizer saw nothing but reads, selects and function calls
    bool readOnly = true;  // SQLite's own answer: the statement writes nothing
    int parameters = 0;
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
    // name is checked when the query runs. A parameter of the SQL that was
    // not set throws SqlError when the query runs: NULL is set, never
    // assumed.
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

    // Runs the SQL and reads all result rows. The SQL is one statement:
    // a text with a second one (comments and blanks aside) throws SqlError
    // before anything runs, as does every failure.
    void open();
    // Runs the SQL (several statements allowed) without result rows. Throws SqlError.
    void execSql();
    // Compiles the SQL (one statement; a second one throws) without running
    // it and tells what it would call and read. Throws SqlError.
    StatementUse describe();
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
    bool runKeptStatement(bool wantRows);
    bool runStatements(bool wantRows);
    void bindAll(sqlite3_stmt *stmt);
    [[noreturn]] void throwUnset(sqlite3_stmt *stmt, int index) const;
    // SQLite reads a text only up to a NUL: a text that holds one throws.
    void refuseNul() const;
    void keepStatement(sqlite3_stmt *stmt);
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

    // Prepares sql on connection. Throws SqlError when it does not compile,
    // holds more than one statement or a NUL.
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
    // A text as the file holds it, in UTF-16: every unit as stored, a lone
    // surrogate too (SQLite's UTF-8 of one is no UTF-8, or takes in the
    // character after it).
    std::u16string_view utf16(int column) const;
    QByteArrayView blob(int column) const;

private:
    Connection &m_connection;
    std::weak_ptr<const quint64> m_generation;
    quint64 m_generationValue = 0;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace platform::sql
