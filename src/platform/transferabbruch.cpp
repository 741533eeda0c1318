/*
 * Decides whether a transfer should stop. The caller's check and the thread's interruption request
 * count only while no UnterbrechungAufgeschoben lives on the thread, while a quitting program
 * always counts. A flag set from aboutToQuit backs up QCoreApplication::closingDown, and it is
 * wired once per application object, the first time programEndet runs while one exists.
 */
#include "platform/transferabbruch.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <mutex>

namespace platform {

namespace {

std::atomic<bool> gQuitGemeldet{false};
// Per-thread count of live UnterbrechungAufgeschoben objects; any value above zero defers every
// cut except the program's end.
thread_local int tAufgeschoben = 0;

void watchForQuit()
{
    // Once per application object; a thread that asks before the object
    // exists asks again later.
    static std::mutex m;
    static std::atomic<QCoreApplication *> beobachtet{nullptr};
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || beobachtet.load() == app)
        return;
    std::lock_guard lock(m);
    if (beobachtet.load() == app)
        return;
    beobachtet.store(app);
    gQuitGemeldet.store(false);
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { gQuitGemeldet.store(true); });
}

} // namespace

bool programEndet()
{
    watchForQuit();
    return gQuitGemeldet.load() || QCoreApplication::closingDown();
}

bool transferSollEnden(const AbortCheck &eigene)
{
    if (tAufgeschoben == 0) {
        if (eigene && eigene())
            return true;
        if (QThread *t = QThread::currentThread(); t && t->isInterruptionRequested())
            return true;
    }
    return programEndet();
}

UnterbrechungAufgeschoben::UnterbrechungAufgeschoben()
{
    ++tAufgeschoben;
}

UnterbrechungAufgeschoben::~UnterbrechungAufgeschoben()
{
    --tAufgeschoben;
}

} // namespace platform
