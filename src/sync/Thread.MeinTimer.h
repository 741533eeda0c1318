#pragma once
// A small periodic trigger: sleeps for a period, then has a callback run on
// the main thread (queued, the timer goes on at once), once or until it is
// terminated. Termination is seen within one sleep slice (syncPauses(), 1 s).

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>

class TMeinTimer : public QThread {
    Q_OBJECT
public:
    // Created stopped; the caller calls start() and stops it with Terminate().
    // The callback runs in the thread of `context` (the main window); a
    // callback queued for a context that is gone is dropped.
    static TMeinTimer *CreateTimer(int DauerMilliseconds, bool Endlos, std::function<void()> ACallBack,
                                   QObject *context = nullptr);
    ~TMeinTimer() override;

    bool bEndlos() const { return FbEndlos.load(); }
    void SetbEndlos(bool v) { FbEndlos.store(v); }
    int lDauerMsec() const { return FlDauerMsec.load(); }
    void SetlDauerMsec(int v) { FlDauerMsec.store(v); }
    void SetACallBack(std::function<void()> cb) { FACallBack = std::move(cb); }

    void Terminate() { requestInterruption(); }
    bool Terminated() const { return isInterruptionRequested(); }

protected:
    void run() override;

private:
    TMeinTimer() = default;
    void SendCallback();
    void schlafe(int ms);

    std::atomic<bool> FbEndlos{false};
    std::function<void()> FACallBack;
    std::atomic<int> FlDauerMsec{0};
    QPointer<QObject> FContext;
};
