#pragma once
// A real tap on an entry of the list form's right list.

#include <QString>

class TSorvantoListe;

// Scrolls the first entry (not a header) whose first line is text1 into view
// and clicks its middle; false when the list has no such entry.
bool klicke(TSorvantoListe *f, const QString &text1);
