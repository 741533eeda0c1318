#pragma once
// One login stored on this device (a row of MandantenLogIn), as the main
// window reads it to restore the last login and to show a company's names.

#include <QString>

struct StoredLogin {
    bool found = false;
    QString FirmaPin, FirmaPW, FirmaName, UserName;
    QString UserPW; // scrambled, as stored

    // The stored login of a company and user short name (exactly); found is
    // false when there is none. A failing statement reaches the caller.
    static StoredLogin read(int MandantID, const QString &UserKurz);
};
