// Actions of the list form that later work fills in: field actions, list
// functions and the barcode scanners. Each body below does nothing yet and
// says so; the buttons that lead here are only shown where the list
// definition and the user's rights offer the action.

#include "records/SorvantoListe.h"

#include "platform/logging.h"

#include <QPushButton>

void TSorvantoListe::ButtonAktionButton1Click()
{
    if (QXUAktionsButtonPressedMitListenIDundObjektID)
        QXUAktionsButtonPressedMitListenIDundObjektID(ButtonAktionButton1, ListenID, ObjektID);
}

void TSorvantoListe::ScanVerarbeiteBarcode(const QString &Barcode, int ImModul)
{
    // Does nothing yet: the scanner components are not built.
    Q_UNUSED(Barcode);
    Q_UNUSED(ImModul);
}

void TSorvantoListe::FeldAktionAusfuehren(const QString &Wert, int Art)
{
    // Does nothing yet: field actions (map, phone, mail, web) are not built.
    Q_UNUSED(Wert);
    Q_UNUSED(Art);
}

