// The document FTP account of the current company: its own server from its
// settings rows, or the built-in default account.

#include "platform/config.h"
#include "store/dm1.h"
#include "tables/classMeineVerschluesselung.h"

void Tdm::DokumenteSetFTPDaten()
{
    const int mid = session.LoginMandantID;
    const TVerschluesseln standard = TVerschluesseln::CreateWithStandart();

    TFTPKonto k;
    if (Grundlagen99995Bool(mid, KeyFTPEigener, false)) {
        k.EigenerFTP = true;
        k.Server = Grundlagen99995TXT(mid, KeyFTPServer, QString());
        k.User = Grundlagen99995TXT(mid, KeyFTPUser, QString());
        k.Kennwort = standard.Entschluesseln(Grundlagen99995TXT(mid, KeyFTPPassword, QString()));
        k.Port = Grundlagen99995TXT(mid, KeyFTPPort, QString());
        k.Ordner = Grundlagen99995TXT(mid, KeyFTPDirectory, QString());
        k.Passive = Grundlagen99995Bool(mid, KeyFTPPassive, true);
        k.UseSSH = Grundlagen99995Bool(mid, KeyFTPuseSSH, false);
    } else {
        k.EigenerFTP = false;
        k.Server = platform::config::defaultFtpHost();
        k.User = platform::config::defaultFtpUser();
        k.Kennwort = FTPStandardKennwort;
        k.Port = FTPStandardPort;
        k.Ordner = FTPStandardOrdner;
        k.Passive = true;
        k.UseSSH = false;
    }

    // A company on the default server may still encrypt its files.
    k.AESVerwenden = Grundlagen99995Bool(mid, KeyFTPAESverwenden, false);
    k.AESKey = standard.Entschluesseln(Grundlagen99995TXT(mid, KeyFTPAESKey, QString()));
    SetFTPKonto(k);
}
