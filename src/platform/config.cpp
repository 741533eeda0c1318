/*
 * Resolves the client's outside addresses. Each one reads its environment variable and falls back
 * to a built-in value when the variable is unset or empty. The URL-like ones lose any trailing
 * slashes, so appended service paths start with exactly one. caFileProblem tests the optional CA
 * bundle path so that a bad path can be logged before use.
 */
#include "platform/config.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace platform::config {

namespace {

// An unset variable and one set to the empty text both give the fallback.
QString fromEnv(const char *name, const char *fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

QString base()
{
    // Slashes are chopped one at a time, so a base that ends in "//" still gets a single slash
    // before each service path.
    QString b = cloudBaseUrl();
    while (b.endsWith(u'/'))
        b.chop(1);
    return b;
}

} // namespace

QString cloudBaseUrl()
{
    return fromEnv("SORVANTO_CLOUD", "https://cloud.sorvanto.example:443");
}
QString defaultFtpHost()
{
    return fromEnv("SORVANTO_FTP_HOST", "ftp.sorvanto.example");
}
QString defaultFtpUser()
{
    return fromEnv("SORVANTO_FTP_USER", "sorvantodocs");
}
QString updateHost()
{
    QString h = fromEnv("SORVANTO_UPDATE", "http://update.sorvanto.example");
    while (h.endsWith(u'/'))
        h.chop(1);
    return h;
}
QString updateInfoUrl()
{
    return updateHost() + QLatin1String(kUpdateInfoPath);
}
QString caFile()
{
    return qEnvironmentVariable("SORVANTO_CA_FILE");
}
// A folder is caught before the open so that it gets its own message. A missing file fails the
// open and is reported with Qt's error text.
QString caFileProblem()
{
    const QString pfad = caFile();
    if (pfad.isEmpty())
        return {};
    QFile datei(pfad);
    if (QFileInfo(pfad).isDir())
        return QStringLiteral("SORVANTO_CA_FILE names %1, which is a folder, not a CA file").arg(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return QStringLiteral("SORVANTO_CA_FILE names %1, which cannot be read: %2").arg(pfad, datei.errorString());
    return {};
}

QString remoteDbUrlB()
{
    return base() + QStringLiteral("/sorvanto/remotedb/Version3b/");
}
QString remoteDbUrlA()
{
    return base() + QStringLiteral("/sorvanto/remotedb/Version3a/");
}
QString sparkleUrlB()
{
    return base() + QStringLiteral("/sorvanto/sparkle/Version3b/");
}
QString sparkleUrlA()
{
    return base() + QStringLiteral("/sorvanto/sparkle/Version3a/");
}

} // namespace platform::config
