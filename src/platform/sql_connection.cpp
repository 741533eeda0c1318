#include "platform/sql_connection.h"

#include "platform/logging.h"
#include "platform/sql_fold.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace platform::sql {

namespace {

// SQL function foldcase(x): x folded by unicodeFold, for searches that
// ignore case beyond ASCII. Rows are read as UTF-16 (the file's encoding),
// and pure ASCII texts take a short path: a search over many rows calls
// this once per row.
// A result is handed back as UTF-16 text, which SQLite reads a leading
// U+FEFF or U+FFFE of as a byte-order mark: a mark of our own goes first.
void resultText16(sqlite3_context *ctx, const QString &r)
{
    if (startsWithByteOrderMark(r)) {
        const QString markiert = QChar(0xFEFF) + r;
        sqlite3_result_text16(ctx, markiert.utf16(), static_cast<int>(markiert.size() * 2), SQLITE_TRANSIENT);
        return;
    }
    sqlite3_result_text16(ctx, r.utf16(), static_cast<int>(r.size() * 2), SQLITE_TRANSIENT);
}

void foldcaseSql(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    if (!text) {
        sqlite3_result_null(ctx);
        return;
    }
    const qsizetype n = bytes / 2;
    bool ascii = true;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        QString r(reinterpret_cast<const QChar *>(text), n);
        for (QChar &c : r)
            if (c.unicode() >= 'A' && c.unicode() <= 'Z')
                c = QChar(c.unicode() + 32);
        sqlite3_result_text16(ctx, r.utf16(), static_cast<int>(r.size() * 2), SQLITE_TRANSIENT);
        return;
    }
    resultText16(ctx, unicodeFold(QString(reinterpret_cast<const QChar *>(text), n)));
}

void registerFoldFunction(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "foldcase", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, foldcaseSql, nullptr,
                               nullptr, nullptr);
}

} // namespace

bool SqlError::isBusy() const
{
    const int primary = m_code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

Connection::Connection(QString database) : m_database(std::move(database)) {}

Connection::~Connection()
{
    close();
}

void Connection::open()
{
    if (m_db)
        return;
    sqlite3 *db = nullptr;
    const QByteArray path = m_database.toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        if (db)
            sqlite3_close(db);
        throw SqlError(QStringLiteral("cannot open database %1: %2").arg(m_database, msg), rc);
    }
    sqlite3_extended_result_codes(db, 1);
    // Waits for a busy file in short even steps: SQLite's own timeout handler
    // backs off to 100 ms sleeps, so a file given back after 40 ms was
    // taken only after ~100 ms, and two connections taking turns lost most
    // of their time sleeping.
    sqlite3_busy_handler(
        db,
        [](void *self, int n) -> int {
            const auto *c = static_cast<Connection *>(self);
            if (c->m_busyNoWait)
                return 0;
            const int bis = c->m_busyAttemptMs > 0 && c->m_db && sqlite3_get_autocommit(c->m_db)
                                ? std::min(c->m_busyAttemptMs, c->m_busyTimeoutMs)
                                : c->m_busyTimeoutMs;
            if (n * kBusySchrittMs >= bis)
                return 0;
            sqlite3_sleep(kBusySchrittMs);
            return 1;
        },
        this);
    m_db = db;
    registerFoldFunction(db);
    try {
        // The encoding takes effect only on a file that has no table yet.
        exec(m_exclusiveLocking ? QStringLiteral("PRAGMA encoding = 'UTF-16'; PRAGMA locking_mode = EXCLUSIVE;")
                                : QStringLiteral("PRAGMA encoding = 'UTF-16';"));
        if (m_cacheKiB > 0)
            exec(QStringLiteral("PRAGMA cache_size = -%1;").arg(m_cacheKiB));
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close()
{
    if (!m_db)
        return;
    // Statements kept prepared by queries are finalised here, so the file and
    // its locks are really released.
    while (sqlite3_stmt *st = sqlite3_next_stmt(m_db, nullptr))
        sqlite3_finalize(st);
    if (sqlite3_close_v2(m_db) != SQLITE_OK)
        qCWarning(lcSql) << "closing" << m_database << "failed:" << lastError();
    m_db = nullptr;
    ++*m_generation;
}

bool Connection::releaseLock()
{
    if (!m_db)
        return true;
    if (inTransaction())
        return false;
    if (!m_exclusiveLocking)
        return true; // normal locking lets go after every statement
    // A statement still reading (a cursor) keeps its read lock; only
    // finalising it lets go.
    for (sqlite3_stmt *st = sqlite3_next_stmt(m_db, nullptr); st; st = sqlite3_next_stmt(m_db, st))
        if (sqlite3_stmt_busy(st)) {
            close();
            return true;
        }
    // In normal locking mode the next access of the file ends with its lock
    // released; exclusive mode then holds the next lock it takes again.
    m_busyNoWait = true;
    char *fehler = nullptr;
    const int rc = sqlite3_exec(m_db, "PRAGMA locking_mode = NORMAL; SELECT 1 FROM sqlite_master LIMIT 1;", nullptr,
                                nullptr, &fehler);
    const int zurueck = sqlite3_exec(m_db, "PRAGMA locking_mode = EXCLUSIVE;", nullptr, nullptr, nullptr);
    m_busyNoWait = false;
    const bool gelesen = rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY;
    if (!gelesen || zurueck != SQLITE_OK) {
        qCWarning(lcSql) << "releasing the lock on" << m_database << "failed, closing instead:"
                         << (gelesen ? lastError() : QString::fromUtf8(fehler ? fehler : sqlite3_errstr(rc)));
        close();
    }
    sqlite3_free(fehler);
    return true;
}

void Connection::ensureOpen()
{
    if (!m_db)
        open();
}

std::unique_ptr<Connection> Connection::clone() const
{
    auto c = std::make_unique<Connection>(m_database);
    c->setBusyTimeoutMs(m_busyTimeoutMs);
    c->setCacheKiB(m_cacheKiB);
    c->setExclusiveLocking(m_exclusiveLocking);
    return c;
}

void Connection::exec(const QString &sql)
{
    ensureOpen();
    char *err = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : lastError();
        sqlite3_free(err);
        throw SqlError(msg, rc);
    }
}

void Connection::rollback()
{
    if (!m_db || sqlite3_get_autocommit(m_db))
        return;
    // Callers roll back on their way out of a failure and go on with that
    // failure; one that cannot roll back is left with what SQLite keeps.
    if (sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        qCWarning(lcSql) << "ROLLBACK on" << m_database << "failed:" << lastError();
}

bool Connection::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

QString Connection::lastError() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

} // namespace platform::sql
