#pragma once

#include "platform/remotedb.h"

class TDatenAusCloudThread;

// A dataset on the run's remote-database client.
class SyncRunDataset : public platform::remotedb::Query {
public:
    explicit SyncRunDataset(TDatenAusCloudThread *run);
    // Hide the base operations so that the run's statement hook sees them.
    void open();
    void execSql();

private:
    TDatenAusCloudThread *FRun;
};
