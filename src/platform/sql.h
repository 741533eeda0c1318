#pragma once
// A thin layer over the sqlite3 C API: a connection that knows its file and
// opens it again by itself when a query runs on it while it is closed, and a
// query with ":name" parameters whose rows are all read when it is opened (so
// a loop over one table may write to that table).
//
// Every new file is created with UTF-16 text; every connection runs in
// exclusive locking mode with a busy timeout, so two connections on one file
// take turns instead of failing at once.

#include "platform/field.h"
#include "platform/rowset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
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

    // Opens the file (creating it when missing). Throws SqlError.
    virtual void open();
    virtual void close();
    bool connected() const { return m_db != nullptr; }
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

    // Parameter names are matched without regard to case and without the colon.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams() { m_params.clear(); }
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
    // Called before a statement is run (the original's BeforeOpen/BeforeExecute).
    virtual void beforeOpen() {}
    virtual void beforeExecute() {}

private:
    void run(bool wantRows);
    void dropStatement();

    // A single-statement SQL text stays prepared between executions on the
    // same open connection (a row loop re-runs one INSERT thousands of times).
    sqlite3_stmt *m_stmt = nullptr;
    Connection *m_stmtConnection = nullptr;
    std::weak_ptr<const quint64> m_stmtGeneration;
    quint64 m_stmtGenerationWert = 0;
    bool stmtGueltig() const;
    std::vector<int> m_stmtSlots; // bind index - 1 -> index in m_params, -1 unknown
    std::vector<QString> m_stmtNames;

    Connection *m_connection = nullptr;
    QString m_sql;
    ParamList m_params{QStringLiteral(":@$")};
    RowSet m_result;
    int m_rowsAffected = 0;
};

// Folds ASCII letters only, the way SQLite's upper() and lower() do.
QString sqliteUpper(const QString &s);
QString sqliteLower(const QString &s);

// Case folding for matching that covers every letter, not only ASCII. Every
// connection carries it as the SQL function foldcase(x), so a statement can
// compare foldcase(column) with a parameter folded here.
QString unicodeFold(const QString &s);

} // namespace platform::sql
