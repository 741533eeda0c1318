/*
 * Keeps one global counter and, for each (company, list) pair, the counter's value at that pair's
 * latest reported change. Both functions lock the same mutex.
 */
#include "store/DatenStand.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Counts {
    QMutex mutex;
    quint64 counter = 0;
    QHash<QPair<int, int>, quint64> perList; // (company, list) -> count at its last change; (m, 0), (0, 0) too
};

Counts &counts()
{
    static Counts s;
    return s;
}

} // namespace

void DatenStand::Geaendert(int mandant, int pld)
{
    Counts &s = counts();
    const QMutexLocker lock(&s.mutex);
    // Company 0 forces list 0. Starting from a fresh counter, Geaendert(5, 3) followed by
    // Geaendert(5, 0) makes Stand(5, 3) equal max(1, 2, 0) = 2.
    s.perList.insert(qMakePair(mandant == 0 ? 0 : mandant, mandant == 0 ? 0 : pld), ++s.counter);
}

quint64 DatenStand::Stand(int mandant, int pld)
{
    Counts &s = counts();
    const QMutexLocker lock(&s.mutex);
    return qMax(s.perList.value(qMakePair(mandant, pld)),
                qMax(s.perList.value(qMakePair(mandant, 0)), s.perList.value(qMakePair(0, 0))));
}
