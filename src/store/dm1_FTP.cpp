// The document FTP account of the current company: its own server from its
// settings rows, or the built-in default account.

#include "platform/config.h"
#include "store/classMeineVerschluesselung.h"
#include "store/dm1.h"

void Tdm::DokumenteSetFTPDaten()
{
    const int mid = LoginMandantID;
    const TVerschluesseln standard = TVerschluesseln::CreateWithStandart();

    if (Grundlagen99995Bool(mid, KeyFTPEigener, false)) {
        SetFTP_EigenerFTP(true);
        SetFTP_Server(Grundlagen99995TXT(mid, KeyFTPServer, QString()));
        SetFTP_User(Grundlagen99995TXT(mid, KeyFTPUser, QString()));
        SetFTP_Kennwort(standard.Entschluesseln(Grundlagen99995TXT(mid, KeyFTPPassword, QString())));
        SetFTP_Port(Grundlagen99995TXT(mid, KeyFTPPort, QString()));
        SetFTP_Ordner(Grundlagen99995TXT(mid, KeyFTPDirectory, QString()));
        SetFTP_Passive(Grundlagen99995Bool(mid, KeyFTPPassive, true));
        SetFTP_UseSSH(Grundlagen99995Bool(mid, KeyFTPuseSSH, false));
    } else {
        SetFTP_EigenerFTP(false);
        SetFTP_Server(platform::config::defaultFtpHost());
        SetFTP_User(platform::config::defaultFtpUser());
        SetFTP_Kennwort(FTPStandardKennwort);
        SetFTP_Port(FTPStandardPort);
        SetFTP_Ordner(FTPStandardOrdner);
        SetFTP_Passive(true);
        SetFTP_UseSSH(false);
    }

    // A company on the default server may still encrypt its files.
    SetFTP_AESVerwenden(Grundlagen99995Bool(mid, KeyFTPAESverwenden, false));
    SetFTP_AESKey(standard.Entschluesseln(Grundlagen99995TXT(mid, KeyFTPAESKey, QString())));
}
