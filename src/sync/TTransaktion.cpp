/*
 * Begins a transaction in a loop where each BEGIN may wait only one busy step. A busy file makes
 * the run let go of the file and wait for the main thread before the next try. A busy error is
 * rethrown once the run is terminated or the busy timeout has passed since the first try; any
 * other error is rethrown at once.
 */
#include "sync/TTransaktion.h"

#include <QElapsedTimer>

namespace {
// How long one BEGIN waits for a busy file: about one busy-handler step.
constexpr int kBeginVersuchMs = 1;
}

TTransaktion::TTransaktion(TDatenAusCloudThread *run, bool exklusiv) : FHalter(run->GibQuery())
{
    platform::sql::Connection &con = *run->Fcon_sqlite;
    const auto sperre =
        exklusiv ? platform::sql::Transaction::Lock::Exclusive : platform::sql::Transaction::Lock::Immediate;
    QElapsedTimer seit;
    seit.start();
    for (;;) {
        con.setBusyAttemptMs(kBeginVersuchMs);
        try {
            FGuard.emplace(con, sperre, [run](const QString &sql) { run->RufeStatementHook(sql, false); });
            // The one-step limit is lifted on every way out of an attempt.
            con.setBusyAttemptMs(0);
            // A lock is held again, so the file no longer counts as let go.
            run->FDateiLos = false;
            return;
        } catch (const platform::sql::SqlError &e) {
            con.setBusyAttemptMs(0);
            if (!e.isBusy() || run->Terminated() || seit.elapsed() >= con.busyTimeoutMs())
                throw;
        } catch (...) {
            con.setBusyAttemptMs(0);
            throw;
        }
        run->DateiLoslassen();
        run->WarteAufHauptthread();
    }
}
