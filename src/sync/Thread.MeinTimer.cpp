/*
 * A worker thread that sleeps for a period and then queues its callback onto the context object's
 * thread. It does this once, or repeatedly while bEndlos holds. CreateTimer sets it up, start()
 * runs run(), and Terminate() ends the loop at its next check.
 */
#include "sync/Thread.MeinTimer.h"

#include "platform/tsan.h"
#include "sync/SyncPauses.h"

#include <QCoreApplication>

#include <algorithm>

TMeinTimer *TMeinTimer::CreateTimer(int DauerMilliseconds, bool Endlos, std::function<void()> ACallBack,
                                    QObject *context)
{
    auto *t = new TMeinTimer();
    t->SetlDauerMsec(DauerMilliseconds);
    t->SetbEndlos(Endlos);
    t->SetACallBack(std::move(ACallBack));
    // Without a context, the callback goes to the application object's thread. With no
    // application, FContext stays null and SendCallback drops every callback.
    t->FContext = context ? context : QCoreApplication::instance();
    return t;
}

TMeinTimer::~TMeinTimer()
{
    TSAN_ACQUIRE(this); // freed after its run() ended: all that run() did
}

void TMeinTimer::schlafe(int ms)
{
    // A zero or negative period skips the sleep, so a timer with period 0 fires without waiting.
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void TMeinTimer::run()
{
    setObjectName(QStringLiteral("TMeinTimer"));
    do {
        int t = lDauerMsec();
        // Long periods are sliced. For example, 2500 ms with a 1000 ms slice sleeps 1000, then
        // 1000, then the remaining 500.
        if (t >= 1000) {
            // Slept in slices, so that a termination is seen within one.
            const int scheibe = std::max(1, syncPauses().timerSliceMs.load());
            while (t >= scheibe && !Terminated()) {
                schlafe(scheibe);
                t -= scheibe;
            }
            if (t > 0 && !Terminated())
                schlafe(t);
            if (!Terminated()) {
                SendCallback();
                schlafe(2);
            }
        } else {
            if (!Terminated())
                schlafe(t);
            if (!Terminated())
                SendCallback();
        }
    } while (bEndlos() && !Terminated());
    TSAN_RELEASE(this); // for whoever frees the thread after its end
}

void TMeinTimer::SendCallback()
{
    if (!FACallBack || !FContext)
        return;
    QMetaObject::invokeMethod(FContext.data(), TSAN_HANDOFF(FACallBack), Qt::QueuedConnection);
}
