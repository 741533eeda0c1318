#pragma once

#include "sync/Thread.DatenAusCloud.h"

#include <memory>

// A transaction on the run's connection. It holds a query of the run for its
// lifetime so that the connection cannot close under it; a transaction that
// is not committed is rolled back when it goes out of scope.
class TTransaktion {
public:
    // exklusiv takes the write lock at the start: a reader that came in
    // between would otherwise hold up the commit until its connection closes.
    explicit TTransaktion(TDatenAusCloudThread *run, bool exklusiv = false);
    ~TTransaktion();
    TTransaktion(const TTransaktion &) = delete;
    TTransaktion &operator=(const TTransaktion &) = delete;
    void Commit();

private:
    TDatenAusCloudThread *FRun;
    std::unique_ptr<TDatenAusCloudThread::TMeineFDQuery> FHalter;
    bool FOffen = false;
};
