#pragma once
// Typed descriptions of the eight definition tables: lists, fields, filters,
// users, user groups, the groups' lists and filters, and parent links. The
// local schema creates them from here, the sync run's definition download
// copies the columns the host holds, and the local host stand-in builds its
// tables from the host side of the same description.
//
// The two sides differ on purpose: the host declares its own types, some
// local columns never come from the host, and a name may be spelt otherwise
// on the host (SQLite matches column names without regard to case, so both
// spellings reach the same local column).

#include "tables/Spalten.h"

namespace tables {

struct DefSpalte {
    // Local name, declared type as in CREATE TABLE, and the kind the
    // download converts the host's value to (integer, text or flag).
    Spalte lokal;
    bool vomHost = true; // the download copies it; false: local only
    QString hostName;    // spelling on the host and in the download; empty: the local one
    QString hostDef;     // declared type on the host; empty: the local one

    QString nameAufHost() const { return hostName.isEmpty() ? lokal.name : hostName; }
    QString defAufHost() const { return hostDef.isEmpty() ? lokal.def : hostDef; }
};

struct DefTabelle {
    QString name;
    QString schluessel; // the row's key within its company, e.g. "PLD_ID"
    // In local order; the first is the company column MandantID, which the
    // host keeps in its key and the download writes from every row.
    QList<DefSpalte> spalten;

    // The local table: every column, key (MandantID, schluessel).
    Tabelle lokal() const;
    // The columns the host holds and the download copies, company column
    // first, in order.
    QList<DefSpalte> vomHost() const;
};

// The eight tables in the order the download fetches them.
const QList<DefTabelle> &definitionsTabellen();
// One of them by name (any case); nullptr: not a definition table.
const DefTabelle *definitionsTabelle(QStringView name);

} // namespace tables
