#pragma once
// A pyftpdlib server that sends downloads slowly (bytes per second), so a
// test can cancel a transfer or cut the connection while it runs.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class DrosselFtp {
public:
    DrosselFtp() = default;
    ~DrosselFtp();
    DrosselFtp(const DrosselFtp &) = delete;
    DrosselFtp &operator=(const DrosselFtp &) = delete;

    // User "tester", password "geheim".
    bool start(int bytesProSekunde);
    // Any thread: kills the server and with it every connection.
    void toeten();
    int port() const { return m_port; }
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }

private:
    QTemporaryDir m_dir;
    QProcess m_p;
    int m_port = 0;
};
