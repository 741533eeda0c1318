/*
 * Runs SQL on an SQLite connection. Query binds named parameters from a ParamList, steps each
 * statement of its text and keeps the rows in a RowSet. Cursor steps one prepared statement and
 * reads its columns where they lie. Transaction wraps BEGIN, COMMIT and rollback. A Query whose
 * text is a single statement keeps that statement prepared after the first run and binds it
 * through cached slots; the connection's generation value tells whether that statement, or a
 * Cursor's, is still alive. Busy errors are retried only while nothing has run and no transaction
 * is open, and a COMMIT is retried on its own terms.
 */
#include "platform/sql.h"

#include "platform/logging.h"
#include "platform/valuekind.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace platform::sql {

namespace {

// Finalizes its statement when it leaves scope, also on a throw; finalizing a null statement does
// nothing in SQLite, so an empty Statement is harmless.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

int bindText(sqlite3_stmt *stmt, int index, const QString &s)
{
    // SQLite reads a leading U+FEFF or U+FFFE of UTF-16 text as a byte-order
    // mark: it would drop the one and read the rest byte-swapped after the
    // other. A mark of our own in front is the one it takes away.
    if (startsWithByteOrderMark(s)) {
        // The length is in bytes, two per UTF-16 unit with the added mark included.
        // SQLITE_TRANSIENT makes SQLite copy the text, because markiert goes out of scope on
        // return.
        const QString markiert = QChar(0xFEFF) + s;
        return sqlite3_bind_text16(stmt, index, markiert.utf16(), static_cast<int>(markiert.size() * 2),
                                   SQLITE_TRANSIENT);
    }
    return sqlite3_bind_text16(stmt, index, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
}

// A bool binds as the integer 0 or 1, a date-time as SQL text, a date as yyyy-MM-dd, and every
// other kind as its string form. Every text goes through bindText.
int bindRaw(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    switch (valueKind(v)) {
    case ValueKind::Null:
        return sqlite3_bind_null(stmt, index);
    case ValueKind::Bool:
        return sqlite3_bind_int64(stmt, index, v.toBool() ? 1 : 0);
    case ValueKind::Integer:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case ValueKind::Real:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    case ValueKind::Bytes: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(stmt, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    case ValueKind::DateTime:
        return bindText(stmt, index, dateTimeToSqlText(v.toDateTime()));
    case ValueKind::Date:
        return bindText(stmt, index, v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    default:
        return bindText(stmt, index, v.toString());
    }
}

// A value SQLite refuses (too big, out of memory) must not run the
// statement with the parameter left as it was.
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    const int rc = bindRaw(stmt, index, v);
    if (rc == SQLITE_OK)
        return;
    // The error names the parameter, or gives its 1-based index when it has no name, and carries
    // SQLite's code.
    const char *name = sqlite3_bind_parameter_name(stmt, index);
    throw SqlError(QStringLiteral("cannot bind parameter %1: %2 [%3]")
                       .arg(name ? QString::fromUtf8(name) : QString::number(index),
                            QString::fromUtf8(sqlite3_errstr(rc)), QString::fromUtf8(sqlite3_sql(stmt))),
                   rc);
}

// sqlite3_column_text16 is called before sqlite3_column_bytes16, so the count is of the UTF-16
// form; halving those bytes gives the QChar count. A NULL or any other column type gives an
// invalid QVariant.
QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        const void *p = sqlite3_column_text16(stmt, i);
        const int bytes = sqlite3_column_bytes16(stmt, i);
        return QVariant(QString(reinterpret_cast<const QChar *>(p), bytes / 2));
    }
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(stmt, i);
        const int bytes = sqlite3_column_bytes(stmt, i);
        return QVariant(QByteArray(static_cast<const char *>(p), bytes));
    }
    default:
        return QVariant();
    }
}

} // namespace

Query::Query(Connection *connection) : m_connection(connection) {}

Query::~Query()
{
    dropStatement();
}

// The statement is live only while the connection's generation object still exists and holds the
// value recorded by keepStatement; once the connection moves on, its close has already finalized
// the statement.
bool Query::statementValid() const
{
    const auto g = m_stmtGeneration.lock();
    return m_stmt && g && *g == m_stmtGenerationValue;
}

// Only a live statement is finalized, so a handle the connection already freed is never finalized
// twice. The cached names and slots go with it.
void Query::dropStatement()
{
    if (statementValid())
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_stmtConnection = nullptr;
    m_stmtSlots.clear();
    m_stmtNames.clear();
}

// Setting the same text again keeps the prepared statement and the parsed names; any other text
// drops both. The result is closed either way.
void Query::setSql(const QString &sql)
{
    close();
    if (sql != m_sql) {
        dropStatement();
        m_sqlParamNames = parameterNames(sql);
    }
    m_sql = sql;
}

void Query::checkParamName(const QString &name) const
{
    const QString bare = m_params.bareName(name);
    for (const QString &n : m_sqlParamNames)
        if (n.compare(bare, Qt::CaseInsensitive) == 0)
            return;
    throw SqlError(QStringLiteral("parameter '%1' does not occur in [%2]").arg(name, m_sql));
}

// Names set before any text existed are checked now, against the text. The list is emptied before
// the loop starts.
void Query::checkUncheckedParams()
{
    const QStringList names = std::exchange(m_uncheckedNames, {});
    for (const QString &n : names)
        checkParamName(n);
}

// With no text yet, the name waits for checkUncheckedParams at the next run. Otherwise a name that
// the text does not hold throws before any value is stored.
void Query::setParam(const QString &name, const QVariant &value)
{
    if (m_sql.isEmpty())
        m_uncheckedNames << name;
    else
        checkParamName(name);
    m_params.set(name, value);
}

int Query::paramSlot(const QString &name)
{
    if (m_sql.isEmpty())
        m_uncheckedNames << name;
    else
        checkParamName(name);
    return m_params.slot(name);
}

// The slot is checked only against the current list length, not against the name it was taken for.
void Query::setParamAt(int slot, const QVariant &value)
{
    if (!m_params.validSlot(slot))
        throw SqlError(QStringLiteral("parameter slot %1 out of range").arg(slot));
    m_params.setAt(slot, value);
}

QVariant Query::param(const QString &name) const
{
    return m_params.value(name);
}

void Query::open()
{
    beforeOpen();
    runRetrying(true);
}

void Query::execSql()
{
    beforeExecute();
    runRetrying(false);
}

namespace {
void addOnce(QStringList &list, const QString &name)
{
    if (!list.contains(name))
        list << name;
}

// Whether only blanks, semicolons and comments follow the first statement of
// a text: the rest is compiled, and each piece of it must compile to no
// statement.
bool nothingFollows(sqlite3 *db, const char *rest, const char *end)
{
    // Each round must move forward. A prepare that fails, yields a statement or stops in place
    // ends the check with false. Example: the rest " -- done" of "SELECT 1; -- done" compiles to
    // no statement, so the answer is true.
    while (rest && rest < end) {
        Statement s;
        const char *next = nullptr;
        const int rc = sqlite3_prepare_v2(db, rest, static_cast<int>(end - rest), &s.stmt, &next);
        if (rc != SQLITE_OK || s.stmt || !next || next <= rest)
            return false;
        rest = next;
    }
    return true;
}

// For SQLITE_FUNCTION the second detail argument is the function name; for SQLITE_READ the first
// is the table. Function names are lower-cased and table names kept as given, each recorded once.
// Any action other than these, SELECT and recursion marks the statement as not only reading. The
// callback always answers SQLITE_OK, so it records but never refuses.
int noteUse(void *use, int action, const char *a, const char *b, const char *, const char *)
{
    auto *u = static_cast<StatementUse *>(use);
    if (action == SQLITE_FUNCTION && b)
        addOnce(u->functions, QString::fromUtf8(b).toLower());
    else if (action == SQLITE_READ && a)
        addOnce(u->tables, QString::fromUtf8(a));
    else if (action == SQLITE_SELECT)
        ++u->selects;
    else if (action != SQLITE_RECURSIVE)
        u->onlyReads = false;
    return SQLITE_OK;
}
} // namespace

// Compiles the text without running it, with noteUse recording what it touches. Throws when the
// text does not compile, holds no statement, or holds more than one. The parameter count and
// read-only flag come from the compiled statement.
StatementUse Query::describe()
{
    if (!m_connection)
        throw SqlError(QStringLiteral("query has no connection"));
    refuseNul();
    beforeOpen();
    m_connection->ensureOpen();
    sqlite3 *db = m_connection->handle();
    StatementUse use;
    // Statements prepared from now on are compiled with the authorizer too;
    // it is taken off before anything else runs on the connection.
    sqlite3_set_authorizer(db, noteUse, &use);
    Statement st;
    const QByteArray text = m_sql.toUtf8();
    const char *end = text.constData() + text.size();
    const char *rest = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &st.stmt, &rest);
    // It is taken off before nothingFollows compiles the rest, so only the first statement is
    // recorded.
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SqlError(QStringLiteral("%1 [%2]").arg(QString::fromUtf8(sqlite3_errmsg(db)), m_sql), rc);
    if (!st.stmt)
        throw SqlError(QStringLiteral("no statement [%1]").arg(m_sql));
    if (!nothingFollows(db, rest, end))
        throw SqlError(QStringLiteral("more than one statement [%1]").arg(m_sql));
    use.parameters = sqlite3_bind_parameter_count(st.stmt);
    use.readOnly = sqlite3_stmt_readonly(st.stmt) != 0;
    return use;
}

void Query::refuseNul() const
{
    // SQLite ends a statement text at a NUL and reads no further: whatever
    // follows it would be dropped without a word (or, as the rest of a text
    // of several statements, never be reached at all).
    if (m_sql.contains(QChar(0)))
        throw SqlError(QStringLiteral("statement text holds a NUL character"));
}

// Each attempt calls run, which clears the result and counters first. A busy COMMIT inside a
// transaction keeps its own counter and asks retryCommitAfterBusy. Any other busy error is retried
// only as the check below allows.
void Query::runRetrying(bool wantRows)
{
    // The shorter wait per attempt holds only for this query's own run.
    struct ShortWait {
        Connection *c;
        ~ShortWait()
        {
            if (c)
                c->setBusyAttemptMs(0);
        }
    } shortWait{busyAttemptMs() > 0 ? m_connection : nullptr};
    if (shortWait.c)
        shortWait.c->setBusyAttemptMs(busyAttemptMs());
    int commitAttempt = 0;
    for (int attempt = 1;; ++attempt) {
        try {
            run(wantRows);
            return;
        } catch (const SqlError &e) {
            if (e.isBusy() && isCommit(m_sql) && m_connection && m_connection->inTransaction()) {
                if (retryCommitAfterBusy(++commitAttempt))
                    continue;
                throw;
            }
            // A statement that already ran, or an open transaction, must
            // not be repeated behind the caller's back.
            if (!e.isBusy() || m_statementsDone > 0 || (m_connection && m_connection->inTransaction())
                || !retryAfterBusy(attempt))
                throw;
        }
    }
}

// Blanks and trailing semicolons are removed before comparing: " commit ; " matches, while
// "COMMIT; SELECT 1" or a commit with a comment does not.
bool Query::isCommit(const QString &sql)
{
    QStringView t = QStringView(sql).trimmed();
    while (t.endsWith(u';'))
        t = t.chopped(1).trimmed();
    return t.compare(u"COMMIT", Qt::CaseInsensitive) == 0 || t.compare(u"END", Qt::CaseInsensitive) == 0
           || t.compare(u"COMMIT TRANSACTION", Qt::CaseInsensitive) == 0
           || t.compare(u"END TRANSACTION", Qt::CaseInsensitive) == 0;
}

void Query::close()
{
    m_result.clear();
}

namespace {
// sqlite3_changes() keeps the count of the last INSERT, UPDATE or DELETE of
// the connection, so a SELECT or CREATE after an UPDATE would still report
// the UPDATE's rows. Only a statement that changed something reports it.
int changedRows(sqlite3 *db, sqlite3_int64 totalBefore)
{
    // Example: an UPDATE changes 3 rows and then a SELECT runs. The total does not change across
    // the SELECT, so it reports 0 instead of 3.
    return sqlite3_total_changes64(db) == totalBefore ? 0 : sqlite3_changes(db);
}
} // namespace

// Steps stmt to its end, keeping its rows as the result when wanted and it
// has columns (a later statement's rows replace an earlier one's). Answers
// whether it kept rows.
bool Query::stepRows(sqlite3_stmt *stmt, bool wantRows)
{
    // Column names are read before stepping. Rows are kept only when they are wanted and the
    // statement has columns. On an error the statement is reset before the throw, and any rows
    // read so far stay until run's close clears them on the next attempt.
    sqlite3 *db = sqlite3_db_handle(stmt);
    const int nCols = sqlite3_column_count(stmt);
    const bool collect = wantRows && nCols > 0;
    if (collect) {
        m_result.clear();
        for (int c = 0; c < nCols; ++c)
            m_result.columns() << QString::fromUtf8(sqlite3_column_name(stmt, c));
    }
    // The total is taken before the first step, so changedRows sees only this statement's changes.
    const sqlite3_int64 totalBefore = sqlite3_total_changes64(db);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!collect)
            continue;
        std::vector<QVariant> row;
        row.reserve(nCols);
        for (int c = 0; c < nCols; ++c)
            row.push_back(columnValue(stmt, c));
        m_result.rows().push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        const QString msg = QStringLiteral("%1 [%2]").arg(QString::fromUtf8(sqlite3_errmsg(db)), m_sql);
        sqlite3_reset(stmt);
        throw SqlError(msg, rc);
    }
    m_rowsAffected = changedRows(db, totalBefore);
    return collect;
}

// Parameter names are checked and a NUL refused before the previous result is cleared. A kept
// statement is dropped when it belongs to another connection or is no longer live, and the text is
// then prepared again. When rows were asked for but none of the statements had columns, the call
// throws after those statements have run.
void Query::run(bool wantRows)
{
    if (!m_connection)
        throw SqlError(QStringLiteral("query has no connection"));
    checkUncheckedParams();
    refuseNul();
    close();
    m_rowsAffected = 0;
    m_statementsDone = 0;
    m_connection->ensureOpen();

    if (m_stmt && (m_stmtConnection != m_connection || !statementValid()))
        dropStatement();
    const bool gotRows = m_stmt ? runKeptStatement(wantRows) : runStatements(wantRows);
    if (wantRows && !gotRows)
        throw SqlError(QStringLiteral("statement returned no result set [%1]").arg(m_sql));
    if (wantRows)
        m_result.activate();
}

// Fast path: the kept statement of a single-statement text.
bool Query::runKeptStatement(bool wantRows)
{
    // Slots are cached for each statement parameter. nameAt confirms that a cached slot still
    // carries its name; otherwise the name is looked up again. Example: after clearParams and
    // setting :b then :a, a's cached slot 0 now holds b, so indexOf moves it to 1. SQLite numbers
    // parameters from 1, the arrays from 0.
    sqlite3_reset(m_stmt);
    const int nParams = static_cast<int>(m_stmtNames.size());
    for (int i = 0; i < nParams; ++i) {
        int &slot = m_stmtSlots[static_cast<size_t>(i)];
        const QString &name = m_stmtNames[static_cast<size_t>(i)];
        if (!m_params.nameAt(slot, name))
            slot = m_params.indexOf(name);
        if (slot < 0)
            throwUnset(m_stmt, i + 1);
        bindValue(m_stmt, i + 1, m_params.items()[static_cast<size_t>(slot)].second);
    }
    const bool collected = stepRows(m_stmt, wantRows);
    // Reset again so the kept statement does not stay mid-run between calls.
    sqlite3_reset(m_stmt);
    return collected;
}

void Query::throwUnset(sqlite3_stmt *stmt, int index) const
{
    // A parameter nobody set would run as NULL: a value forgotten in a
    // change row or an edit would be lost without a word. Where NULL is
    // meant, the caller sets it.
    const char *name = sqlite3_bind_parameter_name(stmt, index);
    // An unnamed parameter shows as ?N with its 1-based index.
    throw SqlError(QStringLiteral("parameter %1 was not set [%2]")
                       .arg(name ? QString::fromUtf8(name) : QStringLiteral("?") + QString::number(index), m_sql));
}

// Each parameter is looked up by name on every run. An unnamed ? parameter has no name, so it
// always throws as unset.
void Query::bindAll(sqlite3_stmt *stmt)
{
    const int nParams = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= nParams; ++i) {
        const char *pn = sqlite3_bind_parameter_name(stmt, i);
        const int at = pn ? m_params.indexOf(QString::fromUtf8(pn)) : -1;
        if (at < 0)
            throwUnset(stmt, i);
        bindValue(stmt, i, m_params.items()[static_cast<size_t>(at)].second);
    }
}

// Prepares and runs the statements of the text one after the other. A text
// meant to read (wantRows) holds exactly one statement: one that holds more
// is refused before anything runs.
bool Query::runStatements(bool wantRows)
{
    sqlite3 *db = m_connection->handle();
    const QByteArray text = m_sql.toUtf8();
    const char *tail = text.constData();
    const char *end = tail + text.size();
    bool gotRows = false;
    while (tail < end) {
        Statement s;
        const char *next = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &s.stmt, &next);
        if (rc != SQLITE_OK)
            throw SqlError(QStringLiteral("%1 [%2]").arg(QString::fromUtf8(sqlite3_errmsg(db)), m_sql), rc);
        // Every round moves on: a text SQLite stops in without reading it
        // would otherwise be compiled again and again.
        if (!next || next <= tail)
            throw SqlError(QStringLiteral("statement text cannot be read to its end [%1]").arg(m_sql));
        tail = next;
        if (!s.stmt)
            continue; // white space or a comment
        // single holds only for the first statement of a text with nothing after it, when no
        // statement is kept yet. Only such a statement is kept, and only it may give rows. In a
        // text of several statements each one runs in turn, and the count of those done stops
        // later busy retries.
        const bool first = m_statementsDone == 0;
        // A single statement stays prepared for the next run.
        const bool single = first && !m_stmt && nothingFollows(db, tail, end);
        if (wantRows && !single)
            throw SqlError(QStringLiteral("more than one statement in a text meant to read [%1]").arg(m_sql));

        bindAll(s.stmt);
        // A later statement's rows replace earlier ones, because stepRows clears the result first.
        // gotRows stays true once any statement gave rows.
        gotRows = stepRows(s.stmt, wantRows) || gotRows;
        ++m_statementsDone;
        if (single) {
            keepStatement(s.stmt);
            // Ownership passes to the query; clearing s.stmt keeps Statement's destructor from
            // finalizing it.
            s.stmt = nullptr;
        }
    }
    return gotRows;
}

// Records the connection and its generation value now, so statementValid can tell later whether
// the connection has finalized the statement. Names are stored bare; slots start at -1 and are
// resolved on the first runKeptStatement.
void Query::keepStatement(sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
    m_stmt = stmt;
    m_stmtConnection = m_connection;
    m_stmtGeneration = m_connection->generation();
    m_stmtGenerationValue = *m_stmtGeneration.lock();
    m_stmtNames.clear();
    m_stmtSlots.clear();
    const int nParams = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 1; i <= nParams; ++i) {
        const char *pn = sqlite3_bind_parameter_name(m_stmt, i);
        m_stmtNames.push_back(pn ? m_params.bareName(QString::fromUtf8(pn)) : QString());
        m_stmtSlots.push_back(-1);
    }
}

// The value is read from the current row; past the end it is null.
Field Query::fieldByName(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw SqlError(QStringLiteral("field '%1' not found").arg(name));
    return m_result.field(i);
}

Field Query::fields(int index) const
{
    if (!m_result.validIndex(index))
        throw SqlError(QStringLiteral("field index %1 out of range").arg(index));
    return m_result.field(index);
}

// parameters

namespace {
bool identifierChar(QChar c)
{
    // Any non-ASCII character counts as part of an identifier.
    return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == u'_';
}
} // namespace

// Scans the text, skipping quoted strings, quoted identifiers and comments, and takes :, @ or $
// followed by identifier characters as a parameter. Names come without the prefix, each once
// regardless of case, in order of first use. Example: "SELECT :id, ':x', @Id -- :y" yields only
// id.
QStringList parameterNames(const QString &sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // An unclosed quote runs to the end: i passes n and the loop stops.
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < n && sql.at(i) != close)
                ++i;
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype e = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (c == u':' || c == u'@' || c == u'$') {
            qsizetype e = i + 1;
            while (e < n && identifierChar(sql.at(e)))
                ++e;
            // A lone prefix with no identifier after it, such as the colon in "a : b", is skipped.
            if (e > i + 1) {
                const QString name = sql.mid(i + 1, e - i - 1);
                bool da = false;
                for (const QString &k : std::as_const(names))
                    if (k.compare(name, Qt::CaseInsensitive) == 0) {
                        da = true;
                        break;
                    }
                if (!da)
                    names << name;
            }
            i = e;
        } else {
            ++i;
        }
    }
    return names;
}

// Transaction

Transaction::Transaction(Query &query, Lock lock, StatementHook hook) : m_query(&query), m_hook(std::move(hook))
{
    // m_open is set only after BEGIN succeeds, so a failed BEGIN leaves the destructor nothing to
    // roll back.
    run(lock == Lock::Exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE"));
    m_open = true;
}

Transaction::Transaction(Connection &connection, Lock lock, StatementHook hook)
    : m_connection(&connection), m_hook(std::move(hook))
{
    run(lock == Lock::Exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE"));
    m_open = true;
}

Transaction::~Transaction()
{
    // After commit, rollback does nothing, so only a transaction left open is rolled back.
    rollback();
}

void Transaction::run(const QString &sql)
{
    // The hook sees each statement text before it runs. Through a Query, the query's text and
    // parameters are replaced by this statement.
    if (m_hook)
        m_hook(sql);
    if (m_query) {
        m_query->setSql(sql);
        m_query->clearParams();
        m_query->execSql();
    } else {
        m_connection->exec(sql);
    }
}

void Transaction::commit()
{
    run(QStringLiteral("COMMIT"));
    // m_open is cleared only after COMMIT succeeds; if COMMIT throws, the transaction stays open
    // and the destructor rolls it back.
    m_open = false;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    // m_open is cleared before the rollback, so a throwing rollback is not tried again from the
    // destructor.
    m_open = false;
    if (Connection *c = m_query ? m_query->connection() : m_connection)
        c->rollback();
}

// Cursor

Cursor::Cursor(Connection &connection, const QString &sql) : m_connection(connection)
{
    connection.ensureOpen();
    // The generation is taken before preparing, so the destructor can tell whether the statement
    // is still its own to finalize.
    m_generation = connection.generation();
    m_generationValue = *m_generation.lock();
    sqlite3 *db = connection.handle();
    const QByteArray text = sql.toUtf8();
    const char *rest = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_stmt, &rest);
    if (rc != SQLITE_OK)
        throw SqlError(QStringLiteral("%1 [%2]").arg(QString::fromUtf8(sqlite3_errmsg(db)), sql), rc);
    if (!m_stmt)
        throw SqlError(QStringLiteral("no statement [%1]").arg(sql));
    // The NUL check comes after the prepare. On a NUL or a second statement, the statement is
    // finalized here before the throw, because no destructor runs for a constructor that throws.
    const bool nul = sql.contains(QChar(0));
    if (nul || !nothingFollows(db, rest, text.constData() + text.size())) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw SqlError(nul ? QStringLiteral("statement text holds a NUL character")
                           : QStringLiteral("more than one statement [%1]").arg(sql));
    }
}

Cursor::~Cursor()
{
    // Once the connection was closed its close() finalised the statement.
    const auto g = m_generation.lock();
    if (g && *g == m_generationValue)
        sqlite3_finalize(m_stmt);
}

bool Cursor::readOnly() const
{
    return sqlite3_stmt_readonly(m_stmt) != 0;
}

int Cursor::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

QString Cursor::parameterName(int index) const
{
    const char *n = sqlite3_bind_parameter_name(m_stmt, index);
    return n ? QString::fromUtf8(n) : QString();
}

void Cursor::bind(int index, const QVariant &value)
{
    bindValue(m_stmt, index, value);
}

bool Cursor::next()
{
    // True while a row is current, and the column accessors read that row. An error throws with
    // the connection's last error and the statement's text.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SqlError(QStringLiteral("%1 [%2]").arg(m_connection.lastError(), QString::fromUtf8(sqlite3_sql(m_stmt))), rc);
}

int Cursor::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Cursor::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

Cursor::Kind Cursor::kind(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Real;
    case SQLITE_TEXT:
        return Kind::Text;
    case SQLITE_BLOB:
        return Kind::Blob;
    default:
        return Kind::Null;
    }
}

qint64 Cursor::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Cursor::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

std::string_view Cursor::utf8(int column) const
{
    // The views point into SQLite's memory and hold only until the next step, reset or other
    // conversion of the same column. A NULL column gives an empty view.
    const char *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return t ? std::string_view(t, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

std::u16string_view Cursor::utf16(int column) const
{
    const auto *t = static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, column));
    // sqlite3_column_bytes16 counts bytes, which are halved into char16_t units.
    return t ? std::u16string_view(t, static_cast<size_t>(sqlite3_column_bytes16(m_stmt, column)) / 2)
             : std::u16string_view();
}

QByteArrayView Cursor::blob(int column) const
{
    const void *b = sqlite3_column_blob(m_stmt, column);
    return QByteArrayView(static_cast<const char *>(b), sqlite3_column_bytes(m_stmt, column));
}

} // namespace platform::sql
