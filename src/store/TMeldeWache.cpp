#include "store/TMeldeWache.h"

#include "platform/tsan.h"

bool TMeldeWache::Senden(std::function<void()> Aufruf)
{
    std::lock_guard lock(FMutex);
    if (!FEmpfaenger)
        return false;
    // Posted under the lock: the receiver cannot be destroyed between the
    // check and the post, and a posted call dies with its receiver.
    QMetaObject::invokeMethod(FEmpfaenger, TSAN_HANDOFF(std::move(Aufruf)), Qt::QueuedConnection);
    return true;
}

void TMeldeWache::Abmelden()
{
    FAbgemeldet.store(true);
    std::lock_guard lock(FMutex);
    FEmpfaenger = nullptr;
}
