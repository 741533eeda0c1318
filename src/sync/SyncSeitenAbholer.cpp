#include "sync/SyncSeitenAbholer.h"

#include <chrono>

namespace {
// How often a caller waiting for a page gets its own turn.
constexpr auto kWarteSchritt = std::chrono::milliseconds(2);
} // namespace

TSyncSeitenAbholer::TSyncSeitenAbholer(THoleSeite hole, TBeendet beendet, qint64 ab, int restZeilen,
                                       size_t vorausSeiten, std::deque<TSyncSeite> vorhanden)
    : FHole(std::move(hole)), FBeendet(std::move(beendet)), FVorausSeiten(vorausSeiten), FRestZeilen(restZeilen),
      FFertig(std::move(vorhanden))
{
    bool weiter = true;
    for (const TSyncSeite &s : FFertig) {
        FRestZeilen -= static_cast<int>(s.werte.size());
        weiter = s.zeilen;
        if (s.zeilen)
            ab = s.muts.back();
    }
    if (!weiter || FRestZeilen <= 0) {
        FEnde = true;
        return;
    }
    Starten(ab);
}

TSyncSeitenAbholer::~TSyncSeitenAbholer()
{
    Anhalten();
}

void TSyncSeitenAbholer::Starten(qint64 ab)
{
    FThread = std::thread([this, ab] { Abholen(ab); });
}

void TSyncSeitenAbholer::Anhalten()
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

void TSyncSeitenAbholer::Abholen(qint64 ab)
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
        const bool zeilen = s.zeilen;
        ab = zeilen ? s.muts.back() : ab;
        bool weiter;
        {
            std::lock_guard g(FMutex);
            FRestZeilen -= static_cast<int>(s.werte.size());
            weiter = zeilen && FRestZeilen > 0;
            FFertig.push_back(std::move(s));
        }
        FCond.notify_all();
        if (!weiter)
            break;
    }
    Beenden();
}

TSyncSeite TSyncSeitenAbholer::Nimm(qint64 ab, const std::function<void()> &waehrendWarten)
{
    for (;;) {
        std::unique_lock lock(FMutex);
        const auto bereit = [&] { return FEnde || !FFertig.empty(); };
        while (!bereit()) {
            if (!waehrendWarten) {
                FCond.wait(lock, bereit);
                break;
            }
            if (FCond.wait_for(lock, kWarteSchritt, bereit))
                break;
            lock.unlock();
            waehrendWarten();
            lock.lock();
        }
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
        if (FBeendet()) {
            TSyncSeite leer;
            leer.ab = ab;
            return leer;
        }
        // What was fetched belongs to another chain (or nothing is left to
        // fetch): start over from ab, at least one page.
        Anhalten();
        {
            std::lock_guard g(FMutex);
            FFertig.clear();
            FEnde = false;
            FAufhoeren = false;
            FRestZeilen = std::max(FRestZeilen, 1);
        }
        Starten(ab);
    }
}

std::deque<TSyncSeite> TSyncSeitenAbholer::Uebrige(qint64 ab)
{
    Anhalten();
    std::lock_guard g(FMutex);
    std::deque<TSyncSeite> kette;
    while (!FFertig.empty() && FFertig.front().ab == ab) {
        kette.push_back(std::move(FFertig.front()));
        FFertig.pop_front();
        if (!kette.back().zeilen)
            break;
        ab = kette.back().muts.back();
    }
    FFertig.clear();
    return kette;
}
