#pragma once
// A real FTP server for tests: Debian's pyftpdlib as a child process on a free
// loopback port, serving a fresh temporary folder with one read/write user.
// start() returns once the server accepts the user's login; the destructor
// (or stop()) kills it and removes the folder. setPermissions() restricts the
// user to pyftpdlib's permission letters (e.g. "elmw": change folders, list,
// make folders and store, but neither rename nor delete).

#include "platform/ftp.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class FtpServer {
public:
    explicit FtpServer(const QString &user = QStringLiteral("tester"),
                       const QString &password = QStringLiteral("geheim"));
    ~FtpServer();
    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;

    // pyftpdlib's permission letters for the user; empty (the default) means
    // full read/write rights. Takes effect at the next start().
    void setPermissions(const QString &perm) { m_perm = perm; }
    QString permissions() const { return m_perm; }

    // Starts the server (a few attempts on fresh ports); false with a reason on failure.
    bool start(QString *error = nullptr);
    void stop();

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString portText() const { return QString::number(m_port); }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    // The served folder (the login folder of the user) and a path inside it.
    QString rootDir() const;
    QString localPath(const QString &relative) const;
    // The server's own log (stdout and stderr), for diagnosing a failing test.
    QString logFile() const;

    // The account of this server for platform::ftp::Client (passive mode).
    platform::ftp::Account account() const;

    // A port on 127.0.0.1 that nobody listens on at the moment.
    static int freePort();

private:
    QString m_user;
    QString m_password;
    QString m_perm;
    int m_port = 0;
    std::unique_ptr<QTemporaryDir> m_root;
    QTemporaryDir m_logDir;
    std::unique_ptr<QProcess> m_process;
};
