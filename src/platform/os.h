#pragma once
// What the program needs of the operating system: its own folder and
// version, the user's application data and documents folders, opening a file
// or URL with its default application and starting another program.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform::os {

// Folder of the running program file.
QString programFolder();
// The APPDATA variable when set, else the user's generic data folder.
QString appDataFolder();
// The user's documents folder.
QString documentsFolder();
// The program's version, four parts ("1.33.2.0").
QString programVersion();
// Hands a URL to the desktop, which opens it with the user's default
// application. Every URL or file the program opens goes through the opener
// in use, so a test can install one that records instead of opening.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the desktop accepted the URL.
    virtual bool open(const QUrl &url);
};
// The opener in use; nullptr restores the desktop's.
void setUrlOpener(UrlOpener *opener);

// Opens a URL as it stands (never read as a local path). An invalid or empty
// URL is refused.
bool openUrl(const QUrl &url);
// A text is no URL here: a path or a value must say which it is.
bool openUrl(const QString &) = delete;
// Starts a program without waiting for it, in workingFolder when one is
// given (else in the caller's current folder).
bool startDetached(const QString &program, const QStringList &arguments = {}, const QString &workingFolder = {});

} // namespace platform::os
