#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>

// The receiving end of a background job's reports. The receiver creates one,
// hands a shared pointer to its jobs and calls Abmelden() in its destructor.
// Reports travel by value and run on the receiver's thread; nothing is
// posted to a receiver that has gone.
class TMeldeWache {
public:
    explicit TMeldeWache(QObject *Empfaenger) : FEmpfaenger(Empfaenger) {}
    // Queues Aufruf to the receiver's thread with the receiver as context;
    // false (and nothing queued) once the receiver has gone.
    bool Senden(std::function<void()> Aufruf);
    // From the receiver's destructor: no report is posted any more and every
    // job that holds this guard is asked to stop.
    void Abmelden();
    bool Abgemeldet() const { return FAbgemeldet.load(); }
    // Set once the receiver has gone: the cancel flag of its jobs.
    const std::atomic<bool> &AbbruchFlag() const { return FAbgemeldet; }

private:
    std::mutex FMutex;
    QObject *FEmpfaenger = nullptr;
    std::atomic<bool> FAbgemeldet{false};
};
