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

#include <vector>

namespace platform::sql {
class Cursor;
}

namespace cloud {

std::string ergebnisJson(const QStringList &columns, const std::vector<std::vector<QVariant>> &rows, int rowsAffected);

// The same answer written while stepping a bound cursor: cells go from
// SQLite's columns to the text without QVariants or copies. Texts are taken
// as the file holds them (UTF-16), so they read back exactly as from a
// QVariant, a lone surrogate as U+FFFD. A failed step throws
// platform::sql::SqlError (out is then unspecified).
void ergebnisJsonAusCursor(platform::sql::Cursor &cursor, std::string &out);

// The same answers in the binary row form (platform/remotedb_binary.h), for
// a client that asks for it.
std::string ergebnisBinaer(const QStringList &columns, const std::vector<std::vector<QVariant>> &rows,
                           int rowsAffected);
void ergebnisBinaerAusCursor(platform::sql::Cursor &cursor, std::string &out);

} // namespace cloud
