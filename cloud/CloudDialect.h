#pragma once
// The one translation the stand-in's SQLite needs before it runs the client's
// server SQL (written for the real host's SQL dialect): the data-page table
// functions become a paged subquery over QXU_SyncTabelle, the "dbo." schema
// prefix goes, and the few T-SQL spellings (TOP n, getdate(), isnull, len)
// become SQLite's. Text inside string literals is never touched.

#include <QString>

namespace cloud {

QString rewriteSql(const QString &sql);

// The columns of a data page, in the order the client reads them by position.
QString dataPageColumns();

} // namespace cloud
