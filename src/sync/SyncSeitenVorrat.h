#pragma once

// Pages the fetcher of a run had ready when the run handed over to the next
// run of its restart chain. The next run of the same download starts with
// them instead of asking the server for them again while it sets itself up.
// A page fetched a moment earlier is as good as one fetched now: a row that
// changes on the server meanwhile gets a higher change counter and comes
// again further down the chain. Only memory: a killed process loses them
// and the chain goes on from the watermark in the file.

#include "sync/SyncSeite.h"

#include <QString>

#include <array>
#include <deque>

// Which download the pages belong to: the server, the company, the query
// variant and the numbers they were unscrambled with.
struct TSeitenVorratSchluessel {
    QString server;
    int mandant = 0;
    bool ohneGeloeschte = false;
    std::array<int, 3> zahlen{};
    bool operator==(const TSeitenVorratSchluessel &) const = default;
};

class TSeitenVorrat {
public:
    // Lays the pages down for the next run; whatever lay there is dropped.
    static void Ablegen(const TSeitenVorratSchluessel &schluessel, std::deque<TSyncSeite> seiten);
    // The pages laid down for this download whose chain starts at the
    // watermark ab; empty when there are none, they belong elsewhere or they
    // are too old. Nothing stays laid down afterwards.
    static std::deque<TSyncSeite> Nehmen(const TSeitenVorratSchluessel &schluessel, qint64 ab);
    // Pages older than this are not taken (a chain that did not go on at once).
    static constexpr qint64 kMaxAlterMs = 30000;
};
