#pragma once

#include "platform/sql.h"
#include "sync/Thread.DatenAusCloud.h"

#include <memory>
#include <optional>

// A transaction on the run's connection. It holds a query of the run for its
// lifetime so that the run cannot let go of the file under it; a transaction
// that is not committed is rolled back when it goes out of scope. The
// statement hook sees BEGIN and COMMIT, so fault tests can fail either.
//
// BEGIN never waits while the run keeps its lock on the file: in exclusive
// locking mode the run still holds the read lock of its last statement, and
// a main thread inside its own write transaction cannot commit before that
// lock is gone. So a BEGIN that finds the file taken gives up at once, the
// run lets go of the file and leaves it to the main thread, and BEGIN is
// tried again (until the busy timeout has passed).
class TTransaktion {
public:
    // exklusiv takes the write lock at the start: a reader that came in
    // between would otherwise hold up the commit until its connection closes.
    explicit TTransaktion(TDatenAusCloudThread *run, bool exklusiv = false);
    TTransaktion(const TTransaktion &) = delete;
    TTransaktion &operator=(const TTransaktion &) = delete;
    void Commit() { FGuard->commit(); }

private:
    std::unique_ptr<TDatenAusCloudThread::TMeineFDQuery> FHalter; // before FGuard: outlives it
    std::optional<platform::sql::Transaction> FGuard;
};
