/*
 * Builds a loopback HTTPS server in its constructor, one step after another: a temporary folder, a
 * self-signed certificate and key written there by the openssl program, a cpp-httplib SSLServer
 * loaded from them, a bound port, then a thread running the listen loop. A step that fails writes
 * its reason to m_fehler and returns, leaving m_port at 0. The destructor stops the server and
 * joins the thread.
 */
#include "support/TlsHost.h"

#include <httplib.h>

#include <QFile>
#include <QProcess>

#include <chrono>

TlsHost::TlsHost()
{
    if (!m_dir.isValid()) {
        m_fehler = QStringLiteral("no temporary folder");
        return;
    }
    // An EC key: made in a moment, unlike RSA.
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), certFile()});
    // Waits up to 30 s; a timeout, a crash and a non-zero exit all count as failure, and the
    // merged output becomes the reason.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        m_fehler = QStringLiteral("openssl req failed: ") + QString::fromLocal8Bit(openssl.readAll());
        return;
    }
    m_server =
        std::make_unique<httplib::SSLServer>(QFile::encodeName(certFile()).constData(),
                                             QFile::encodeName(m_dir.filePath(QStringLiteral("key.pem"))).constData());
    if (!m_server->is_valid()) {
        m_fehler = QStringLiteral("the TLS server does not take the certificate");
        return;
    }
    const auto ok = [](const httplib::Request &, httplib::Response &res) { res.set_content("OK", "text/plain"); };
    m_server->Get(".*", ok);
    m_server->Post(".*", ok);
    // Binding first yields the port now, while listening starts later on the thread.
    const int port = m_server->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        m_fehler = QStringLiteral("no free port");
        return;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() ends only a server that has begun to listen: one stopped
    // earlier would listen for ever and the destructor would wait on it.
    for (int i = 0; i < 5000 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!m_server->is_running()) {
        m_fehler = QStringLiteral("the TLS server does not listen");
        m_server->stop();
        return;
    }
    // Set last, so a port above zero means every step above succeeded.
    m_port = port;
}

TlsHost::~TlsHost()
{
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString TlsHost::baseUrl() const
{
    // With no port this gives ":0", since m_port stays 0 after a failure.
    return QStringLiteral("https://127.0.0.1:%1").arg(m_port);
}

QString TlsHost::certFile() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
}
