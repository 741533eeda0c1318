#include "platform/os.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform::os {

namespace {
UrlOpener g_desktop;
UrlOpener *g_opener = &g_desktop;
} // namespace

bool UrlOpener::open(const QUrl &url)
{
    // QDesktopServices needs a GUI application object; a program without one
    // (the stand-in, a tool) opens nothing.
    if (!QCoreApplication::instance() || !QCoreApplication::instance()->inherits("QGuiApplication")) {
        qCWarning(lcUi) << "no desktop to open a URL with";
        return false;
    }
    return QDesktopServices::openUrl(url);
}

void setUrlOpener(UrlOpener *opener)
{
    g_opener = opener ? opener : &g_desktop;
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString appDataFolder()
{
    const QString env = qEnvironmentVariable("APPDATA");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString programVersion()
{
    return QStringLiteral(SORVANTO_VERSION);
}

bool openUrl(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty() || url.scheme().isEmpty()) {
        qCWarning(lcUi) << "refused to open an invalid URL";
        return false;
    }
    return g_opener->open(url);
}

bool startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    return p.startDetached();
}

} // namespace platform::os
