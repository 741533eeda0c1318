#pragma once
// Taps on the list form's lists, and opening an entry of the right list.

#include <QString>

class TSorvantoListe;

// Scrolls the first entry (not a header) whose first line is text1 into view
// and clicks its middle; false when the list has no such entry.
bool klicke(TSorvantoListe *f, const QString &text1);
// The same on the left list (the records beside a detail).
bool klickeLinks(TSorvantoListe *f, const QString &text1);
// Opens the first entry of the right list whose first line is name through
// the click handler, as a tap does; fails the test when there is none.
void oeffne(TSorvantoListe *f, const QString &name);
