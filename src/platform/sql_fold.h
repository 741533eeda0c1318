#pragma once
// Case folding: SQLite's ASCII-only upper(), and a fold that covers every
// letter.

#include <QString>
#include <QStringView>

namespace platform::sql {

// Folds ASCII letters only, the way SQLite's upper() does.
QString sqliteUpper(const QString &s);

// Case folding for matching that covers every letter, not only ASCII. Every
// connection carries it as the SQL function foldcase(x), so a statement can
// compare foldcase(column) with a parameter folded here. The result is that
// of s.toUpper().toLower(), read per character from a table.
QString unicodeFold(const QString &s);
// The same, appended to out (no allocation per call once out has room).
void unicodeFoldAppend(QStringView s, QString &out);

} // namespace platform::sql
