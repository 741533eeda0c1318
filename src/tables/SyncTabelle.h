#pragma once
// The columns of the local data table QXU_SyncTabelle, in the order the
// download writes them.

#include <QStringList>

// MandantID, PLD_ID, OBJ_ID, PAR_ID, Sortierung, Header, Text1..20,
// Zahl1..10, Datum1..3, Memo1, Memo2, FlagGeloescht, SUB_ID.
const QStringList &QXU_SyncTabelleSpalten();
