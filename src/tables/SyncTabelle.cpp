/*
 * Caches the names of syncTabelle()'s columns once, in table order.
 */
#include "tables/SyncTabelle.h"

#include "tables/Spalten.h"

const QStringList &QXU_SyncTabelleSpalten()
{
    static const QStringList spalten = tables::syncTabelle().namen();
    return spalten;
}
