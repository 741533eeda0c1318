#include "sync/SyncSeitenVorrat.h"

#include "platform/logging.h"

#include <QElapsedTimer>

#include <mutex>

namespace {

struct TAbgelegt {
    TSeitenVorratSchluessel schluessel;
    std::deque<TSyncSeite> seiten;
    QElapsedTimer seit;
};

std::mutex &sperre()
{
    static std::mutex m;
    return m;
}

TAbgelegt &abgelegt()
{
    static TAbgelegt a;
    return a;
}

} // namespace

void TSeitenVorrat::Ablegen(const TSeitenVorratSchluessel &schluessel, std::deque<TSyncSeite> seiten)
{
    std::lock_guard g(sperre());
    TAbgelegt &a = abgelegt();
    a.schluessel = schluessel;
    a.seiten = std::move(seiten);
    a.seit.start();
}

std::deque<TSyncSeite> TSeitenVorrat::Nehmen(const TSeitenVorratSchluessel &schluessel, qint64 ab)
{
    std::deque<TSyncSeite> seiten;
    {
        std::lock_guard g(sperre());
        TAbgelegt &a = abgelegt();
        seiten.swap(a.seiten);
        if (seiten.empty())
            return {};
        const bool passt = a.schluessel == schluessel && a.seit.isValid() && a.seit.elapsed() <= kMaxAlterMs;
        if (!passt) {
            qCInfo(lcSync) << "Vorab geholte Seiten verworfen: anderer Abgleich oder zu alt";
            return {};
        }
    }
    if (seiten.front().ab != ab) {
        qCInfo(lcSync) << "Vorab geholte Seiten verworfen: sie beginnen bei" << seiten.front().ab << "statt bei" << ab;
        return {};
    }
    return seiten;
}
