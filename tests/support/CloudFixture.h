#pragma once
// The cloud stand-in in-process on a free loopback port over a temporary
// SQLite file, with SORVANTO_CLOUD pointing the client at it while the
// fixture lives (the previous value comes back afterwards).

#include "cloud/CloudServer.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace platform::remotedb {
class Database;
}

class CloudFixture {
public:
    // Starts the server at once unless told otherwise; check started().
    explicit CloudFixture(bool startNow = true);
    ~CloudFixture();
    CloudFixture(const CloudFixture &) = delete;
    CloudFixture &operator=(const CloudFixture &) = delete;

    bool start(int port = 0);
    void stop();
    bool started() const { return m_server && m_server->running(); }

    cloud::CloudServer &server() { return *m_server; }
    cloud::CloudStore &store() { return m_server->store(); }
    QString baseUrl() const { return m_server->baseUrl(); }
    QString dir() const { return m_dir.path(); }

    // The remote-database URIs of the two base paths.
    QString remoteDbUrlB() const;
    QString remoteDbUrlA() const;
    // Sets the built-in account and the URI on db and connects (throws RemoteError).
    static void connectClient(platform::remotedb::Database &db, const QString &uri, int timeoutMs = 5000);

    // A loopback address on which nothing listens.
    static QString deadBaseUrl();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<cloud::CloudServer> m_server;
    QByteArray m_oldCloud;
    bool m_hadCloud = false;
};
