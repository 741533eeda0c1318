/*
 * Keeps the program's folders and files to their owner. makePrivateFolder builds missing folders,
 * parents first, with owner-only rights. restrictToOwner takes group and other rights off an
 * existing path; restrictTreeToOwner applies it across a folder tree, and secureDatabaseFile
 * applies it to a database file and its SQLite companions. keepToOwner sets owner rights on a file
 * that is already open, before anything is written to it.
 */
#include "platform/privatefiles.h"

#include "platform/logging.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace platform::privatefiles {

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;
// Every group and other bit: a path holding none of them needs no change.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

bool makePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    // The recursion ends at the root: for "/a/b" it goes to "/a", then "/", whose parent path is
    // "/" again.
    if (parent != clean && !makePrivateFolder(parent))
        return false;
    // mkdir with rights: no moment in which the folder is open to others.
    if (QDir().mkdir(clean, kOwnerFolder) || QFileInfo(clean).isDir())
        return true;
    qCWarning(lcStore) << "cannot create folder" << clean;
    return false;
}

bool restrictToOwner(const QString &path)
{
    const QFileInfo info(path);
    const QFileDevice::Permissions rechte = info.permissions();
    if (!(rechte & kOthers))
        return true;
    // Keeps only the owner bits already set: a file at 0755 becomes 0700, one at 0644 becomes
    // 0600.
    const QFileDevice::Permissions eigene = rechte & (info.isDir() ? kOwnerFolder : kOwnerFile | QFileDevice::ExeOwner);
    if (QFile::setPermissions(path, eigene))
        return true;
    qCWarning(lcStore) << "cannot restrict the rights of" << path << "to its owner";
    return false;
}

bool keepToOwner(QFileDevice &openFile)
{
    if (openFile.setPermissions(kOwnerFile))
        return true;
    qCWarning(lcStore) << "cannot make" << openFile.fileName()
                       << "readable by its owner only:" << openFile.errorString();
    return false;
}

void restrictTreeToOwner(const QString &folder)
{
    const QFileInfo wurzel(folder);
    // A link given as the root is left alone, like the links inside the tree.
    if (!wurzel.isDir() || wurzel.isSymLink())
        return;
    restrictToOwner(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo eintrag(it.next());
        if (!eintrag.isSymLink())
            restrictToOwner(eintrag.filePath());
    }
}

void secureDatabaseFile(const QString &dbPath)
{
    const QString folder = QFileInfo(dbPath).absolutePath();
    if (!makePrivateFolder(folder))
        return;
    // makePrivateFolder leaves an existing folder's rights as they are, so they are tightened
    // here.
    restrictToOwner(folder);

    QFile datei(dbPath);
    if (!datei.exists()) {
        // An empty file is an empty database to SQLite, which then creates
        // its journals with this file's rights.
        if (datei.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile))
            datei.close();
        else if (!datei.exists())
            qCWarning(lcStore) << "cannot create the database file" << dbPath << datei.errorString();
    }
    // The empty suffix is the database file itself; the other files are touched only when they
    // exist.
    for (const char *endung : {"", "-journal", "-wal", "-shm"}) {
        const QString pfad = dbPath + QLatin1String(endung);
        if (QFileInfo::exists(pfad))
            restrictToOwner(pfad);
    }
}

} // namespace platform::privatefiles
