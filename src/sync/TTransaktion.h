#pragma once

#include "platform/sql.h"
#include "sync/Thread.DatenAusCloud.h"

#include <memory>

// A transaction on the run's connection. It holds a query of the run for its
// lifetime so that the run cannot let go of the file under it; a transaction
// that is not committed is rolled back when it goes out of scope. The
// statement hook sees BEGIN and COMMIT, so fault tests can fail either.
class TTransaktion {
public:
    // exklusiv takes the write lock at the start: a reader that came in
    // between would otherwise hold up the commit until its connection closes.
    explicit TTransaktion(TDatenAusCloudThread *run, bool exklusiv = false);
    TTransaktion(const TTransaktion &) = delete;
    TTransaktion &operator=(const TTransaktion &) = delete;
    void Commit() { FGuard.commit(); }

private:
    std::unique_ptr<TDatenAusCloudThread::TMeineFDQuery> FHalter; // before FGuard: outlives it
    platform::sql::Transaction FGuard;
};
