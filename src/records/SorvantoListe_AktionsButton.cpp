// The action button of the list form: its click goes to the host with the
// list and record on show.

#include "records/SorvantoListe.h"

#include <QPushButton>

void TSorvantoListe::ButtonAktionButton1Click()
{
    if (QXUAktionsButtonPressedMitListenIDundObjektID)
        QXUAktionsButtonPressedMitListenIDundObjektID(ButtonAktionButton1, ListenID, ObjektID);
}
