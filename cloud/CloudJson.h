#pragma once
// The answer of a statement written straight as JSON text: the same document
// that platform::remotedb::wire::encodeResult describes (columns, types,
// rows, rowsAffected), without building it as JSON objects first. A data
// page is several megabytes of text; building and then writing the objects
// cost more than the SQL that read it.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>

struct sqlite3_stmt;
#include <vector>

namespace cloud {

std::string ergebnisJson(const QStringList &columns, const std::vector<std::vector<QVariant>> &rows,
                         int rowsAffected);

// The same answer written while stepping a prepared, bound statement: cells
// go from SQLite's columns to the text without QVariants or UTF-16 copies.
// False (and out unspecified) when a step fails.
bool ergebnisJsonAusAnweisung(sqlite3_stmt *stmt, std::string &out);

} // namespace cloud
