/*
 * Checks a web info file for a newer program version on a pool thread and shows or hides the
 * update button with the result. On the user's yes it starts the updater and quits.
 * PruefeAufLiveUpdate runs UpdateVerfuegbar off the GUI thread and brings the answer back through
 * the application's event queue to ErgebnisUebernehmen. Button_UpdateVerfuegbarClick asks the user
 * first; StarteUpdater then looks for the updater file in the program folder. The setters supply
 * the button, dialog parent, folder, quit hook and timeout, which are read at each call.
 */
#include "app/LiveUpdate.h"

#include "platform/config.h"
#include "platform/http.h"
#include "platform/logging.h"
#include "platform/os.h"
#include "platform/tsan.h"
#include "platform/ui/Dialogs.h"
#include "store/dm1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QThreadPool>
#include <QUrl>

#include <stdexcept>

LiveUpdate::LiveUpdate(QObject *parent) : QObject(parent) {}

void LiveUpdate::setButton(QPushButton *button)
{
    FButton = button;
}

void LiveUpdate::setQuitHook(std::function<void()> quit)
{
    FQuit = std::move(quit);
}

void LiveUpdate::setDialogParent(QWidget *parent)
{
    FDialogParent = parent;
}

void LiveUpdate::setProgrammOrdner(const QString &ordner)
{
    FProgrammOrdner = ordner;
}

void LiveUpdate::setTimeoutMs(int ms)
{
    FTimeoutMs = ms;
}

QString LiveUpdate::NeueVersionAusInfo(const QByteArray &infoText)
{
    QString text = QString::fromUtf8(infoText);
    // A leading byte-order mark is dropped so that a first line starting with "[" is still seen as
    // a section.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    bool inFile1 = false;
    for (QString zeile : text.split(u'\n')) {
        zeile = zeile.trimmed();
        if (zeile.isEmpty() || zeile.startsWith(u';') || zeile.startsWith(u'#'))
            continue;
        if (zeile.startsWith(u'[')) {
            const qsizetype ende = zeile.indexOf(u']');
            // Section names compare case-insensitively and without surrounding blanks; any other
            // section ends the file1 part.
            inFile1 = ende > 0
                      && zeile.mid(1, ende - 1).trimmed().compare(QLatin1String("file1"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inFile1)
            continue;
        const qsizetype gleich = zeile.indexOf(u'=');
        // The first newversion key inside file1 wins: "[File1]" followed by "NewVersion = 1.34"
        // gives "1.34". Without such a key the result is empty.
        if (gleich > 0 && zeile.left(gleich).trimmed().compare(QLatin1String("newversion"), Qt::CaseInsensitive) == 0)
            return zeile.mid(gleich + 1).trimmed();
    }
    return {};
}

bool LiveUpdate::IstNeuer(const QString &eigene, const QString &angeboten)
{
    // Both sides get the same number of parts, so "1.33.2" and "1.33.2.0"
    // compare equal and a shorter offered version is not read as smaller.
    QStringList a = eigene.trimmed().split(u'.');
    QStringList b = angeboten.trimmed().split(u'.');
    while (a.size() < b.size())
        a << QStringLiteral("0");
    while (b.size() < a.size())
        b << QStringLiteral("0");
    // The versions are compared after padding: "1.33" against "1.33.1" becomes "1.33.0" against
    // "1.33.1" and counts as newer.
    return Tdm::GibVersionsinfoAlsZahl(a.join(u'.')) < Tdm::GibVersionsinfoAlsZahl(b.join(u'.'));
}

bool LiveUpdate::UpdateVerfuegbar(const QString &infoUrl, int timeoutMs)
{
    try {
        platform::http::Request req;
        req.url = infoUrl;
        req.timeoutMs = timeoutMs;
        const platform::http::Response resp = platform::http::send(req);
        // The server by its address, without the info file's path.
        const QString server = QUrl(infoUrl).adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString();
        if (!resp.transportOk) {
            qCInfo(lcUpdate).noquote() << "update check: no answer from" << server << "-"
                                       << platform::http::failureReason(resp);
            return false;
        }
        if (resp.status != 200) {
            qCInfo(lcUpdate).noquote() << "update check:" << server << "answered HTTP status" << resp.status;
            return false;
        }
        const QString angeboten = NeueVersionAusInfo(resp.body);
        // An empty offer or "-" means no update is on offer.
        if (angeboten.isEmpty() || angeboten == QLatin1String("-"))
            return false;
        const QString eigene = Tdm::GetEXEVersionData(QCoreApplication::applicationFilePath()).FileVersion;
        return IstNeuer(eigene, angeboten);
    } catch (...) {
        qCWarning(lcUpdate) << "update check failed:" << platform::logging::currentExceptionText();
        return false;
    }
}

void LiveUpdate::PruefeAufLiveUpdate()
{
    const QString url = platform::config::updateInfoUrl();
    // The URL and timeout are read here on the calling thread, so the pool task touches no member.
    const int timeoutMs = FTimeoutMs;
    QPointer<LiveUpdate> self(this);
    QThreadPool::globalInstance()->start(TSAN_HANDOFF([self, url, timeoutMs] {
        const bool verfuegbar = UpdateVerfuegbar(url, timeoutMs);
        // The application object outlives this task (it waits for the global
        // pool); the check object may be gone by the time the answer lands.
        auto antwort = TSAN_HANDOFF([self, verfuegbar] {
            // The QPointer is tested only on the main thread, by which time the object may have
            // been deleted.
            if (self)
                self->ErgebnisUebernehmen(verfuegbar);
        });
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(antwort), Qt::QueuedConnection);
    }));
}

void LiveUpdate::ErgebnisUebernehmen(bool updateVerfuegbar)
{
    // A check without a button still reports through pruefungBeendet.
    if (FButton)
        FButton->setVisible(updateVerfuegbar);
    emit pruefungBeendet(updateVerfuegbar);
}

void LiveUpdate::Button_UpdateVerfuegbarClick()
{
    QPointer<LiveUpdate> self(this);
    // The answer arrives later; self guards against the object being gone by then.
    platform::ui::dialogs().askYesNo(FDialogParent, UpdateFrage, [self](bool ja) {
        if (ja && self)
            self->StarteUpdater();
    });
}

void LiveUpdate::StarteUpdater()
{
    // An empty folder setting means the program's own folder.
    const QString ordner = FProgrammOrdner.isEmpty() ? platform::os::programFolder() : FProgrammOrdner;
    const QString updater = QDir(ordner).filePath(UpdaterDateiName);
    if (!QFileInfo(updater).isFile()) {
        platform::ui::dialogs().showMessage(FDialogParent, UpdaterFehltMeldung);
        return;
    }
    // The updater finds the files it replaces relative to its working folder.
    if (!platform::os::startDetached(updater, {}, ordner)) {
        qCWarning(lcUpdate) << "updater could not be started:" << updater;
        // A failed start shows the same message as a missing updater file.
        platform::ui::dialogs().showMessage(FDialogParent, UpdaterFehltMeldung);
        return;
    }
    // The updater replaces the program file; leave the way the window closes.
    if (FQuit)
        FQuit();
    else if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}
