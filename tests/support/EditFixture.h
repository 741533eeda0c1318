#pragma once
// A list made for editing on top of the records fixture: every field type,
// a field with a selection list, fields the statements leave out, a record
// with two sub-rows and one of NULLs, and 250 selection values. Helpers to
// find the editor's frames and to read journal rows.

#include "support/RecordsFixture.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

class TFrameEditBasis;

namespace editfixture {

constexpr int kListe = 60;  // the list with every field type
constexpr int kAuswahl = 7; // the drop-down key of its status field

// Builds list 60 "Wartung" of company M1 with its fields and records, and
// the selection values of key 7 (and a few of other keys and companies).
void aufbauen(RecordsFixture &fx);

// The 35 value columns in table order.
QStringList wertSpalten();

// The frames of the open editor in their order (empty when it is closed).
QList<TFrameEditBasis *> frames(TSorvantoListe *f);
// The frame of a field key ("F<key>"), or nullptr.
TFrameEditBasis *frame(TSorvantoListe *f, int key);

// Opens list 60 from the list of lists and, when obj > 0, that record's detail.
void oeffnen(TSorvantoListe *f, int obj = 0, int sub = 0);

} // namespace editfixture
