/*
 * Hosts the cloud server in-process over a SQLite file in the fixture's temporary directory, and
 * points the cloud environment variable at its base URL while the fixture lives. The constructor
 * saves the variable's earlier state before any start can overwrite it. The destructor stops the
 * server and then restores or unsets the variable. The URL helpers and connectClient all build on
 * baseUrl.
 */
#include "CloudFixture.h"

#include "platform/config.h"
#include "platform/remotedb.h"

CloudFixture::CloudFixture(bool startNow)
{
    // Presence is kept apart from the value, so a variable that was unset is unset again rather
    // than set to an empty string.
    m_hadCloud = qEnvironmentVariableIsSet("SORVANTO_CLOUD");
    m_oldCloud = qgetenv("SORVANTO_CLOUD");
    m_server = std::make_unique<cloud::CloudServer>(m_dir.filePath(QStringLiteral("cloud.sqlite")));
    if (startNow)
        start();
}

CloudFixture::~CloudFixture()
{
    stop();
    m_server.reset();
    if (m_hadCloud)
        qputenv("SORVANTO_CLOUD", m_oldCloud);
    else
        qunsetenv("SORVANTO_CLOUD");
}

bool CloudFixture::start(int port)
{
    if (!m_server->start(port))
        return false;
    qputenv("SORVANTO_CLOUD", m_server->baseUrl().toUtf8());
    return true;
}

void CloudFixture::stop()
{
    if (m_server)
        m_server->stop();
}

QString CloudFixture::remoteDbUrlB() const
{
    return m_server->baseUrl() + QStringLiteral("/sorvanto/remotedb/Version3b/");
}

QString CloudFixture::remoteDbUrlA() const
{
    return m_server->baseUrl() + QStringLiteral("/sorvanto/remotedb/Version3a/");
}

void CloudFixture::connectClient(platform::remotedb::Database &db, const QString &uri, int timeoutMs)
{
    db.setUserName(QString::fromLatin1(platform::config::kRemoteDbUser));
    db.setPassword(QString::fromLatin1(platform::config::kRemoteDbPassword));
    db.setServerUri(uri);
    db.setTimeoutMs(timeoutMs);
    db.connect();
}

QString CloudFixture::deadBaseUrl()
{
    // A port that was free a moment ago: bind, note it, let it go.
    QTemporaryDir dir;
    cloud::CloudServer probe(dir.filePath(QStringLiteral("probe.sqlite")));
    if (!probe.start(0))
        return QStringLiteral("http://127.0.0.1:9");
    const QString url = probe.baseUrl();
    probe.stop();
    return url;
}
