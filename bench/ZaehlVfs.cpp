/*
 * Counts the syncs, writes and opens that SQLite makes on one watched database file and its
 * journal, by wrapping the "unix" VFS. zaehlVfsEinrichten registers a copy of that VFS whose xOpen
 * puts a Datei header in front of each unix file handle. It then installs a method table that
 * forwards every call to the unix handle; only xOpen, xWrite and xSync count anything.
 * zaehlVfsBeobachte sets the watched names and moves a global generation number, which makes each
 * open file reclassify its name on its next counted call. The counters are process-wide atomics,
 * except the write target, which each thread sets for itself.
 */
#include "ZaehlVfs.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

namespace {

sqlite3_vfs *g_unten = nullptr; // the "unix" VFS everything is passed to
sqlite3_vfs g_vfs;
// The thread that set the VFS up; opens of the watched file made on this thread are counted
// separately.
std::thread::id g_hauptthread;

std::mutex g_namenLock;
std::vector<std::string> g_namen; // the watched file under every spelling SQLite may use
// Starts at 1 while a new Datei starts at 0, so each file classifies its name on its first counted
// call.
std::atomic<int> g_namenStand{1}; // moves on when the watched file changes

// Per thread: writes made on other threads never reach this counter, and null means this thread's
// writes are not counted.
thread_local std::atomic<long> *t_schreibZiel = nullptr;

std::atomic<long> g_syncDatei{0}, g_syncJournal{0}, g_syncAndere{0}, g_oeffnenDatei{0}, g_oeffnenHaupt{0};
// How long the watched file's and its journal's syncs took.
std::atomic<long> g_syncMaxUs{0}, g_syncSummeUs{0}, g_syncUeber100{0};

enum class Art { Andere, Datei, Journal };

// Exact string match against every stored spelling. For example, when watching "/d/a.db", the name
// "/d/a.db-wal" is Journal and "/d/b.db" is Andere. A null name, as SQLite passes for files it
// opens without one, is Andere.
Art artVon(const char *name)
{
    if (!name)
        return Art::Andere;
    const std::string n(name);
    std::lock_guard g(g_namenLock);
    for (const std::string &p : g_namen) {
        if (n == p)
            return Art::Datei;
        if (n == p + "-journal" || n == p + "-wal")
            return Art::Journal;
    }
    return Art::Andere;
}

// basis must stay the first member: SQLite hands this memory back as a sqlite3_file pointer, and
// every method casts that pointer to Datei.
struct Datei {
    sqlite3_file basis;
    sqlite3_file *echt; // the unix file, in the memory right behind this struct
    const char *name;   // valid until xClose
    Art art;            // what name is, as of namenStand
    int namenStand;
};

Art artVon(sqlite3_file *f)
{
    auto *d = reinterpret_cast<Datei *>(f);
    // The acquire load pairs with the release in zaehlVfsBeobachte, so a file that sees the new
    // generation also sees the new names.
    const int stand = g_namenStand.load(std::memory_order_acquire);
    if (d->namenStand != stand) {
        d->art = artVon(d->name);
        d->namenStand = stand;
    }
    return d->art;
}

sqlite3_file *echt(sqlite3_file *f)
{
    return reinterpret_cast<Datei *>(f)->echt;
}

int xClose(sqlite3_file *f)
{
    sqlite3_file *e = echt(f);
    // The unix file is closed only if its open left methods behind.
    const int rc = e->pMethods ? e->pMethods->xClose(e) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 o)
{
    return echt(f)->pMethods->xRead(echt(f), p, n, o);
}
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 o)
{
    // Counts only when the calling thread has set a target and the file is the watched one or its
    // journal.
    if (t_schreibZiel && artVon(f) != Art::Andere)
        t_schreibZiel->fetch_add(1, std::memory_order_relaxed);
    return echt(f)->pMethods->xWrite(echt(f), p, n, o);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 n)
{
    return echt(f)->pMethods->xTruncate(echt(f), n);
}
int xSync(sqlite3_file *f, int flags)
{
    // Every sync is counted by kind, but only those of the watched file and its journal are timed
    // below.
    switch (artVon(f)) {
    case Art::Datei:
        g_syncDatei.fetch_add(1, std::memory_order_relaxed);
        break;
    case Art::Journal:
        g_syncJournal.fetch_add(1, std::memory_order_relaxed);
        break;
    case Art::Andere:
        g_syncAndere.fetch_add(1, std::memory_order_relaxed);
        break;
    }
    if (artVon(f) == Art::Andere)
        return echt(f)->pMethods->xSync(echt(f), flags);
    const auto t = std::chrono::steady_clock::now();
    const int rc = echt(f)->pMethods->xSync(echt(f), flags);
    const long us = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t).count());
    long bisher = g_syncMaxUs.load(std::memory_order_relaxed);
    // A lock-free maximum that retries while this duration still exceeds the stored one. For
    // example, with 40 us stored and 90 us measured, 90 is stored unless another thread stores
    // more in between.
    while (us > bisher && !g_syncMaxUs.compare_exchange_weak(bisher, us, std::memory_order_relaxed)) {
    }
    g_syncSummeUs.fetch_add(us, std::memory_order_relaxed);
    // 100,000 microseconds, the 100 ms of syncUeber100.
    if (us >= 100000)
        g_syncUeber100.fetch_add(1, std::memory_order_relaxed);
    return rc;
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *n)
{
    return echt(f)->pMethods->xFileSize(echt(f), n);
}
int xLock(sqlite3_file *f, int l)
{
    return echt(f)->pMethods->xLock(echt(f), l);
}
int xUnlock(sqlite3_file *f, int l)
{
    return echt(f)->pMethods->xUnlock(echt(f), l);
}
int xCheckReservedLock(sqlite3_file *f, int *r)
{
    return echt(f)->pMethods->xCheckReservedLock(echt(f), r);
}
int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return echt(f)->pMethods->xFileControl(echt(f), op, arg);
}
int xSectorSize(sqlite3_file *f)
{
    return echt(f)->pMethods->xSectorSize(echt(f));
}
int xDeviceCharacteristics(sqlite3_file *f)
{
    return echt(f)->pMethods->xDeviceCharacteristics(echt(f));
}
int xShmMap(sqlite3_file *f, int i, int sz, int ext, void volatile **pp)
{
    return echt(f)->pMethods->xShmMap(echt(f), i, sz, ext, pp);
}
int xShmLock(sqlite3_file *f, int off, int n, int flags)
{
    return echt(f)->pMethods->xShmLock(echt(f), off, n, flags);
}
void xShmBarrier(sqlite3_file *f)
{
    echt(f)->pMethods->xShmBarrier(echt(f));
}
int xShmUnmap(sqlite3_file *f, int del)
{
    return echt(f)->pMethods->xShmUnmap(echt(f), del);
}
int xFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **pp)
{
    return echt(f)->pMethods->xFetch(echt(f), o, n, pp);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p)
{
    return echt(f)->pMethods->xUnfetch(echt(f), o, p);
}

// One method table per version of the unix file's table, so SQLite never
// calls a method the file below does not have (version 1: no shared memory
// for WAL, version 2: no memory-mapped fetch).
const sqlite3_io_methods g_methoden[3] = {
    {1, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
     xSectorSize, xDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
     xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, nullptr, nullptr},
    {3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
     xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch},
};

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *d = reinterpret_cast<Datei *>(f);
    // Cleared first: if xOpen returns while basis.pMethods is still null, SQLite does not call
    // xClose on this file, so a failed or method-less open never reaches the forwarding methods.
    d->basis.pMethods = nullptr;
    // The unix file lives in the bytes right after Datei, which szOsFile reserves.
    d->echt = reinterpret_cast<sqlite3_file *>(d + 1);
    d->echt->pMethods = nullptr;
    d->name = name;
    d->art = Art::Andere;
    d->namenStand = 0;
    const int rc = g_unten->xOpen(g_unten, name, d->echt, flags, outFlags);
    if (rc != SQLITE_OK) {
        // A failed open may still have left methods behind; SQLite would
        // not close it through us, so it is closed here.
        if (d->echt->pMethods)
            d->echt->pMethods->xClose(d->echt);
        return rc;
    }
    if (!d->echt->pMethods)
        return rc;
    // For example, a unix table of version 3 selects g_methoden[2]; a version above 3 is treated
    // as 3 and one below 1 as 1.
    const int v = std::clamp(d->echt->pMethods->iVersion, 1, 3);
    d->basis.pMethods = &g_methoden[v - 1];
    // Only main-database opens under a watched name count; journal and temporary opens do not.
    if ((flags & SQLITE_OPEN_MAIN_DB) && artVon(f) == Art::Datei) {
        g_oeffnenDatei.fetch_add(1, std::memory_order_relaxed);
        if (std::this_thread::get_id() == g_hauptthread)
            g_oeffnenHaupt.fetch_add(1, std::memory_order_relaxed);
    }
    return rc;
}

} // namespace

bool zaehlVfsEinrichten()
{
    // Once set up, repeated calls do nothing and report success.
    if (g_unten)
        return true;
    sqlite3_initialize();
    sqlite3_vfs *basisVfs = sqlite3_vfs_find("unix");
    if (!basisVfs)
        return false;
    // Every method but xOpen stays the unix one; they read nothing from the
    // VFS struct that the copy does not carry.
    g_vfs = *basisVfs;
    g_vfs.zName = "sorvanto-zaehler";
    // Room for the Datei header plus the unix file it wraps.
    g_vfs.szOsFile = static_cast<int>(sizeof(Datei)) + basisVfs->szOsFile;
    g_vfs.xOpen = xOpen;
    g_vfs.pNext = nullptr;
    g_hauptthread = std::this_thread::get_id();
    // Set before registering, because xOpen forwards through g_unten as soon as SQLite can use the
    // VFS; it is reset below if registration fails.
    g_unten = basisVfs;
    // The 1 makes this the default VFS, so connections opened without naming a VFS go through it.
    if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK) {
        g_unten = nullptr;
        return false;
    }
    return true;
}

void zaehlVfsBeobachte(const QString &dateiPfad)
{
    std::vector<std::string> namen;
    const QFileInfo fi(dateiPfad);
    // Up to three spellings: the path as given, the absolute path and the canonical path.
    // canonicalFilePath is empty for a file that does not exist yet, and empty spellings are
    // skipped.
    for (const QString &n : {dateiPfad, fi.absoluteFilePath(), fi.canonicalFilePath()})
        if (!n.isEmpty())
            namen.push_back(n.toStdString());
    std::lock_guard g(g_namenLock);
    g_namen = std::move(namen);
    // Bumped while the names lock is held, so the files' cached kinds go stale only together with
    // the new names.
    g_namenStand.fetch_add(1, std::memory_order_release);
}

void zaehlVfsSchreibenDiesesThreads(std::atomic<long> *zaehler)
{
    t_schreibZiel = zaehler;
}

void zaehlVfsZuruecksetzen()
{
    // Each counter is cleared on its own, so a sync running meanwhile may land in either the old
    // count or the new one.
    g_syncDatei = 0;
    g_syncJournal = 0;
    g_syncAndere = 0;
    g_oeffnenDatei = 0;
    g_oeffnenHaupt = 0;
    g_syncMaxUs = 0;
    g_syncSummeUs = 0;
    g_syncUeber100 = 0;
}

VfsZahlen zaehlVfsStand()
{
    // Each counter is loaded separately, not as one snapshot.
    return {g_syncDatei.load(),    g_syncJournal.load(), g_syncAndere.load(),  g_oeffnenDatei.load(),
            g_oeffnenHaupt.load(), g_syncMaxUs.load(),   g_syncSummeUs.load(), g_syncUeber100.load()};
}

} // namespace bench
