#include "sync/TTransaktion.h"

TTransaktion::TTransaktion(TDatenAusCloudThread *run, bool exklusiv)
    : FHalter(run->GibQuery()),
      FGuard(*run->Fcon_sqlite,
             exklusiv ? platform::sql::Transaction::Lock::Exclusive : platform::sql::Transaction::Lock::Immediate,
             [run](const QString &sql) { run->RufeStatementHook(sql, false); })
{
}
