#pragma once

// The document FTP account of a company: filled by the data module from the
// company's settings and copied whole into each sync run, list form and file
// download.

#include <QString>

struct TFTPKonto {
    bool EigenerFTP = false; // the company uses its own server
    QString Server;
    QString User;
    QString Kennwort;
    QString Port; // decimal text
    QString Ordner;
    bool AESVerwenden = false;
    QString AESKey;
    // Carried with the account; every transfer uses passive mode and plain FTP.
    bool Passive = false;
    bool UseSSH = false;

    bool operator==(const TFTPKonto &) const = default;
};

// The FTP_ properties over one account, for the classes that carry one (the
// data module and the sync run).
class TFTPKontoEigenschaften {
public:
    const TFTPKonto &FTPKonto() const { return FFTP; }
    void SetFTPKonto(const TFTPKonto &v) { FFTP = v; }
    bool FTP_EigenerFTP() const { return FFTP.EigenerFTP; }
    void SetFTP_EigenerFTP(bool v) { FFTP.EigenerFTP = v; }
    const QString &FTP_Server() const { return FFTP.Server; }
    void SetFTP_Server(const QString &v) { FFTP.Server = v; }
    const QString &FTP_User() const { return FFTP.User; }
    void SetFTP_User(const QString &v) { FFTP.User = v; }
    const QString &FTP_Kennwort() const { return FFTP.Kennwort; }
    void SetFTP_Kennwort(const QString &v) { FFTP.Kennwort = v; }
    const QString &FTP_Port() const { return FFTP.Port; }
    void SetFTP_Port(const QString &v) { FFTP.Port = v; }
    const QString &FTP_Ordner() const { return FFTP.Ordner; }
    void SetFTP_Ordner(const QString &v) { FFTP.Ordner = v; }
    bool FTP_AESVerwenden() const { return FFTP.AESVerwenden; }
    void SetFTP_AESVerwenden(bool v) { FFTP.AESVerwenden = v; }
    const QString &FTP_AESKey() const { return FFTP.AESKey; }
    void SetFTP_AESKey(const QString &v) { FFTP.AESKey = v; }
    bool FTP_Passive() const { return FFTP.Passive; }
    void SetFTP_Passive(bool v) { FFTP.Passive = v; }
    bool FTP_UseSSH() const { return FFTP.UseSSH; }
    void SetFTP_UseSSH(bool v) { FFTP.UseSSH = v; }

protected:
    TFTPKonto FFTP;
};
