#pragma once
// What the list form tells its host: one slot per event, set by the host;
// an empty slot means nobody listens. The form knows nothing else of its host.

#include <functional>

class QObject;

using TQXUGibListenEbene = std::function<void(QObject *Sender, int ListenID, bool bIstListenansicht)>;
using TQXUReagiereAufEditieren = std::function<void(QObject *Sender)>;
using TQXUVertScrollBoxStatus = std::function<void(QObject *Sender, bool bVSBaktivieren)>;
using TQXUToolbarNewsAnzeige = std::function<void(QObject *Sender, bool bAnzeigen)>;
using TQXUSetzeIgnoreAppEvent = std::function<void(QObject *Sender)>;
using TQXUAnzeigeBeendet = std::function<void(QObject *Sender)>;
using TQXUButtonPressedMitListenIDundObjektID = std::function<void(QObject *Sender, int ListenID, int ObjektID)>;
using TQXUProzedur = std::function<void()>;

struct ListFormCallbacks {
    // The action button was pressed on the record shown.
    TQXUButtonPressedMitListenIDundObjektID QXUAktionsButtonPressedMitListenIDundObjektID;
    TQXUAnzeigeBeendet QXUAnzeigeBeendet;
    TQXUGibListenEbene QXUGibListenEbene;
    TQXUReagiereAufEditieren QXUReagiereAufEditSpeichern;
    TQXUProzedur QXUReagiereAufEditStart;
    TQXUProzedur QXUReagiereAufEditCancel;
    TQXUVertScrollBoxStatus QXUVertScrollBoxStatus;
    TQXUToolbarNewsAnzeige QXUToolbarNewsAnzeige;
    TQXUSetzeIgnoreAppEvent QXUSetzeIgnoreAppEvent;
};
