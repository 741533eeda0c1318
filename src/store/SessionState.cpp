/*
 * Logging out leaves the login's company, user names and ids in place.
 */
#include "store/SessionState.h"

void SessionState::Abmelden()
{
    LoginIstAngemeldet = false;
    LoginFirmaPW.clear();
    LoginUserPW.clear();
}
