#pragma once
// What a launch parameter that has been read opens in the main window: KELD
// one of its objects as a record, for a user who is logged in; NAVELO a whole
// login, and the record it names once that login has succeeded.

#include <QStringList>

class TMainForm;

class LaunchActions {
public:
    explicit LaunchActions(TMainForm &window) : m_window(window) {}

    void keld(const QStringList &Teile);
    void navelo(const QStringList &Teile);

private:
    // After the login a calling app asked for: opens its record or clears
    // what waits for it.
    void afterLogin(bool bErfolg);

    TMainForm &m_window;
    bool m_loginPending = false;        // a login a calling app asked for is under way
    bool m_afterLoginConnected = false; // afterLogin follows the window's login end
};
