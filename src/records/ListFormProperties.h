#pragma once
// The values of the list form that a host sets before StarteDatenanzeige
// and the form reads, and the place it shows. The look, which shows at once,
// is set through ListFormView.

#include "store/FTPKonto.h"

#include <QDateTime>
#include <QRgb>
#include <QString>

#include <functional>

struct ListFormProperties {
    ListFormProperties() = default;
    // The FTP_ names refer into this object's own account.
    ListFormProperties(const ListFormProperties &) = delete;
    ListFormProperties &operator=(const ListFormProperties &) = delete;

    // company
    QString MandantPIN;

    // position
    int StartListenID() const { return FStartListenID; }
    int StartObjektID() const { return FStartObjektID; }
    int StartParentID() const { return FStartParentID; }
    // These setters also set the current position; a host sets them first.
    void SetStartListenID(int v)
    {
        FStartListenID = v;
        ListenID = v;
    }
    void SetStartObjektID(int v)
    {
        FStartObjektID = v;
        ObjektID = v;
    }
    void SetStartParentID(int v)
    {
        FStartParentID = v;
        ParentID = v;
    }
    int StartSubID = 0;
    int ListenID = 0;
    int ObjektID = 0;
    int ParentID = 0;
    int SubID = 0;
    bool bListenAnsicht = false;

    // behaviour and look
    QString ZusaetzlicherSQLFilter;
    int MaxListenEintraege = 0;
    bool ZeigeSortierungASCDESC = false;
    bool bBinBeimListeFuellen = false;
    bool QXUiAmPhone = true;
    bool QXUIstSorvanto = true;
    bool QXUStyleBookVorhanden = false;
    QRgb qxu_ColorGelb = 0;

    // rights
    bool bBerechtigtInsert = false;
    bool bBerechtigtEdit = false;
    bool bBerechtigtDelete = false;

    // action button, end of display
    bool showAktionsbutton = false;
    QString AktionsbuttonText;
    QRgb AktionsButtonTextColor = 0;
    bool bBeimBeendenLayoutFreigeben = false;

    // files, photos and FTP
    int BildGroesseMax() const { return FBildGroesseMax; }
    // Also the size limit of both photo actions.
    void SetBildGroesseMax(int v)
    {
        FBildGroesseMax = v;
        FFotoMax = v;
    }
    // Largest width and height of a picture the photo actions hand back.
    int FotoAktionMaxGroesse() const { return FFotoMax; }
    QString QXUDateienPfad;
    bool BildInLibrarySpeichern = false;
    // The document FTP account, set whole; the FTP_ names reach its members.
    TFTPKonto FFTPKonto;
    const TFTPKonto &FTPKonto() const { return FFTPKonto; }
    void SetFTPKonto(const TFTPKonto &v) { FFTPKonto = v; }
    bool &FTP_EigenerFTP = FFTPKonto.EigenerFTP;
    QString &FTP_Server = FFTPKonto.Server;
    QString &FTP_User = FFTPKonto.User;
    QString &FTP_Kennwort = FFTPKonto.Kennwort;
    QString &FTP_Port = FFTPKonto.Port;
    QString &FTP_Ordner = FFTPKonto.Ordner;
    bool &FTP_AESVerwenden = FFTPKonto.AESVerwenden;
    QString &FTP_AESKey = FFTPKonto.AESKey;
    bool &FTP_Passive = FFTPKonto.Passive;
    bool &FTP_UseSSH = FFTPKonto.UseSSH;
    // The clock of new file names (a test may fix it).
    std::function<QDateTime()> FUhr;
    // Waits for a server answer and a connection (a test may shorten them).
    int FTPVerbindenTimeoutMs = 30000;
    int FTPLeseTimeoutMs = 600000;

protected:
    int FStartListenID = 0, FStartObjektID = 0, FStartParentID = 0;
    int FBildGroesseMax = 2048;
    int FFotoMax = 2048;
};
