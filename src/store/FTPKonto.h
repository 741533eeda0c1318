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
