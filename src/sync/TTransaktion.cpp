#include "sync/TTransaktion.h"

#include "platform/logging.h"
#include "sync/SyncFehler.h"

TTransaktion::TTransaktion(TDatenAusCloudThread *run, bool exklusiv) : FRun(run), FHalter(run->GibQuery())
{
    FRun->RufeStatementHook(QStringLiteral("BEGIN IMMEDIATE"), false);
    if (exklusiv)
        FRun->Fcon_sqlite->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    else
        FRun->Fcon_sqlite->startTransaction();
    FOffen = true;
}

TTransaktion::~TTransaktion()
{
    if (FOffen) {
        try {
            FRun->Fcon_sqlite->rollback();
        } catch (...) {
            qCWarning(lcSync) << "Zuruecksetzen der Transaktion fehlgeschlagen:" << AktuellerFehler();
        }
    }
}

void TTransaktion::Commit()
{
    FRun->RufeStatementHook(QStringLiteral("COMMIT"), false);
    FRun->Fcon_sqlite->commit();
    FOffen = false;
}
