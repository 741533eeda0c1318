#pragma once

// One page of the data table as the server sends it, and its conversion into
// the values the local insert binds.

#include <QVariant>

#include <array>
#include <vector>

namespace platform::remotedb {
class Query;
}

// The data table's columns in the order the insert binds them; the server's
// page carries the first 42 at the same positions and SUB_ID by name.
constexpr size_t kSyncSpaltenAnzahl = 43;
using TSyncZeile = std::array<QVariant, kSyncSpaltenAnzahl>;

struct TSyncSeite {
    qint64 ab = 0;               // the watermark it was asked from
    bool ohneGeloeschte = false; // asked without the rows flagged deleted
    bool zeilen = false;
    std::vector<TSyncZeile> werte;
    std::vector<qint64> muts;
    std::vector<char> grundlagen; // the row belongs to list 99995 (settings)
};

// Takes the cells of an opened page query over as they came, with the change
// counters and the settings rows read. Throws when the page has no MUTZahl.
void SyncSeiteUebernehmen(platform::remotedb::Query &r, TSyncSeite &s);

// Turns the cells into the bound values: numbers, unscrambled texts, checked
// dates. The work is shared out to at most maxThreads threads.
void SyncSeiteWandeln(TSyncSeite &s, int c1, int c2, int c3, size_t maxThreads);
