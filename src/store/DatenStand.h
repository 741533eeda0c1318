#pragma once
// A change count of the data rows, kept in memory per company and list.
// Every writer of the data table (a run's page, a run's final delete, an
// edit saved, a record deleted, a company's data removed) reports here once
// its write is committed; a reader that keeps a copy of a list takes the
// count before it reads and knows its copy is current while the count is
// unchanged. Writes of anything else (a run's keys, search texts) report
// nothing. Thread-safe: runs report from their own thread.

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
