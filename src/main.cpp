// The program block: creates the data module, the SQLite module (which opens
// the database and brings its schema up to date) and the main window, in this
// order, runs the event loop and frees them in reverse order. One client runs
// per data folder: a later start hands its launch parameter to the running
// window and ends before it opens the database. "--help" and "--version" are
// answered before anything else, without a window.

#include "app/CommandLine.h"
#include "app/MainForm1.h"
#include "app/QtTranslation.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignal.h"
#include "platform/logging.h"
#include "platform/ui/Dialogs.h"
#include "store/DM_Sqlite1.h"
#include "store/Thread.FTPDownload.h"
#include "store/dm1.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Names, look and language of the application, before the first widget.
void anwendungEinrichten(QApplication &app)
{
    // Fixes the folders QStandardPaths hands out.
    QApplication::setApplicationName(QStringLiteral("Sorvanto"));
    QApplication::setApplicationDisplayName(QStringLiteral("TARN"));
    // The same look on every desktop; the window sets its own colours.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Before the first widget, so that every text Qt draws itself is German.
    installGermanQtTranslation(app);
}

// A session logout sends SIGTERM: the program ends as when its window is
// closed (the run and the timer stop, the database is let go), then the
// modules are freed by main. Installed first, so a signal during the start
// waits in the notifier until the event loop runs.
void beendenSignalEinrichten()
{
    TerminationSignal::install([] {
        if (MainForm)
            MainForm->close();
        // A message shown before the event loop (a start that failed, a
        // running client that does not answer) waits in a loop of its own.
        if (QWidget *meldung = QApplication::activeModalWidget())
            meldung->close();
        QCoreApplication::quit();
    });
}

// A start that cannot go on: the text on the console and in a message box.
int startAbbrechen(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    platform::ui::dialogs().showMessage(nullptr, text);
    return 1;
}

// The first client on this data folder: the SQLite module (which opens the
// database and brings its schema up to date) and the window, then the event
// loop. Later starts hand their launch parameter to the window.
int fensterLaufenLassen(QApplication &app, SingleInstance &einzig)
{
    dm->DataModuleCreate();
    DM_Sqlite = new TDM_Sqlite;
    DM_Sqlite->DataModuleCreate();
    MainForm = new TMainForm;
    MainForm->show();
    einzig.setHandler([](const QString &parameter) {
        try {
            if (MainForm)
                MainForm->ZweiterStart(parameter);
        } catch (...) {
            qCWarning(lcUi) << "handling a later start failed:" << platform::logging::currentExceptionText();
        }
    });
    return app.exec();
}

// The data module, then one client per data folder: a later start hands its
// launch parameter over and ends before it opens the database.
int starten(QApplication &app, std::unique_ptr<SingleInstance> &einzig)
{
    dm = new Tdm;
    einzig = std::make_unique<SingleInstance>(QFileInfo(dm->GetDBFilePathAndName()).absolutePath());
    switch (einzig->start(QCoreApplication::arguments().value(1))) {
    case SingleInstance::Start::HandedOver:
        return 0;
    case SingleInstance::Start::NotReached:
        return startAbbrechen(QStringLiteral(
            "TARN läuft bereits mit diesen Daten, das geöffnete Fenster antwortet aber nicht.\n"
            "Bitte wechseln Sie zum laufenden TARN oder beenden Sie es, bevor Sie TARN erneut starten."));
    default:
        return fensterLaufenLassen(app, *einzig);
    }
}

// The modules in reverse order of their creation.
void freigeben(std::unique_ptr<SingleInstance> &einzig)
{
    delete MainForm;
    // The forms are gone and have cancelled their downloads; wait for them
    // to let go of their files before the store closes.
    TFTPDownload::AlleAbwarten();
    delete DM_Sqlite;
    delete dm;
    // The lock goes last: the database file is closed by now.
    einzig.reset();
}

} // namespace

int main(int argc, char *argv[])
{
    // Before QApplication, which needs a display.
    if (const std::optional<int> ende = CommandLine::answer(argc, argv))
        return *ende;
    QApplication app(argc, argv);
    anwendungEinrichten(app);
    beendenSignalEinrichten();

    int ergebnis = 0;
    std::unique_ptr<SingleInstance> einzig;
    try {
        ergebnis = starten(app, einzig);
    } catch (const std::exception &e) {
        // Without its database the program cannot work: say so and end.
        ergebnis =
            startAbbrechen(QStringLiteral("TARN kann nicht gestartet werden:\n") + QString::fromLocal8Bit(e.what()));
    }
    freigeben(einzig);
    return ergebnis;
}
