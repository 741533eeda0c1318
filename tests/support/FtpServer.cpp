/*
 * Runs a real FTP server for tests as a Python pyftpdlib child process on a loopback port, serving
 * a temporary folder to one user. start() picks a fresh folder and port, launches the server with
 * either the module's command line or a small authorizer script, then probes with
 * platform::ftp::Client until a connect succeeds. stop() only kills the process; the served folder
 * stays readable until the next start() replaces it or the object is destroyed. account() builds
 * the client settings for the same host, port and user.
 */
#include "support/FtpServer.h"

#include <QDeadlineTimer>
#include <QDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

FtpServer::FtpServer(const QString &user, const QString &password) : m_user(user), m_password(password) {}

FtpServer::~FtpServer()
{
    stop();
}

// Binding to port 0 lets the kernel choose an unused port, which getsockname then reads back; 0
// means socket, bind or lookup failed. The socket is closed before the server binds, so the port
// may be taken in between, and start() covers that with fresh attempts.
int FtpServer::freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool FtpServer::start(QString *error)
{
    // Stopping first means a second start() replaces a running server instead of leaving it
    // behind.
    stop();
    QString reason;
    // Each of the three attempts gets a new folder and port; reason keeps only the latest failure
    // for the caller.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_root = std::make_unique<QTemporaryDir>();
        m_port = freePort();
        // The log folder is checked too, since the process output is appended to a file inside it.
        if (!m_root->isValid() || m_port == 0 || !m_logDir.isValid()) {
            reason = QStringLiteral("no temporary folder or free port");
            continue;
        }
        m_process = std::make_unique<QProcess>();
        m_process->setProgram(QStringLiteral("/usr/bin/python3"));
        // Empty permissions use the module's command line, where -w grants full write access.
        if (m_perm.isEmpty()) {
            m_process->setArguments({QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"), host(),
                                     QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-w"),
                                     QStringLiteral("-d"), m_root->path(), QStringLiteral("-u"), m_user,
                                     QStringLiteral("-P"), m_password});
        } else {
            // The command line knows only full rights; a restricted user needs
            // the library's authorizer. Values travel as arguments, not code.
            static const char *skript = "import sys\n"
                                        "from pyftpdlib.authorizers import DummyAuthorizer\n"
                                        "from pyftpdlib.handlers import FTPHandler\n"
                                        "from pyftpdlib.servers import FTPServer\n"
                                        "host, port, root, user, pw, perm = sys.argv[1:7]\n"
                                        "a = DummyAuthorizer()\n"
                                        "a.add_user(user, pw, root, perm=perm)\n"
                                        "h = FTPHandler\n"
                                        "h.authorizer = a\n"
                                        "FTPServer((host, int(port)), h).serve_forever()\n";
            // With -c Python sets sys.argv[0] to "-c", so these six values land in sys.argv[1:7]
            // in the order the script unpacks them: host, port, root, user, password, permissions.
            m_process->setArguments({QStringLiteral("-c"), QString::fromLatin1(skript), host(), QString::number(m_port),
                                     m_root->path(), m_user, m_password, m_perm});
        }
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        // Append keeps the output of every attempt in one log.
        m_process->setStandardOutputFile(logFile(), QIODevice::Append);
        m_process->start();
        if (!m_process->waitForStarted(10000)) {
            reason = QStringLiteral("cannot start pyftpdlib: %1").arg(m_process->errorString());
            m_process.reset();
            continue;
        }
        platform::ftp::Account acc = account();
        // A 1 s connect timeout keeps each probe short, so many probes fit in the 15 s deadline.
        acc.connectTimeoutMs = 1000;
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
            platform::ftp::Client probe(acc);
            if (probe.connect()) {
                probe.disconnect();
                return true;
            }
            reason = probe.errorString();
            // The 100 ms wait is the pause between probes and also updates the state when the
            // server has exited.
            m_process->waitForFinished(100); // also notices an early exit (port taken)
        }
        // Only a process that has exited points at its log; otherwise the last client error stays
        // the reason.
        if (m_process->state() != QProcess::Running)
            reason = QStringLiteral("pyftpdlib exited (see %1)").arg(logFile());
        stop();
    }
    if (error)
        *error = reason;
    return false;
}

void FtpServer::stop()
{
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }
}

QString FtpServer::rootDir() const
{
    return m_root ? m_root->path() : QString();
}

QString FtpServer::localPath(const QString &relative) const
{
    return QDir(rootDir()).filePath(relative);
}

QString FtpServer::logFile() const
{
    return m_logDir.filePath(QStringLiteral("pyftpdlib.log"));
}

platform::ftp::Account FtpServer::account() const
{
    platform::ftp::Account a;
    a.host = host();
    a.port = m_port;
    a.user = m_user;
    a.password = m_password;
    // The client always uses passive mode against this server.
    a.passive = true;
    return a;
}
