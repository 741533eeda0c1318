/*
 * Ties each local query to its run. A count of live instances decides when the run lets go of the
 * file. A statement that takes the file clears FDateiLos and reports to the hook as local. A busy
 * file is retried by handing it briefly to the main thread until the connection's busy timeout has
 * passed.
 */
#include "sync/SyncRunQuery.h"

#include "sync/SyncFehler.h"
#include "sync/Thread.DatenAusCloud.h"

#include "platform/logging.h"

#include <chrono>
#include <thread>

SyncRunQuery::SyncRunQuery(TDatenAusCloudThread *run) : platform::sql::Query(run->Fcon_sqlite.get()), FRun(run)
{
    ++FRun->FAnzahlQueries;
}

SyncRunQuery::~SyncRunQuery()
{
    close();
    // The count is clamped at zero; only the query that brings it there releases the file and
    // withdraws the request to the main thread.
    if (--FRun->FAnzahlQueries <= 0) {
        FRun->FAnzahlQueries = 0;
        // The failure is only logged, since an exception leaving a destructor would end the
        // process.
        try {
            FRun->DateiLoslassen();
        } catch (...) {
            qCWarning(lcSync) << "the run cannot release the file:" << AktuellerFehler();
        }
        FRun->setbSQLiteAngefordert(false);
    }
}

bool SyncRunQuery::retryAfterBusy(int attempt)
{
    auto *c = FRun->Fcon_sqlite.get();
    if (!c || FRun->Terminated())
        return false;
    // The timer starts with the first attempt, so the whole series is bounded by the busy timeout:
    // with 5000 ms it gives up once 5000 ms have passed since attempt 1.
    if (attempt == 1)
        FBusySeit.start();
    if (FBusySeit.elapsed() >= c->busyTimeoutMs())
        return false;
    FRun->DateiLoslassen();
    FRun->setbSQLiteAngefordert(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    FRun->WarteAufHauptthread();
    FRun->FDateiLos = false; // the statement is tried again: it takes the file
    return true;
}

// A statement takes the file: the run holds a lock from here on.
void SyncRunQuery::beforeOpen()
{
    FRun->FDateiLos = false;
    FRun->RufeStatementHook(sql(), false);
}

void SyncRunQuery::beforeExecute()
{
    FRun->FDateiLos = false;
    FRun->RufeStatementHook(sql(), false);
}
