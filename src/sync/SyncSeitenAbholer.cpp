#include "sync/SyncSeitenAbholer.h"

#include "sync/SyncSeitenQuelle.h"

#include <chrono>
#include <future>

namespace {
// How often a caller waiting for a page gets its own turn.
constexpr auto kWarteSchritt = std::chrono::milliseconds(2);
} // namespace

TSyncSeitenAbholer::TSyncSeitenAbholer(std::shared_ptr<TSyncSeitenQuelle> quelle, qint64 ab, size_t vorausSeiten)
    : FQuelle(std::move(quelle)), FVorausSeiten(vorausSeiten)
{
    Starten(ab);
}

TSyncSeitenAbholer::~TSyncSeitenAbholer()
{
    FQuelle->Beenden();
    Anhalten();
}

void TSyncSeitenAbholer::Starten(qint64 ab)
{
    FAb = ab;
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

// A page is unscrambled beside the request for the next one: the chain of
// requests, each from the last row of the page before, is what the download
// waits for. Pages are handed out in their order, and none after one whose
// conversion failed.
void TSyncSeitenAbholer::Abholen(qint64 ab)
{
    std::future<void> vorige;
    while (WarteAufPlatz() && !FQuelle->Beendet()) {
        TSyncSeite s;
        try {
            s = FQuelle->Abfragen(ab);
        } catch (...) {
            if (vorige.valid())
                vorige.get();
            std::lock_guard g(FMutex);
            if (!FFehler)
                FFehler = std::current_exception();
            break;
        }
        // A page that came back empty because the fetcher was stopped
        // meanwhile is no end of the chain.
        if (!s.zeilen && FQuelle->Beendet())
            break;
        const bool zeilen = s.zeilen;
        ab = zeilen ? s.muts.back() : ab;
        auto seite = std::make_shared<TSyncSeite>(std::move(s));
        vorige = std::async(std::launch::async, [this, seite, davor = std::move(vorige)]() mutable {
            if (davor.valid())
                davor.get();
            std::exception_ptr fehler;
            try {
                FQuelle->Wandeln(*seite);
            } catch (...) {
                fehler = std::current_exception();
            }
            {
                std::lock_guard g(FMutex);
                if (FFehler)
                    return;
                if (fehler)
                    FFehler = fehler;
                else
                    FFertig.push_back(std::move(*seite));
            }
            FCond.notify_all();
        });
        {
            std::lock_guard g(FMutex);
            if (FFehler)
                break;
        }
        if (!zeilen)
            break;
    }
    if (vorige.valid())
        vorige.get();
    Beenden();
}

qint64 TSyncSeitenAbholer::NaechsteAb() const
{
    std::lock_guard g(FMutex);
    return FFertig.empty() ? FAb : FFertig.front().ab;
}

TSyncSeite TSyncSeitenAbholer::Nimm(qint64 ab, const std::function<bool()> &waehrendWarten)
{
    const auto leer = [ab] {
        TSyncSeite s;
        s.ab = ab;
        return s;
    };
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
            if (!waehrendWarten())
                return leer();
            lock.lock();
        }
        if (!FFertig.empty()) {
            TSyncSeite s = std::move(FFertig.front());
            FFertig.pop_front();
            if (!FFertig.empty())
                FAb = FFertig.front().ab;
            else if (s.zeilen)
                FAb = s.muts.back();
            lock.unlock();
            FCond.notify_all();
            if (s.ab == ab)
                return s;
        } else if (FFehler) {
            std::rethrow_exception(FFehler);
        }
        lock.unlock();
        if (FQuelle->Beendet())
            return leer();
        // What was fetched belongs to another chain (or the fetcher reached
        // the end): start over from ab.
        Anhalten();
        {
            std::lock_guard g(FMutex);
            FFertig.clear();
            FEnde = false;
            FAufhoeren = false;
        }
        Starten(ab);
    }
}
