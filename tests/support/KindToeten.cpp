/*
 * Watches a child's output and kills it with SIGKILL at the first line a predicate accepts,
 * polling in 200 ms reads for up to a minute.
 */
#include "support/KindToeten.h"

#include <QElapsedTimer>

bool toeteBeiZeile(QProcess &kind, const std::function<bool(const QByteArray &)> &hier)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000 && kind.state() == QProcess::Running) {
        kind.waitForReadyRead(200);
        while (kind.canReadLine()) {
            if (hier(kind.readLine().trimmed())) {
                kind.kill();
                return true;
            }
        }
    }
    return false;
}
