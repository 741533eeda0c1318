#pragma once

// Fetches the pages of the data table on a helper thread, each from the last
// change counter of the page before, while a run writes the earlier ones. It
// fetches at most a few pages ahead; an error of a page query reaches the run
// when it takes that page. It lives on from one run of a restart chain to the
// next (see TSeitenVorrat), so it needs nothing of the run but its source.

#include "sync/SyncSeite.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TSyncSeitenQuelle;

class TSyncSeitenAbholer {
public:
    // Starts fetching from watermark ab.
    TSyncSeitenAbholer(std::shared_ptr<TSyncSeitenQuelle> quelle, qint64 ab, size_t vorausSeiten);
    // Stops: a request in flight is ended at once.
    ~TSyncSeitenAbholer();
    TSyncSeitenAbholer(const TSyncSeitenAbholer &) = delete;
    TSyncSeitenAbholer &operator=(const TSyncSeitenAbholer &) = delete;

    // The page from watermark ab: the fetched one when it is that, else the
    // fetcher starts anew from ab (a run that goes on after its hand-over
    // report, or a pass that starts over). Pages are only ever fetched on
    // the helper thread; while the caller waits, waehrendWarten is called
    // every few milliseconds on its thread, and answering false gives up the
    // wait. An empty page once stopped or given up.
    TSyncSeite Nimm(qint64 ab, const std::function<bool()> &waehrendWarten = {});

    // The watermark the next page it hands out starts from.
    qint64 NaechsteAb() const;
    TSyncSeitenQuelle &Quelle() const { return *FQuelle; }

private:
    void Abholen(qint64 ab);
    void Starten(qint64 ab);
    bool WarteAufPlatz();
    void Beenden();
    void Anhalten();

    std::shared_ptr<TSyncSeitenQuelle> FQuelle;
    size_t FVorausSeiten;
    mutable std::mutex FMutex;
    std::condition_variable FCond;
    std::deque<TSyncSeite> FFertig;
    qint64 FAb = 0; // where the fetcher started (the next page when none is fetched)
    std::exception_ptr FFehler;
    bool FEnde = false;
    bool FAufhoeren = false;
    std::thread FThread;
};
