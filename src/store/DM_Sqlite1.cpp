#include "store/DM_Sqlite1.h"

#include "platform/logging.h"
#include "platform/privatefiles.h"
#include "store/SQLiteTurnMarks.h"
#include "store/dm1.h"

#include <QThread>
#include <QTimer>

TDM_Sqlite *DM_Sqlite = nullptr;

namespace {
TMeineFDConnection *g_connection = nullptr;

// The registered sync run asks for the file and the idle connection can go.
bool runIsWaiting(const TMeineFDConnection *c)
{
    return c && c->connected() && c->CountConnections() <= 0 && !c->inTransaction() && dm && dm->FThreadDatenAusCloud
           && dm->FThreadDatenAusCloud->bSQLiteAngefordert();
}

// While the connection is open and idle within its close delay, a run that
// starts asking for the file is looked for this often.
constexpr int kRunLookMs = 5;
} // namespace

// TMeineFDConnection

TMeineFDConnection::TMeineFDConnection(const QString &database) : Connection(database) {}

TMeineFDConnection::~TMeineFDConnection()
{
    if (g_connection == this)
        g_connection = nullptr;
}

TMeineFDConnection *TMeineFDConnection::getInstance()
{
    return g_connection;
}

void TMeineFDConnection::SetCountConnections(int value)
{
    FCountConnections = value;
    if (value < 1 && connected()) {
        // A run that waits for the file gets it at once; otherwise the file
        // stays open a little, so a burst of queries does not reopen it each time.
        if (runIsWaiting(this))
            close();
        else if (DM_Sqlite)
            DM_Sqlite->scheduleDelayedClose();
    }
    if (FCountConnections < 0)
        FCountConnections = 0;
    if (dm && dm->FThreadDatenAusCloud && FCountConnections > 0)
        dm->FThreadDatenAusCloud->setbSQLiteGesperrt(true);
}

void TMeineFDConnection::close()
{
    if (dm && dm->FThreadDatenAusCloud)
        dm->FThreadDatenAusCloud->setbSQLiteGesperrt(false);
    Connection::close();
}

// TMeineFDQuery

std::unique_ptr<TMeineFDQuery> TMeineFDQuery::getInstance()
{
    auto q = std::make_unique<TMeineFDQuery>();
    q->setConnection(TMeineFDConnection::getInstance());
    return q;
}

TMeineFDQuery::TMeineFDQuery()
{
    if (auto *c = TMeineFDConnection::getInstance())
        c->SetCountConnections(c->CountConnections() + 1);
}

TMeineFDQuery::~TMeineFDQuery()
{
    close();
    if (auto *c = TMeineFDConnection::getInstance())
        c->SetCountConnections(c->CountConnections() - 1);
}

bool TMeineFDQuery::busyTimeUsedUp(int attempt, const char *what)
{
    if (attempt == 1)
        m_busySeit.start();
    if (m_busySeit.elapsed() < connection()->busyTimeoutMs())
        return false;
    qCWarning(lcSql) << "the file stays busy:" << what << "given up after" << m_busySeit.elapsed() << "ms";
    return true;
}

bool TMeineFDQuery::retryAfterBusy(int attempt)
{
    auto *c = connection();
    if (!c || busyTimeUsedUp(attempt, "statement"))
        return false;
    // Closing lifts the run's mark (TMeineFDConnection::close); this thread
    // still wants the file, so the base close is used and the mark set anew.
    c->platform::sql::Connection::close();
    if (dm && dm->FThreadDatenAusCloud)
        dm->FThreadDatenAusCloud->setbSQLiteGesperrt(true);
    QThread::msleep(2);
    return true;
}

bool TMeineFDQuery::retryCommitAfterBusy(int attempt)
{
    if (!connection() || busyTimeUsedUp(attempt, "COMMIT"))
        return false;
    if (dm && dm->FThreadDatenAusCloud)
        dm->FThreadDatenAusCloud->setbSQLiteGesperrt(true);
    QThread::msleep(2);
    return true;
}

bool TMeineFDQuery::WarteBisSQLiteFrei()
{
    for (;;) {
        bool frei = true;
        if (dm && dm->FThreadDatenAusCloud)
            frei = !dm->FThreadDatenAusCloud->bSQLiteInVerwendung();
        if (frei && dm && dm->Fqxu)
            frei = !dm->Fqxu->bSQLiteInVerwendung();
        if (frei)
            return true;
        QThread::msleep(10);
    }
}

// TDM_Sqlite

TDM_Sqlite::TDM_Sqlite(QObject *parent) : QObject(parent)
{
    DM_Sqlite = this;
}

TDM_Sqlite::~TDM_Sqlite()
{
    DataModuleDestroy();
    if (DM_Sqlite == this)
        DM_Sqlite = nullptr;
}

void TDM_Sqlite::DataModuleCreate()
{
    const QString datei = dm->GetDBFilePathAndName();
    // The user's alone, also where an older version left it more open.
    platform::privatefiles::secureDatabaseFile(datei);
    auto *con = new TMeineFDConnection(datei);
    g_connection = con;
    con->SetCountConnections(0);
    dm->SQLiteDB_Erstellen();
}

void TDM_Sqlite::DataModuleDestroy()
{
    if (auto *c = g_connection) {
        c->close();
        g_connection = nullptr;
        delete c;
    }
}

void TDM_Sqlite::scheduleDelayedClose()
{
    // Meanwhile a run that asks for the file gets it at once.
    auto *blick = findChild<QTimer *>(QStringLiteral("AnfrageBlick"), Qt::FindDirectChildrenOnly);
    if (!blick) {
        blick = new QTimer(this);
        blick->setObjectName(QStringLiteral("AnfrageBlick"));
        blick->setInterval(kRunLookMs);
        connect(blick, &QTimer::timeout, this, [blick] {
            auto *c = TMeineFDConnection::getInstance();
            if (!c || !c->connected() || c->CountConnections() > 0)
                blick->stop(); // started again when the next query is freed
            else if (runIsWaiting(c))
                c->close();
        });
    }
    if (!blick->isActive())
        blick->start();

    // Runs on the main thread no earlier than 100 ms from now and looks at
    // the state as it is then: a query created meanwhile keeps the file open.
    // Closing inside an open transaction would roll it back unseen, so the
    // close waits until the transaction has ended.
    QTimer::singleShot(kCloseDelayMs, this, [this] {
        try {
            auto *c = TMeineFDConnection::getInstance();
            if (c && c->CountConnections() == 0 && c->connected()) {
                if (c->inTransaction())
                    scheduleDelayedClose();
                else
                    c->close();
            }
        } catch (const std::exception &e) {
            qCWarning(lcSql) << "Verzoegertes Schliessen fehlgeschlagen:" << e.what();
        } catch (...) {
            qCWarning(lcSql) << "Verzoegertes Schliessen fehlgeschlagen";
        }
    });
}
