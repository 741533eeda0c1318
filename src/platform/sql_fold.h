#pragma once
// Case folding: SQLite's ASCII-only upper(), and a fold that covers every
// letter.

#include <QString>
#include <QStringView>

namespace platform::sql {

// Whether s begins with a unit that SQLite takes for a byte-order mark when
// it is handed UTF-16 text (U+FEFF, U+FFFE).
bool startsWithByteOrderMark(QStringView s);

// Whether SQLite's text functions see s as it stands. Its UTF-16 reader
// takes the unit after an unpaired surrogate along into one character, its
// UTF-8 reader turns U+FFFE and U+FFFF into U+FFFD (upper(), lower() and like
// read through both), and like stops at a NUL. A text with none of these
// compares in C++ as it does in SQLite.
bool sqliteReadsAsIs(QStringView s);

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
