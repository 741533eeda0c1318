#include "sync/SyncSeitenAbholer.h"

TSyncSeitenAbholer::TSyncSeitenAbholer(THoleSeite hole, TBeendet beendet, qint64 ab, int restZeilen,
                                       size_t vorausSeiten)
    : FHole(std::move(hole)), FBeendet(std::move(beendet)), FVorausSeiten(vorausSeiten)
{
    FThread = std::thread([this, ab, restZeilen] { Abholen(ab, restZeilen); });
}

TSyncSeitenAbholer::~TSyncSeitenAbholer()
{
    {
        std::lock_guard g(FMutex);
        FAufhoeren = true;
    }
    FCond.notify_all();
    if (FThread.joinable())
        FThread.join();
}

// False when the fetcher is to stop.
bool TSyncSeitenAbholer::WarteAufPlatz()
{
    std::unique_lock lock(FMutex);
    FCond.wait(lock, [&] { return FAufhoeren || FFertig.size() < FVorausSeiten; });
    return !FAufhoeren;
}

void TSyncSeitenAbholer::Beenden()
{
    {
        std::lock_guard g(FMutex);
        FEnde = true;
    }
    FCond.notify_all();
}

void TSyncSeitenAbholer::Abholen(qint64 ab, int rest)
{
    while (WarteAufPlatz() && !FBeendet()) {
        TSyncSeite s;
        try {
            s = FHole(ab);
        } catch (...) {
            std::lock_guard g(FMutex);
            FFehler = std::current_exception();
            break;
        }
        rest -= static_cast<int>(s.werte.size());
        const bool weiter = s.zeilen && rest > 0;
        ab = s.zeilen ? s.muts.back() : ab;
        {
            std::lock_guard g(FMutex);
            FFertig.push_back(std::move(s));
        }
        FCond.notify_all();
        if (!weiter)
            break;
    }
    Beenden();
}

TSyncSeite TSyncSeitenAbholer::Nimm(qint64 ab)
{
    std::unique_lock lock(FMutex);
    FCond.wait(lock, [&] { return FEnde || !FFertig.empty(); });
    if (!FFertig.empty()) {
        TSyncSeite s = std::move(FFertig.front());
        FFertig.pop_front();
        lock.unlock();
        FCond.notify_all();
        if (s.ab == ab)
            return s;
    } else if (FFehler) {
        std::rethrow_exception(FFehler);
    }
    lock.unlock();
    return FHole(ab);
}
