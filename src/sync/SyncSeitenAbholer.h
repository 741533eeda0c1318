#pragma once

// Fetches the pages of the data table on a helper thread, each from the last
// change counter of the page before, while the run writes the earlier ones.
// It fetches at most a few pages ahead and no more rows than given; an error
// of a page query reaches the run when it takes that page. Pages already at
// hand (left by the run before) come first, and fetching goes on after them.

#include "sync/SyncSeite.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class TSyncSeitenAbholer {
public:
    using THoleSeite = std::function<TSyncSeite(qint64 ab)>;
    using TBeendet = std::function<bool()>;

    // Starts fetching from watermark ab, or after the pages at hand, which
    // must form the chain from ab on; restZeilen is how many rows to fetch
    // at most (those at hand included).
    TSyncSeitenAbholer(THoleSeite hole, TBeendet beendet, qint64 ab, int restZeilen, size_t vorausSeiten,
                       std::deque<TSyncSeite> vorhanden = {});
    ~TSyncSeitenAbholer();
    TSyncSeitenAbholer(const TSyncSeitenAbholer &) = delete;
    TSyncSeitenAbholer &operator=(const TSyncSeitenAbholer &) = delete;

    // The page from watermark ab: the fetched one when it is that, else the
    // fetcher starts anew from ab (a run that goes on after its hand-over
    // report, or a pass that starts over). Pages are only ever fetched on
    // the helper thread; while the caller waits, waehrendWarten is called
    // every few milliseconds on its thread. An empty page once stopped.
    TSyncSeite Nimm(qint64 ab, const std::function<void()> &waehrendWarten = {});

    // Stops fetching and hands out the fetched pages that form the chain from
    // watermark ab on (a page still in flight is given up).
    std::deque<TSyncSeite> Uebrige(qint64 ab);

private:
    void Abholen(qint64 ab);
    void Starten(qint64 ab);
    bool WarteAufPlatz();
    void Beenden();
    void Anhalten();

    THoleSeite FHole;
    TBeendet FBeendet;
    size_t FVorausSeiten;
    int FRestZeilen; // rows still to fetch, written by the helper thread
    std::mutex FMutex;
    std::condition_variable FCond;
    std::deque<TSyncSeite> FFertig;
    std::exception_ptr FFehler;
    bool FEnde = false;
    bool FAufhoeren = false;
    std::thread FThread;
};
