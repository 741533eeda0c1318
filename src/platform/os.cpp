#include "platform/os.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace platform::os {

namespace {

// Some opener programs stay in the foreground as long as the application
// they started; one still running after this long has found an application.
constexpr int kOpenerAntwortMs = 5000;

QString openerExitText(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("the opener program refused its arguments (exit 1)");
    case 2:
        return QStringLiteral("the opener program found no such file (exit 2)");
    case 3:
        return QStringLiteral("the opener program found no application for it (exit 3)");
    case 4:
        return QStringLiteral("the application the opener program started failed (exit 4)");
    default:
        return QStringLiteral("the opener program ended with exit code %1").arg(code);
    }
}

// The desktop: the system's opener program when there is one, so that its
// answer is known; QDesktopServices starts that program without waiting and
// so never hears that nothing opened.
class DesktopOpener : public UrlOpener {
public:
    void start(const QUrl &url, OpenDone done) override
    {
        const QString programm = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (programm.isEmpty()) {
            const bool ok = open(url);
            done(ok, ok ? QString() : QStringLiteral("no opener program (xdg-open) and the desktop opened nothing"));
            return;
        }
        // Without a parent: the object lives until the program has ended,
        // also beyond the window that asked, since deleting a QProcess ends
        // its program and with it an application still in the foreground.
        auto *p = new QProcess;
        p->setProgram(programm);
        p->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
        p->setStandardInputFile(QProcess::nullDevice());
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        auto gemeldet = std::make_shared<bool>(false);
        auto melde = [done = std::move(done), gemeldet](bool ok, const QString &grund) {
            if (*gemeldet)
                return;
            *gemeldet = true;
            done(ok, grund);
        };
        QObject::connect(p, &QProcess::finished, p, [p, melde](int code, QProcess::ExitStatus status) {
            if (status == QProcess::NormalExit && code == 0)
                melde(true, QString());
            else
                melde(false, status == QProcess::CrashExit ? QStringLiteral("the opener program crashed")
                                                           : openerExitText(code));
            p->deleteLater();
        });
        QObject::connect(p, &QProcess::errorOccurred, p, [p, melde](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart)
                return;
            melde(false, QStringLiteral("the opener program did not start: ") + p->errorString());
            p->deleteLater();
        });
        QTimer::singleShot(kOpenerAntwortMs, p, [melde] { melde(true, QString()); });
        p->start();
    }
};

DesktopOpener g_desktop;
UrlOpener *g_opener = &g_desktop;

} // namespace

void UrlOpener::start(const QUrl &url, OpenDone done)
{
    const bool ok = open(url);
    done(ok, ok ? QString() : QStringLiteral("the opener refused it"));
}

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

void openUrl(const QUrl &url, QObject *context, OpenDone done)
{
    const QPointer<QObject> wache(context);
    const bool mitKontext = context != nullptr;
    auto antwort = [wache, mitKontext, done = std::move(done)](bool ok, const QString &grund) {
        if ((mitKontext && !wache) || !done)
            return;
        done(ok, grund);
    };
    if (!url.isValid() || url.isEmpty() || url.scheme().isEmpty()) {
        qCWarning(lcUi) << "refused to open an invalid URL";
        antwort(false, QStringLiteral("not a valid URL"));
        return;
    }
    g_opener->start(url, std::move(antwort));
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
