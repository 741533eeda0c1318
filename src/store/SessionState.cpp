#include "store/SessionState.h"

int LoginMandantID = 0;
QString LoginFirmaPin, LoginFirmaPW, LoginFirmaName, LoginUserKurz, LoginUserPW, LoginUserName;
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

void ResetDm1UnitState()
{
    LoginMandantID = 0;
    LoginFirmaPin.clear();
    LoginFirmaPW.clear();
    LoginFirmaName.clear();
    LoginUserKurz.clear();
    LoginUserPW.clear();
    LoginUserName.clear();
    LoginPersonalID = 0;
    LoginIstAngemeldet = false;
    SyncIstRestart = false;
    SyncRestartPos = 0;
    SyncRestartGesamt = 0;
    UploadFortschrittPos = 0;
    IgnoreAppEvent = false;
    IgnoreAppEventTimeStamp = QDateTime();
    AufrufAnstehend = false;
    AufrufAnstehendParameter.clear();
    LoginVonAufruferApp = false;
    AufrufStartListenID = 0;
    AufrufStartObjektID = 0;
    AufruferAppCode.clear();
    AktuellerAuswahlTyp = TAuswahlTyp::awtNone;
}
