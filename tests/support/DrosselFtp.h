#pragma once
// A pyftpdlib server that sends downloads (or takes uploads) slowly, in bytes
// per second, so a test can cancel a transfer or cut the connection while it
// runs.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class DrosselFtp {
public:
    DrosselFtp() = default;
    ~DrosselFtp();
    DrosselFtp(const DrosselFtp &) = delete;
    DrosselFtp &operator=(const DrosselFtp &) = delete;

    enum Richtung { Download, Upload };
    // User "tester", password "geheim"; only transfers in the given direction are slowed.
    bool start(int bytesProSekunde, Richtung gedrosselt = Download);
    // Any thread: kills the server and with it every connection.
    void toeten();
    int port() const { return m_port; }
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }

private:
    QTemporaryDir m_dir;
    QProcess m_p;
    int m_port = 0;
};
