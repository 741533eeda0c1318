#pragma once
// The main window on a private database, as the program shows it: the data
// module and the SQLite module first (StoreFixture), then the window, shown
// offscreen. Message boxes and questions go to TestDialogs. The update check
// and, unless a test starts the cloud stand-in, the cloud host point at a
// loopback port where nothing listens. The timer thread sleeps in short
// slices while the fixture lives, so closing the window does not wait up
// to a second for it.

#include "app/MainForm1.h"
#include "support/StoreFixture.h"
#include "support/TestDialogs.h"

#include <memory>

class MainFormFixture {
public:
    // Creates the store (schema current) but no window yet, so a test can
    // prepare the database first. With a cloud stand-in (created before this
    // fixture, so that the window is closed while the server still answers)
    // the client talks to it; without one, to a port where nothing listens.
    explicit MainFormFixture(class CloudFixture *cloud = nullptr);
    ~MainFormFixture();

    StoreFixture &store() { return m_store; }
    Tdm &tdm() { return m_store.tdm(); }
    TestDialogs &dialogs() { return m_dialogs; }

    // Creates and shows the window (the start view runs, then the launch
    // parameter when one is given).
    TMainForm *zeige(const QString &aufrufArgument = QString());
    TMainForm *fenster() { return m_fenster.get(); }
    // Closes and frees the window (background work is stopped and awaited).
    void schliesse();

    // A stored login as a successful server login leaves it, plus the
    // mirrored user (password as given) and its group.
    void speichereLogin(int pin, const QString &firmaPW, const QString &user, const QString &userPW,
                        const QString &firma, const QString &userName, int mandant);
    void spiegeleUser(int mandant, const QString &user, const QString &userPW, int berId, bool immerAnmelden);
    // Makes the login the one the start view reads (INTERNAL keys).
    void merkeLetztenLogin(int mandant, const QString &user);

private:
    // tot: a loopback address where nothing listens.
    MainFormFixture(class CloudFixture *cloud, const QString &tot);

    StoreFixture m_store;
    TestDialogs m_dialogs;
    std::unique_ptr<TMainForm> m_fenster;
    UmgebungsVariable m_update, m_cloud;
    int m_timerSliceMs; // the timer thread's slice before the fixture
};
