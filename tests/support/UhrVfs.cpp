#include "support/UhrVfs.h"

#include <sqlite3.h>

#include <atomic>

namespace uhrvfs {

namespace {

std::atomic<qint64> g_versatzMs{0};
sqlite3_vfs g_vfs;
sqlite3_vfs *g_basis = nullptr;

// Julian day in milliseconds, as SQLite counts its time.
int jetzt(sqlite3_vfs *, sqlite3_int64 *zeit)
{
    const int rc = g_basis->xCurrentTimeInt64(g_basis, zeit);
    *zeit += g_versatzMs.load();
    return rc;
}

int jetztTage(sqlite3_vfs *vfs, double *tage)
{
    sqlite3_int64 ms = 0;
    const int rc = jetzt(vfs, &ms);
    *tage = static_cast<double>(ms) / 86400000.0;
    return rc;
}

} // namespace

void einsetzen()
{
    if (g_basis)
        return;
    g_basis = sqlite3_vfs_find(nullptr);
    // Everything else is the default layer's own: its functions find their
    // state through pAppData, which the copy keeps.
    g_vfs = *g_basis;
    g_vfs.zName = "uhr";
    g_vfs.pNext = nullptr;
    g_vfs.xCurrentTime = jetztTage;
    if (g_vfs.iVersion >= 2)
        g_vfs.xCurrentTimeInt64 = jetzt;
    sqlite3_vfs_register(&g_vfs, 1);
}

void verschieben(qint64 ms)
{
    g_versatzMs.store(ms);
}

} // namespace uhrvfs
