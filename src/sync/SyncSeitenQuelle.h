#pragma once

// What a page fetcher needs to ask the server for pages of the data table on
// its own: its own remote-database client (one per thread), the company, the
// query variant and the numbers to unscramble with. It holds nothing of the
// run that made it, so its fetcher can go on while the next run of the
// restart chain sets itself up.

#include "platform/remotedb.h"
#include "sync/SyncSeite.h"
#include "sync/SyncSeitenVorrat.h"

#include <QString>

#include <array>
#include <atomic>
#include <functional>

class TSyncSeitenQuelle {
public:
    using TStatementHook = std::function<void(const QString &sql, bool bRemote)>;
    struct TDaten {
        QString serverUri;
        QString user;
        QString password;
        int mandant = 0;
        bool ohneGeloeschte = false; // ask without the rows flagged deleted
        std::array<int, 3> zahlen{};
        int seitenGroesse = 2000;
        size_t wandelThreads = 1;
        TStatementHook hook; // sees every page query, as the run's own
    };

    explicit TSyncSeitenQuelle(TDaten daten);
    TSyncSeitenQuelle(const TSyncSeitenQuelle &) = delete;
    TSyncSeitenQuelle &operator=(const TSyncSeitenQuelle &) = delete;

    // The page from watermark ab as the server sent it (Abfragen), and its
    // cells then unscrambled (Wandeln). An empty page once stopped. Throw what the server or the conversion throws.
    // Abfragen one thread at a time; Wandeln on any thread.
    TSyncSeite Abfragen(qint64 ab);
    void Wandeln(TSyncSeite &seite) const;

    // From now on pages include the rows flagged deleted (the pass after a
    // full resynchronisation's chain ran through).
    void AlleZeilen() { FOhneGeloeschte.store(false); }
    // Ends a request in flight at once; every later page is empty.
    void Beenden() { FBeendet.store(true); }
    bool Beendet() const { return FBeendet.load(); }

    // Which download its pages belong to, and those of a source made of d.
    TSeitenVorratSchluessel Schluessel() const;
    static TSeitenVorratSchluessel SchluesselVon(const TDaten &d);

private:
    TDaten FDaten;
    std::atomic<bool> FOhneGeloeschte;
    std::atomic<bool> FBeendet{false};
    platform::remotedb::Database FDb;
};
