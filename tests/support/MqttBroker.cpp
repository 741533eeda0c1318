/*
 * Runs a mosquitto broker for tests as a child process on a loopback port. start() finds the
 * program, writes a config for one anonymous listener without persistence, launches it with output
 * appended to a log, then polls with plain TCP connects until the port answers. stop() asks it to
 * terminate and kills it only if it is still running after five seconds.
 */
#include "support/MqttBroker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Port 0 makes the kernel choose a free port, read back with getsockname; 0 means failure.
int freierPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// A successful TCP connect is taken as the broker accepting clients; the socket is closed at once.
bool nimmtAn(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const sockaddr_in a = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

QString brokerProgramm()
{
    // The usual install paths are checked first, then the search path; empty when none is found.
    for (const char *p : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto"})
        if (QFile::exists(QLatin1String(p)))
            return QLatin1String(p);
    return QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
}

} // namespace

MqttBroker::MqttBroker() = default;

MqttBroker::~MqttBroker()
{
    stop();
}

bool MqttBroker::start(QString *error)
{
    const QString programm = brokerProgramm();
    if (programm.isEmpty()) {
        if (error)
            *error = QStringLiteral("mosquitto is not installed (scripts/install-deps.sh)");
        return false;
    }
    // A port chosen once is kept, so a later start() listens on the same port.
    if (m_port == 0)
        m_port = freierPort();
    const QString conf = m_dir.filePath(QStringLiteral("mosquitto.conf"));
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence false\n").arg(m_port).toUtf8());
    f.close();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("broker.log")), QIODevice::Append);
    m_process.start(programm, {QStringLiteral("-c"), conf});
    if (!m_process.waitForStarted(5000)) {
        if (error)
            *error = QStringLiteral("mosquitto did not start");
        return false;
    }
    QElapsedTimer t;
    t.start();
    // Polls every 50 ms for up to 10 s, leaving early when the broker has already exited.
    while (t.elapsed() < 10000) {
        if (nimmtAn(m_port))
            return true;
        if (m_process.state() != QProcess::Running)
            break;
        QThread::msleep(50);
    }
    if (error)
        *error = QStringLiteral("mosquitto does not accept connections on port %1").arg(m_port);
    stop();
    return false;
}

void MqttBroker::stop()
{
    // Nothing to do when the broker is not running, so stop() may be called repeatedly.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
