// Actions of the list form that later work fills in: the record editor, the
// edit journal, photos, signatures, documents, field actions, list functions
// and the barcode scanners. Each body below does nothing yet and says so;
// the buttons that lead here are only shown where the list definition and
// the user's rights offer the action.

#include "records/SorvantoListe.h"

#include "platform/logging.h"

#include <QPushButton>

void TSorvantoListe::Button_EditClick()
{
    // Does nothing yet: the record editor is not built.
    qCInfo(lcRecords) << "record editor not available yet";
}

void TSorvantoListe::Button_NEUClick()
{
    // Does nothing yet: the record editor is not built.
    qCInfo(lcRecords) << "record editor not available yet";
}

void TSorvantoListe::Button_DeleteClick()
{
    // Does nothing yet: deleting through the edit journal is not built.
    qCInfo(lcRecords) << "deleting records not available yet";
}

void TSorvantoListe::Button_EditSpeichernClick()
{
    // Does nothing yet: the editor screen has no frames to save.
}

void TSorvantoListe::Button_EditAbbrechenClick()
{
    // Does nothing yet: the editor screen is never opened.
}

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

void TSorvantoListe::ScanVerarbeiteBarcode(const QString &Barcode, int ImModul)
{
    // Does nothing yet: the scanner components are not built.
    Q_UNUSED(Barcode);
    Q_UNUSED(ImModul);
}

void TSorvantoListe::EditSaveDatenAusFrame(QObject *Sender, const QString &FeldName, int FeldTyp, const QVariant &Wert,
                                           bool WertIstNULL)
{
    // Does nothing yet: no editor frame exists to report a value.
    Q_UNUSED(Sender);
    Q_UNUSED(FeldName);
    Q_UNUSED(FeldTyp);
    Q_UNUSED(Wert);
    Q_UNUSED(WertIstNULL);
}

void TSorvantoListe::UnterschriftLayoutFreigeben(bool bSpeichern)
{
    // Does nothing yet: no signature layout is ever created.
    Q_UNUSED(bSpeichern);
}

void TSorvantoListe::FeldAktionAusfuehren(const QString &Wert, int Art)
{
    // Does nothing yet: field actions (map, phone, mail, web) are not built.
    Q_UNUSED(Wert);
    Q_UNUSED(Art);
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
