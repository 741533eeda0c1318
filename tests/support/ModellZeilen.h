#pragma once
// Reading a list model as the tests compare it.

#include <QString>
#include <QStringList>

class TListenModell;

namespace modell {

// Each entry's first line; a header as '#' and its text.
QStringList texte(const TListenModell *m);
// The index of the first entry (not a header) whose first line is text1; -1 when none.
int zeile(const TListenModell *m, const QString &text1);

} // namespace modell
