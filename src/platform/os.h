#pragma once
// What the program needs of the operating system: its own folder and
// version, the user's application data and documents folders, opening a file
// or URL with its default application and starting another program.

#include <QString>
#include <QStringList>

namespace platform::os {

// Folder of the running program file.
QString programFolder();
// The APPDATA variable when set, else the user's generic data folder.
QString appDataFolder();
// The user's documents folder.
QString documentsFolder();
// The program's version, four parts ("1.33.2.0").
QString programVersion();
// Opens a URL or a local file with the default application.
bool openUrl(const QString &urlOrPath);
// Starts a program without waiting for it, in workingFolder when one is
// given (else in the caller's current folder).
bool startDetached(const QString &program, const QStringList &arguments = {}, const QString &workingFolder = {});

} // namespace platform::os
