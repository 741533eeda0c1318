#pragma once
// The text cipher: UTF-8 bytes scrambled with a 16-bit key stream and written
// as upper-case hex. With the built-in standard keys it protects stored
// passwords and the launch parameter; with a company's three numbers it
// protects field values between device and server.

#include <QByteArray>
#include <QString>

class TVerschluesseln {
public:
    TVerschluesseln(int iKey1, int iKey2, int iMasterKey, bool WithCompression = false);
    static TVerschluesseln CreateWithStandart();

    QString Verschluesseln(const QString &S) const;
    QString Entschluesseln(const QString &S) const;

    // The key stream on raw bytes (the scrambled form before hex writing).
    QByteArray ScrambleBytes(const QByteArray &plain) const;

private:
    int FKey1;
    int FKey2;
    int FMasterKey;
};
