// Actions of the list form that later work fills in: photos, signatures,
// documents, field actions, list functions and the barcode scanners. Each body below does nothing yet and says so;
// the buttons that lead here are only shown where the list definition and
// the user's rights offer the action.

#include "records/SorvantoListe.h"

#include "platform/logging.h"

#include <QPushButton>

void TSorvantoListe::ImageButtonUnterschriftClick()
{
    // Does nothing yet: the signature pad is not built.
    qCInfo(lcRecords) << "signatures not available yet";
}

void TSorvantoListe::ButtonAktionButton1Click()
{
    if (QXUAktionsButtonPressedMitListenIDundObjektID)
        QXUAktionsButtonPressedMitListenIDundObjektID(ButtonAktionButton1, ListenID, ObjektID);
}

void TSorvantoListe::PermissionStarteFoto()
{
    // Does nothing yet: taking photos is not built.
    qCInfo(lcRecords) << "photos not available yet";
}

void TSorvantoListe::PermissionStarteFotoLibrary()
{
    // Does nothing yet: picking photos is not built.
    qCInfo(lcRecords) << "photos not available yet";
}

void TSorvantoListe::UnterschriftLayoutFreigeben(bool bSpeichern)
{
    // Does nothing yet: no signature layout is ever created.
    Q_UNUSED(bSpeichern);
}

void TSorvantoListe::DateiOeffnen(const QString &Pfad)
{
    // Does nothing yet: opening documents is not built.
    qCInfo(lcRecords) << "opening documents not available yet";
    Q_UNUSED(Pfad);
}

void TSorvantoListe::DateienFTPDownloadStart(const QString &Anzeigename, const QString &CloudName,
                                             const QString &Ordner)
{
    // Does nothing yet: the document download is not built.
    Q_UNUSED(Anzeigename);
    Q_UNUSED(CloudName);
    Q_UNUSED(Ordner);
    qCInfo(lcRecords) << "document download not available yet";
}

void TSorvantoListe::TaskDownloadFilesVonFTP(const QString &CloudName)
{
    // Does nothing yet: the signature download is not built; the entry
    // shows an empty picture.
    Q_UNUSED(CloudName);
}
