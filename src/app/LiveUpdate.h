#pragma once
// The update check: at start the update server's info file is fetched in the
// background; when it names a higher version than the running program, the
// main window's update button is shown. Pressing it asks, and hands over to
// the updater program beside the program file, started in the program's
// folder. Every failure of the check leaves the button hidden and tells
// nobody but the log.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

class LiveUpdate : public QObject {
    Q_OBJECT
public:
    static inline const QString UpdaterDateiName = QStringLiteral("Sorvanto_LiveUpdate.exe");
    static inline const QString UpdateFrage =
        QStringLiteral("Es ist ein Update für den TARN - Windowsclient verfügbar. Soll dieses jetzt geladen werden?");
    static inline const QString UpdaterFehltMeldung =
        QStringLiteral("Die Software für das Liveupdate (Sorvanto_LiveUpdate.exe) ist nicht vorhanden.\n"
                       "Das Update kann nicht durchgeführt werden.");
    static constexpr int StandardTimeoutMs = 15000;

    explicit LiveUpdate(QObject *parent = nullptr);

    // The button shown when an update is available (Button_UpdateVerfuegbar);
    // it is not hidden or shown by anything else here.
    void setButton(QPushButton *button);
    // Ends the program in order after the updater was started. Default: quit
    // the application's event loop.
    void setQuitHook(std::function<void()> quit);
    // Parent of the question and the message.
    void setDialogParent(QWidget *parent);
    // Where the updater is looked for (default: the program's folder).
    void setProgrammOrdner(const QString &ordner);
    void setTimeoutMs(int ms);

    // Starts the check as a pool task and returns at once.
    void PruefeAufLiveUpdate();
    // The button's handler: question, then hand-over to the updater.
    void Button_UpdateVerfuegbarClick();

    // The value of "newversion" in section "file1" of an info file; empty
    // when the section or key is missing.
    static QString NeueVersionAusInfo(const QByteArray &infoText);
    // True when angeboten is a higher version than eigene. Versions with
    // fewer parts count the missing ones as 0. Throws std::invalid_argument
    // for a text that is no version number.
    static bool IstNeuer(const QString &eigene, const QString &angeboten);
    // The whole check (blocking; runs on the pool thread): true when the
    // server offers a higher version. Any failure gives false.
    static bool UpdateVerfuegbar(const QString &infoUrl, int timeoutMs);

signals:
    // Emitted on the main thread after the button was updated.
    void pruefungBeendet(bool updateVerfuegbar);

private:
    void ErgebnisUebernehmen(bool updateVerfuegbar);
    void StarteUpdater();

    QPointer<QPushButton> FButton;
    QPointer<QWidget> FDialogParent;
    std::function<void()> FQuit;
    QString FProgrammOrdner;
    int FTimeoutMs = StandardTimeoutMs;
};
