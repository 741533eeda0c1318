#pragma once

// The page fetcher of a run that handed over to the next run of its restart
// chain, kept with the pages it has fetched and the one it is fetching. The
// next run of the same download goes on with it instead of asking the server
// for those pages again after it has set itself up. A page fetched a moment
// earlier is as good as one fetched now: a row that changes on the server
// meanwhile gets a higher change counter and comes again further down the
// chain. Only memory: a killed process loses it, and the chain goes on from
// the watermark in the file.

#include <QString>

#include <array>
#include <memory>

class TSyncSeitenAbholer;

// Which download a fetcher belongs to: the server, the company, the query
// variant and the numbers its pages were unscrambled with.
struct TSeitenVorratSchluessel {
    QString server;
    int mandant = 0;
    bool ohneGeloeschte = false;
    std::array<int, 3> zahlen{};
    bool operator==(const TSeitenVorratSchluessel &) const = default;
};

class TSeitenVorrat {
public:
    // Keeps the fetcher for the next run; one kept before is stopped.
    static void Ablegen(std::shared_ptr<TSyncSeitenAbholer> abholer);
    // The kept fetcher when it belongs to this download and its next page
    // starts at the watermark ab; else nothing (and one kept is stopped).
    // Nothing stays kept afterwards.
    static std::shared_ptr<TSyncSeitenAbholer> Nehmen(const TSeitenVorratSchluessel &schluessel, qint64 ab);
    // Stops a kept fetcher (the program ends, or the chain does not go on).
    static void Verwerfen();
    // A fetcher kept longer than this is not taken.
    static constexpr qint64 kMaxAlterMs = 30000;
};
