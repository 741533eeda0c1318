#include "sync/SyncRunState.h"

#include <QDir>

void SyncRunState::SetDateienPfad(const QString &v)
{
    FDateienPfad = v;
    FDateienPfadUnterschriften = QDir(v).filePath(QStringLiteral("Unterschriften"));
    FDateienPfadDokumente = QDir(v).filePath(QStringLiteral("Dokumente"));
    if (v.isEmpty())
        return;
    QDir().mkpath(FDateienPfadUnterschriften);
    QDir().mkpath(FDateienPfadDokumente);
}
