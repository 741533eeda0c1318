/*
 * Derives the two sub-folder paths from the files folder and creates both as private folders
 * unless the folder is empty.
 */
#include "sync/SyncRunState.h"

#include "platform/privatefiles.h"

#include <QDir>

void SyncRunState::SetDateienPfad(const QString &v)
{
    FDateienPfad = v;
    FDateienPfadUnterschriften = QDir(v).filePath(QStringLiteral("Unterschriften"));
    FDateienPfadDokumente = QDir(v).filePath(QStringLiteral("Dokumente"));
    // With an empty path the sub-folder paths are only relative names, so nothing is created for
    // them.
    if (v.isEmpty())
        return;
    // The company's files are the user's alone.
    platform::privatefiles::makePrivateFolder(FDateienPfadUnterschriften);
    platform::privatefiles::makePrivateFolder(FDateienPfadDokumente);
}
