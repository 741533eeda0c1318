#include "sync/SyncSeitenVorrat.h"

#include "platform/logging.h"
#include "sync/SyncSeitenAbholer.h"
#include "sync/SyncSeitenQuelle.h"

#include <QElapsedTimer>

#include <mutex>
#include <utility>

namespace {

struct TAbgelegt {
    std::mutex sperre;
    std::shared_ptr<TSyncSeitenAbholer> abholer;
    QElapsedTimer seit;
};

TAbgelegt &abgelegt()
{
    static TAbgelegt a;
    return a;
}

// The kept fetcher, taken out, and how long it was kept.
std::pair<std::shared_ptr<TSyncSeitenAbholer>, qint64> herausnehmen()
{
    TAbgelegt &a = abgelegt();
    std::lock_guard g(a.sperre);
    const qint64 alter = a.seit.isValid() ? a.seit.elapsed() : 0;
    return {std::move(a.abholer), alter};
}

} // namespace

void TSeitenVorrat::Ablegen(std::shared_ptr<TSyncSeitenAbholer> abholer)
{
    std::shared_ptr<TSyncSeitenAbholer> alt;
    {
        TAbgelegt &a = abgelegt();
        std::lock_guard g(a.sperre);
        alt = std::exchange(a.abholer, std::move(abholer));
        a.seit.start();
    }
    // stopped outside the lock: it waits for the fetcher's thread
    alt.reset();
}

std::shared_ptr<TSyncSeitenAbholer> TSeitenVorrat::Nehmen(const TSeitenVorratSchluessel &schluessel, qint64 ab)
{
    auto [abholer, alter] = herausnehmen();
    if (!abholer)
        return {};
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
    herausnehmen().first.reset();
}
