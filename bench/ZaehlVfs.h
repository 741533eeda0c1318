#pragma once
// A thin SQLite VFS over "unix", registered as the process's default, that
// counts what reaches the disk for one database file: xSync calls on the file
// itself and on its journal (rollback journal or WAL), and the opens of the
// file, among them those made on the main thread. Everything else is passed
// through unchanged, so the connections behave as without it. The benchmark
// uses it to show how many fsyncs a sync costs, which no statement trace sees.

#include <QString>

#include <atomic>

namespace bench {

struct VfsZahlen {
    long syncDatei = 0;    // xSync on the watched database file
    long syncJournal = 0;  // xSync on its rollback journal or WAL
    long syncAndere = 0;   // xSync on any other file of the process (the stand-in's, say)
    long oeffnenDatei = 0; // xOpen of the watched database file
    long oeffnenHaupt = 0; // of those, on the thread that called zaehlVfsEinrichten
    long syncMaxUs = 0;    // the longest xSync on the file or its journal
    long syncSummeUs = 0;  // all of them together
    long syncUeber100 = 0; // those that took 100 ms or more
};

// Registers the counting VFS as the default; call before the first
// connection opens, on the main thread. False if SQLite refused it.
bool zaehlVfsEinrichten();
// The database file whose syncs and opens are counted (its journal and WAL
// belong to it). Files opened before still count: names are compared on
// every call, not only at open.
void zaehlVfsBeobachte(const QString &dateiPfad);
void zaehlVfsZuruecksetzen();
// Every write to the watched file or its journal made on the calling thread
// from now on adds one to *zaehler (null: no longer). Tells whether a
// statement or transaction of that thread changed the file.
void zaehlVfsSchreibenDiesesThreads(std::atomic<long> *zaehler);
VfsZahlen zaehlVfsStand();

} // namespace bench
