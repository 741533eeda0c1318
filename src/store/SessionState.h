#pragma once
// The state the main window keeps between its handlers: the current login,
// the restart state handed to the next sync run, the upload progress, the
// application events, a waiting launch parameter and what the selection tab
// shows. One object, owned by the data module (Tdm::session) and handed to
// those who need it. Main thread only.

#include <QDateTime>
#include <QString>

enum class TAuswahlTyp { awtNone, awtLogIn };

struct SessionState {
    int LoginMandantID = 0;
    QString LoginFirmaPin, LoginFirmaName, LoginUserKurz, LoginUserName;
    // Plain text: the run logs in with the company's, the rights are looked
    // up with the user's. Cleared when the user is logged out.
    QString LoginFirmaPW, LoginUserPW;
    int LoginPersonalID = 0;
    bool LoginIstAngemeldet = false;
    bool SyncIstRestart = false;
    int SyncRestartPos = 0, SyncRestartGesamt = 0;
    float UploadFortschrittPos = 0;
    bool IgnoreAppEvent = false;
    QDateTime IgnoreAppEventTimeStamp;
    bool AufrufAnstehend = false;
    QString AufrufAnstehendParameter;
    bool LoginVonAufruferApp = false;
    int AufrufStartListenID = 0, AufrufStartObjektID = 0;
    QString AufruferAppCode;
    TAuswahlTyp AktuellerAuswahlTyp = TAuswahlTyp::awtNone;

    // Not logged in any more: both passwords are forgotten.
    void Abmelden();
};
