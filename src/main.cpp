// The program block: creates the data module, the SQLite module (which opens
// the database and brings its schema up to date) and the main window, in this
// order, runs the event loop and frees them in reverse order.

#include "app/MainForm1.h"
#include "app/QtTranslation.h"
#include "app/TerminationSignal.h"
#include "platform/ui/Dialogs.h"
#include "store/DM_Sqlite1.h"
#include "store/dm1.h"
#include "sync/Thread.FTPDownload.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Fixes the folders QStandardPaths hands out.
    QApplication::setApplicationName(QStringLiteral("Sorvanto"));
    QApplication::setApplicationDisplayName(QStringLiteral("TARN"));
    // The same look on every desktop; the window sets its own colours.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Before the first widget, so that every text Qt draws itself is German.
    installGermanQtTranslation(app);

    // A session logout sends SIGTERM: the program ends as when its window is
    // closed (the run and the timer stop, the database is let go), then the
    // modules are freed below. Installed first, so a signal during the start
    // waits in the notifier until the event loop runs.
    TerminationSignal::install([] {
        if (MainForm)
            MainForm->close();
        QCoreApplication::quit();
    });

    int ergebnis = 0;
    try {
        dm = new Tdm;
        dm->DataModuleCreate();
        DM_Sqlite = new TDM_Sqlite;
        DM_Sqlite->DataModuleCreate();
        MainForm = new TMainForm;
        MainForm->show();
        ergebnis = app.exec();
    } catch (const std::exception &e) {
        // Without its database the program cannot work: say so and end.
        const QString text = QStringLiteral("TARN kann nicht gestartet werden:\n") + QString::fromLocal8Bit(e.what());
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        platform::ui::dialogs().showMessage(nullptr, text);
        ergebnis = 1;
    }

    delete MainForm;
    // The forms are gone and have cancelled their downloads; wait for them
    // to let go of their files before the store closes.
    TFTPDownload::AlleAbwarten();
    delete DM_Sqlite;
    delete dm;
    return ergebnis;
}
