#pragma once
// A change count of the data rows, kept in memory per company and list.
// Every write of the data table (a run's page, the flags of a full
// resynchronisation, a run's final delete, an edit saved, a record deleted,
// a company's data removed) is reported here by the table's one owner
// (DataTable), inside its transaction, before its commit is visible, and
// once more after the commit. A reader that keeps a
// copy of a list takes the count before it reads and knows its copy is
// current while the count is unchanged: a fill between the write and its
// commit finds the count changed, and a copy read from the old rows in that
// moment carries a count that the second report makes old. Writes of
// anything else (a run's keys, search texts) report nothing. Thread-safe:
// runs report from their own thread.

#include <QtGlobal>

class DatenStand {
public:
    // The rows of list pld of company mandant changed; pld 0: any list of
    // the company; mandant 0: anything.
    static void Geaendert(int mandant, int pld);
    // The count for the rows of list pld of company mandant: it grows with
    // every change reported for them (or for their company, or for all).
    static quint64 Stand(int mandant, int pld);
};
