/*
 * Builds, once, the ordered column list of QXU_SyncTabelle: six key columns, Text1–Text20,
 * Zahl1–Zahl10, Datum1–Datum3, Memo1, Memo2, FlagGeloescht and SUB_ID, 43 names in all.
 */
#include "store/SyncTabelle.h"

const QStringList &QXU_SyncTabelleSpalten()
{
    // A function-local static is initialised only once, even when first calls overlap. Every
    // caller gets a reference to that same list.
    static const QStringList spalten = [] {
        QStringList s{QStringLiteral("MandantID"), QStringLiteral("PLD_ID"), QStringLiteral("OBJ_ID"),
                      QStringLiteral("PAR_ID"), QStringLiteral("Sortierung"), QStringLiteral("Header")};
        for (int i = 1; i <= 20; ++i)
            s << QStringLiteral("Text%1").arg(i);
        for (int i = 1; i <= 10; ++i)
            s << QStringLiteral("Zahl%1").arg(i);
        for (int i = 1; i <= 3; ++i)
            s << QStringLiteral("Datum%1").arg(i);
        s << QStringLiteral("Memo1") << QStringLiteral("Memo2") << QStringLiteral("FlagGeloescht")
          << QStringLiteral("SUB_ID");
        return s;
    }();
    return spalten;
}
