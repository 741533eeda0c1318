#pragma once
// Typed descriptions of the local tables' columns. The schema, the sync
// download and upload, the edit journal and the local host stand-in all read
// them, so a column is named in one place only.

#include <QList>
#include <QString>
#include <QStringList>

namespace tables {

// What a column holds, as the sync converts and binds it.
enum class Art { Ganzzahl, Text, Zahl, Datum, Wahrheitswert };

struct Spalte {
    QString name;
    Art art = Art::Text;
    QString def;                 // declared type and constraints, as in CREATE TABLE
    bool verschluesselt = false; // travels scrambled with the company's keys
    bool wert = false;           // a value column an editor may write
};

struct Tabelle {
    QString name;
    QList<Spalte> spalten;
    QString schluessel; // columns of the table's key constraint; empty: none

    QStringList namen() const;
};

// A column that is neither scrambled nor a value column; its kind follows
// from the declared type.
Spalte sp(const char *name, const char *def);
Art artVon(QStringView def);

// Text1..Text20, Zahl1..Zahl10, Datum1..Datum3, Memo1, Memo2, in table order.
const QList<Spalte> &wertSpalten();
const QStringList &wertSpaltenNamen();
// The names of the value columns of one kind, e.g. "Text" gives Text1..Text20.
QStringList wertSpaltenNamen(QStringView art);

// The local data table at the current version, columns in order.
const Tabelle &syncTabelle();

} // namespace tables
