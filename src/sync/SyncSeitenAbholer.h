#pragma once

// Fetches the pages of the data table on a helper thread, each from the last
// change counter of the page before, while the run converts and writes the
// earlier ones. It fetches no more rows than the run writes before it hands
// over, and at most a few pages ahead; an error of a page query reaches the
// run when it takes that page.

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

    // Starts fetching from watermark ab; restZeilen is how many rows the run
    // writes before it hands over.
    TSyncSeitenAbholer(THoleSeite hole, TBeendet beendet, qint64 ab, int restZeilen, size_t vorausSeiten);
    ~TSyncSeitenAbholer();
    TSyncSeitenAbholer(const TSyncSeitenAbholer &) = delete;
    TSyncSeitenAbholer &operator=(const TSyncSeitenAbholer &) = delete;

    // The page from watermark ab: the fetched one when it is that, else
    // fetched here (a run that goes on after its hand-over report).
    TSyncSeite Nimm(qint64 ab);

private:
    void Abholen(qint64 ab, int rest);
    bool WarteAufPlatz();
    void Beenden();

    THoleSeite FHole;
    TBeendet FBeendet;
    size_t FVorausSeiten;
    std::mutex FMutex;
    std::condition_variable FCond;
    std::deque<TSyncSeite> FFertig;
    std::exception_ptr FFehler;
    bool FEnde = false;
    bool FAufhoeren = false;
    std::thread FThread;
};
