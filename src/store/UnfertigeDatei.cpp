/*
 * Gives a file its own name once it is finished: the hidden name is a dot, the own name and the
 * ".neu" suffix, and both public renames go through NameGeben, which differs only in whether a
 * successful rename is logged.
 */
#include "store/UnfertigeDatei.h"

#include "platform/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QLatin1String kSuffix(".neu");
}

QString UnfertigeDatei::VerborgenerName(const QString &Name)
{
    return QLatin1Char('.') + Name + kSuffix;
}

QString UnfertigeDatei::EigenerName(const QString &Name)
{
    // EigenerName reverses VerborgenerName: ".a.neu" has size 6, more than 1 + 4, so mid(1, 6 - 1
    // - 4) gives "a"; ".neu" alone, or a name without the leading dot or the suffix, gives empty.
    if (Name.size() <= 1 + kSuffix.size() || !Name.startsWith(QLatin1Char('.')) || !Name.endsWith(kSuffix))
        return {};
    return Name.mid(1, Name.size() - 1 - kSuffix.size());
}

bool UnfertigeDatei::Vollenden(const QString &Ordner, const QString &Name)
{
    return NameGeben(Ordner, Name, true);
}

bool UnfertigeDatei::Benennen(const QString &Ordner, const QString &Name)
{
    return NameGeben(Ordner, Name, false);
}

bool UnfertigeDatei::NameGeben(const QString &Ordner, const QString &Name, bool Gefunden)
{
    const QDir dir(Ordner);
    const QString pfad = dir.filePath(Name);
    // A file already under the own name counts as done, and a hidden file beside it is left as it
    // is.
    if (QFileInfo(pfad).isFile())
        return true;
    const QString verborgen = dir.filePath(VerborgenerName(Name));
    if (!QFileInfo(verborgen).isFile())
        return false;
    if (!QFile::rename(verborgen, pfad)) {
        qCWarning(lcStore) << "cannot give the unfinished file its name" << pfad;
        return false;
    }
    if (Gefunden)
        qCInfo(lcStore) << "unfinished file given its name" << pfad;
    return true;
}
