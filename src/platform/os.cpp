#include "platform/os.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

// QDesktopServices lives in QtGui; it is reached through a hook that the GUI
// program installs, so that non-GUI programs link this layer without it.
namespace platform::os {

namespace {
bool (*g_openUrlHook)(const QString &) = nullptr;
}

void setOpenUrlHook(bool (*hook)(const QString &));
void setOpenUrlHook(bool (*hook)(const QString &)) { g_openUrlHook = hook; }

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

bool openUrl(const QString &urlOrPath)
{
    if (g_openUrlHook)
        return g_openUrlHook(urlOrPath);
    return QProcess::startDetached(QStringLiteral("xdg-open"), {urlOrPath});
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
