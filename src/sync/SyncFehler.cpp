/*
 * Turns the exception being handled into a message, and tells a row refused for its own values
 * apart from every other SQLite write error.
 */
#include "sync/SyncFehler.h"

#include <sqlite3.h>

#include <exception>

QString AktuellerFehler()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unbekannter Fehler");
    }
}

bool IstZeilenFehler(const platform::sql::SqlError &e)
{
    // Extended result codes keep the primary code in the low byte, so the mask also matches every
    // extended constraint variant.
    const int primaer = e.code() & 0xff;
    return primaer == SQLITE_CONSTRAINT || primaer == SQLITE_MISMATCH || primaer == SQLITE_TOOBIG;
}
