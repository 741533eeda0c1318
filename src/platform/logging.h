#pragma once
// One logging category per area, so an error the code chooses to survive
// still leaves a line that says what and where. Never log a password, a key,
// a cipher number or an unscrambled launch parameter: log what failed, where,
// and the error text (our SQL errors carry the statement, never its bound
// values).
//
// Warnings are on by default; debug lines are off until switched on, e.g.
//   QT_LOGGING_RULES="sorvanto.*.debug=true"   or   "sorvanto.sql=false"
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcSql)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcSync)
Q_DECLARE_LOGGING_CATEGORY(lcFtp)
Q_DECLARE_LOGGING_CATEGORY(lcHttp)
Q_DECLARE_LOGGING_CATEGORY(lcLogin)
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcRecords)
Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace platform::logging {

// The message of the exception being handled, for the log line of a
// catch (...) block; "unknown error" for anything that is no std::exception.
// Call it only inside a catch block.
QString currentExceptionText();

} // namespace platform::logging
