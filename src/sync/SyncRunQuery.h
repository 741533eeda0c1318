#pragma once

#include "platform/sql.h"

#include <QElapsedTimer>

class TDatenAusCloudThread;

// The run's own query class: every instance counts itself on the run;
// when the last one is freed the run lets go of the file at once (its
// connection stays open, with cache and parsed schema), so the main
// thread gets its turn on the exclusively locked file. While
// the run holds one (or waits to take the file back) it sets
// bSQLiteAngefordert, so the main-thread connection closes as soon as it
// is idle. It never waits on bSQLiteGesperrt.
class SyncRunQuery : public platform::sql::Query {
public:
    explicit SyncRunQuery(TDatenAusCloudThread *run);
    ~SyncRunQuery() override;

protected:
    void beforeOpen() override;
    void beforeExecute() override;
    // Outside a transaction a busy file is waited for in short attempts;
    // between them the run lets go of the file (a main thread inside its
    // own transaction may be waiting for this run's read lock) and leaves
    // it to the main thread for a moment.
    bool retryAfterBusy(int attempt) override;
    int busyAttemptMs() const override { return 200; }

private:
    TDatenAusCloudThread *FRun;
    QElapsedTimer FBusySeit;
};
