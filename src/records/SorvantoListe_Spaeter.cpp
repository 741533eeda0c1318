// The action button of the list form, which reports to the host.

#include "records/SorvantoListe.h"

#include <QPushButton>

void TSorvantoListe::ButtonAktionButton1Click()
{
    if (QXUAktionsButtonPressedMitListenIDundObjektID)
        QXUAktionsButtonPressedMitListenIDundObjektID(ButtonAktionButton1, ListenID, ObjektID);
}
