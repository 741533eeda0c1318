/*
 * Routes the remote dataset's open and execute through the run's statement hook, flagged as
 * remote, before the base class runs them.
 */
#include "sync/SyncRunDataset.h"

#include "sync/Thread.DatenAusCloud.h"

SyncRunDataset::SyncRunDataset(TDatenAusCloudThread *run)
    : platform::remotedb::Query(&run->FRemoteDBDatabase1), FRun(run)
{}

void SyncRunDataset::open()
{
    FRun->RufeStatementHook(sql(), true);
    platform::remotedb::Query::open();
}

void SyncRunDataset::execSql()
{
    FRun->RufeStatementHook(sql(), true);
    platform::remotedb::Query::execSql();
}
