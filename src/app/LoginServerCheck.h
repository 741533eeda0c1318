#pragma once
// The server half of the login check, for a login not stored on this
// device: it runs on a worker thread with its own client of the remote
// database, so the window stays responsive while the server is asked. The
// thread gets values only and touches neither widgets nor the data module;
// its answer is handed over on the owner's thread.

#include "store/LoginDaten.h"

#include <QObject>

#include <functional>

class QThread;

// The login as typed when "OK" was pressed; the later steps use these
// values, whatever the fields hold by then.
struct LoginInput {
    int Pin = 0;
    QString FirmaKennwort, UserKurz, UserKennwort;
    QString Crypto1, Crypto2, Crypto3;
    // What the check compares (the cipher numbers are only stored).
    TLoginDaten daten() const { return {Pin, FirmaKennwort, UserKurz, UserKennwort}; }
};

class LoginServerCheck : public QObject {
    Q_OBJECT
public:
    // parent: the owner; answers to an owner that is gone are dropped.
    explicit LoginServerCheck(QObject *parent);

    // interrupted: the check was cut off (the window closes); the answer is
    // then not to be used.
    using Done = std::function<void(const TServerLoginErgebnis &answer, bool interrupted)>;
    // Starts the check; done runs on the owner's thread once the answer is in.
    void start(const TLoginDaten &daten, Done done);
    // True while the check runs on its worker thread.
    bool running() const;
    // The worker thread while the check runs (or until its end is handled).
    QThread *thread() const { return m_thread; }
    // A running check gives up its network wait at once.
    void interrupt();
    // interrupt(), then waits for the thread at most ms milliseconds.
    void stop(int ms);

private:
    QThread *m_thread = nullptr;
};
