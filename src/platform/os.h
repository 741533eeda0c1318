#pragma once
// What the program needs of the operating system: its own folder and
// version, the user's application data and documents folders, opening a file
// or URL with its default application and starting another program.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace platform::os {

// Folder of the running program file.
QString programFolder();
// The APPDATA variable when set, else the user's generic data folder.
QString appDataFolder();
// The user's documents folder.
QString documentsFolder();
// The program's version, four parts ("1.33.2.0").
QString programVersion();
// The outcome of opening: whether an application took the URL, and if not,
// why (for the log; it names no URL).
using OpenDone = std::function<void(bool geoeffnet, const QString &grund)>;

// Hands a URL to the desktop, which opens it with the user's default
// application. Every URL or file the program opens goes through the opener
// in use, so a test can install one that records instead of opening.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the desktop accepted the URL.
    virtual bool open(const QUrl &url);
    // Opens url and calls done once, on the calling thread, when the outcome
    // is known; that may be before start returns. The desktop's opener runs
    // the system's opener program (xdg-open) and reads its exit status
    // without waiting for it; without such a program it asks Qt. Others
    // answer with open(url).
    virtual void start(const QUrl &url, OpenDone done);
};
// The opener in use; nullptr restores the desktop's.
void setUrlOpener(UrlOpener *opener);

// Opens a URL as it stands (never read as a local path). An invalid or empty
// URL is refused.
bool openUrl(const QUrl &url);
// A text is no URL here: a path or a value must say which it is.
bool openUrl(const QString &) = delete;
// The same, with the outcome told to done (see UrlOpener::start) while
// context lives; an invalid URL is answered at once.
void openUrl(const QUrl &url, QObject *context, OpenDone done);
// Starts a program without waiting for it, in workingFolder when one is
// given (else in the caller's current folder).
bool startDetached(const QString &program, const QStringList &arguments = {}, const QString &workingFolder = {});

} // namespace platform::os
