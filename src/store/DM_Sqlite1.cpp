#include "store/DM_Sqlite1.h"

#include "store/SQLiteTurnMarks.h"
#include "store/dm1.h"

#include <QThread>
#include <QTimer>

TDM_Sqlite *DM_Sqlite = nullptr;

namespace {
TMeineFDConnection *g_connection = nullptr;
}

// ------------------------------------------------------- TMeineFDConnection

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
    if (value < 1 && connected() && DM_Sqlite)
        DM_Sqlite->scheduleDelayedClose();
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

// ------------------------------------------------------------ TMeineFDQuery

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

// --------------------------------------------------------------- TDM_Sqlite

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
    auto *con = new TMeineFDConnection(dm->GetDBFilePathAndName());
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
    // Runs on the main thread no earlier than 100 ms from now and looks at
    // the state as it is then: a query created meanwhile keeps the file open.
    QTimer::singleShot(kCloseDelayMs, this, [] {
        try {
            auto *c = TMeineFDConnection::getInstance();
            if (c && c->CountConnections() == 0 && c->connected())
                c->close();
        } catch (...) {
        }
    });
}
