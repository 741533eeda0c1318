/*
 * Keeps at most one fetcher in a process-wide, mutex-guarded slot, timed from when it was put in.
 * Ablegen swaps one in, and Nehmen and Verwerfen empty the slot through takeKeptFetcher, so a kept
 * fetcher is handed out at most once.
 */
#include "sync/SyncSeitenVorrat.h"

#include "platform/logging.h"
#include "sync/SyncSeitenAbholer.h"
#include "sync/SyncSeitenQuelle.h"

#include <QElapsedTimer>

#include <mutex>
#include <utility>

namespace {

struct KeptFetcher {
    std::mutex mutex;
    std::shared_ptr<TSyncSeitenAbholer> fetcher;
    QElapsedTimer since;
};

KeptFetcher &keptFetcher()
{
    static KeptFetcher a;
    return a;
}

// The kept fetcher, taken out, and how long it was kept.
std::pair<std::shared_ptr<TSyncSeitenAbholer>, qint64> takeKeptFetcher()
{
    KeptFetcher &a = keptFetcher();
    std::lock_guard g(a.mutex);
    // Before the first Ablegen the timer is invalid, so the age counts as 0.
    const qint64 alter = a.since.isValid() ? a.since.elapsed() : 0;
    return {std::move(a.fetcher), alter};
}

} // namespace

void TSeitenVorrat::Ablegen(std::shared_ptr<TSyncSeitenAbholer> abholer)
{
    std::shared_ptr<TSyncSeitenAbholer> alt;
    {
        KeptFetcher &a = keptFetcher();
        std::lock_guard g(a.mutex);
        alt = std::exchange(a.fetcher, std::move(abholer));
        a.since.start();
    }
    // stopped outside the lock: it waits for the fetcher's thread
    alt.reset();
}

std::shared_ptr<TSyncSeitenAbholer> TSeitenVorrat::Nehmen(const TSeitenVorratSchluessel &schluessel, qint64 ab)
{
    auto [abholer, alter] = takeKeptFetcher();
    if (!abholer)
        return {};
    // A fetcher kept 31000 ms is above kMaxAlterMs (30000) and is dropped; the pointer taken here
    // goes out of scope with the return.
    if (!(abholer->Quelle().Schluessel() == schluessel) || alter > kMaxAlterMs) {
        qCInfo(lcSync) << "prefetched pages dropped: another sync or too old";
        return {};
    }
    if (const qint64 naechste = abholer->NaechsteAb(); naechste != ab) {
        qCInfo(lcSync) << "prefetched pages dropped: they start at" << naechste << "instead of" << ab;
        return {};
    }
    return abholer;
}

void TSeitenVorrat::Verwerfen()
{
    // Taking it out is enough: the returned pointer is released at the end of this statement.
    takeKeptFetcher().first.reset();
}
