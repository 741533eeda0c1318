#pragma once
// The state the main window keeps between its handlers: the current login,
// the restart state handed to the next sync run, the upload progress, the
// application events, a waiting launch parameter and what the selection tab
// shows. Main thread only.

#include <QDateTime>
#include <QString>

enum class TAuswahlTyp { awtNone, awtLogIn };

extern int LoginMandantID;
extern QString LoginFirmaPin, LoginFirmaPW, LoginFirmaName, LoginUserKurz, LoginUserPW, LoginUserName;
extern int LoginPersonalID;
extern bool LoginIstAngemeldet;
extern bool SyncIstRestart;
extern int SyncRestartPos, SyncRestartGesamt;
extern float UploadFortschrittPos;
extern bool IgnoreAppEvent;
extern QDateTime IgnoreAppEventTimeStamp;
extern bool AufrufAnstehend;
extern QString AufrufAnstehendParameter;
extern bool LoginVonAufruferApp;
extern int AufrufStartListenID, AufrufStartObjektID;
extern QString AufruferAppCode;
extern TAuswahlTyp AktuellerAuswahlTyp;

// Resets the state to its initial values (program start; tests).
void ResetDm1UnitState();
