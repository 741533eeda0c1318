/*
 * Defines the program's logging categories, each writing info and above by default, and turns the
 * exception being handled into text for a log line.
 */
#include "platform/logging.h"

#include <exception>

// Debug lines stay off unless QT_LOGGING_RULES switches them on; info and
// above are written.
Q_LOGGING_CATEGORY(lcSql, "sorvanto.sql", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "sorvanto.store", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "sorvanto.sync", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFtp, "sorvanto.ftp", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHttp, "sorvanto.http", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLogin, "sorvanto.login", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdate, "sorvanto.update", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "sorvanto.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRecords, "sorvanto.records", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCloud, "sorvanto.cloud", QtInfoMsg)

namespace platform::logging {

QString currentExceptionText()
{
    // Rethrowing the current exception lets the catch clauses sort it by type.
    try {
        if (const std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    // Reached only when no exception is being handled, so there is nothing to rethrow.
    return QStringLiteral("no exception");
}

} // namespace platform::logging
