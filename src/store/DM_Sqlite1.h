#pragma once
// The shared SQLite connection of the main thread and its query class. The
// connection counts the live main-thread queries and closes the file 100 ms
// after the last one is gone, so that a sync run (working on a clone in
// exclusive locking mode) gets its turn on the file.

#include "platform/sql.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class TMeineFDConnection : public platform::sql::Connection {
public:
    explicit TMeineFDConnection(const QString &database = {});
    ~TMeineFDConnection() override;

    // The singleton; nullptr before TDM_Sqlite exists and after it is gone.
    static TMeineFDConnection *getInstance();

    int CountConnections() const { return FCountConnections; }
    void SetCountConnections(int value);

    // Lifts the sync run's lock-out mark, then closes the file.
    void close() override;

private:
    int FCountConnections = 0;
};

class TMeineFDQuery : public platform::sql::Query {
public:
    // A new, empty query on the singleton. The caller owns it; freeing it is
    // what lets the connection close.
    static std::unique_ptr<TMeineFDQuery> getInstance();

    TMeineFDQuery();
    ~TMeineFDQuery() override;

protected:
    void beforeOpen() override { WarteBisSQLiteFrei(); }
    void beforeExecute() override { WarteBisSQLiteFrei(); }
    // A busy answer that SQLite gives at once (this connection keeps its
    // read lock while a sync run holds the write lock: waiting would never
    // end) or after the busy timeout: the file is let go, the run is marked
    // again, and the statement runs again until the busy timeout has passed.
    bool retryAfterBusy(int attempt) override;
    int busyAttemptMs() const override { return kBusyVersuchMs; }
    // A COMMIT waits for a run that still holds its read lock: the run lets
    // go when it sees the mark (at the end of its turn, or at once when it
    // is about to begin a transaction of its own), so the COMMIT is run
    // again, with the connection and its transaction kept, until the busy
    // timeout has passed.
    bool retryCommitAfterBusy(int attempt) override;
    static constexpr int kBusyVersuchMs = 20;

private:
    static bool WarteBisSQLiteFrei();
    // Starts the clock at a statement's first busy answer; true once the
    // connection's busy timeout has passed since (logged with `what`).
    bool busyTimeUsedUp(int attempt, const char *what);
    QElapsedTimer m_busySeit;
};

// The SQLite module: creates the connection singleton, then creates or
// upgrades the schema. Created after the data module, before the main window.
class TDM_Sqlite : public QObject {
    Q_OBJECT
public:
    explicit TDM_Sqlite(QObject *parent = nullptr);
    ~TDM_Sqlite() override;

    void DataModuleCreate();
    void DataModuleDestroy();

    // Delay between the last query being freed and the connection closing.
    static constexpr int kCloseDelayMs = 100;
    void scheduleDelayedClose();
};

extern TDM_Sqlite *DM_Sqlite;
