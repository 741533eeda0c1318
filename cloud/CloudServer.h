#pragma once
// The local stand-in of the cloud host: an HTTP server on loopback that
// serves, under both base paths "Version3b" and "Version3a",
//   /sorvanto/remotedb/<version>/connect, .../query   the remote-database
//       protocol of platform/remotedb.h, with the built-in account only;
//   /sorvanto/sparkle/<version>/ping/                 POST "ping" -> 200 "OK";
//   /sorvanto/sparkle/<version>/GetSyncVersionOnServer/
//       headers "MandantID" and "KEY" -> 200 with header "iResult" = the
//       company's definition version (403 on a wrong key, 404 for an unknown
//       company);
//   /update/Sorvanto-WindowsClient/Sorvanto_LiveUpdate.INF
//       the update server's info file naming setUpdateVersion()'s version
//       (404 while none is set);
// from the server tables of a CloudStore. Its fault plan (set through the
// test switches below) makes it misbehave on purpose.

#include "CloudStore.h"
#include "FaultPlan.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

class QJsonObject;

namespace cloud {

class CloudServer {
public:
    using DropMode = FaultPlan::DropMode;

    explicit CloudServer(const QString &databasePath);
    ~CloudServer();
    CloudServer(const CloudServer &) = delete;
    CloudServer &operator=(const CloudServer &) = delete;

    // Listens on host:port; port 0 picks a free port. False when it cannot bind.
    bool start(int port = 0, const QString &host = QStringLiteral("127.0.0.1"));
    void stop();
    bool running() const { return m_running; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>", the value for SORVANTO_CLOUD.
    QString baseUrl() const;

    CloudStore &store() { return *m_store; }

    // The version that the update info file offers; empty: no info file.
    void setUpdateVersion(const QString &version);

    // test switches: thin forwards to the fault plan (FaultPlan.h says what
    // each does)
    void setBasePathDown(const QString &version, bool down) { m_faults.setBasePathDown(version, down); }
    void setPingAnswer(const QByteArray &body) { m_faults.setPingAnswer(body); }
    void setVersionEndpointFails(bool fails) { m_faults.setVersionEndpointFails(fails); }
    // The n-th statement from now (1 = the next one) fails once with an
    // error, without running; 0 switches it off.
    void failStatementAt(int n) { m_faults.failStatementNumber(n > 0 ? m_statements + n : 0); }
    void dropNextResponseAfterCommit(DropMode mode = DropMode::ErrorStatus)
    {
        m_faults.dropNextResponseAfterCommit(mode);
    }
    void setResponseDelayMs(int ms) { m_faults.setResponseDelayMs(ms); }
    int delayedCount() const { return m_faults.delayedCount(); }
    void setCompression(bool on) { m_faults.setCompression(on); }
    void setBinaryAnswers(bool on) { m_faults.setBinaryAnswers(on); }
    void holdStatementsContaining(const QString &text) { m_faults.holdStatementsContaining(text); }
    // Lets every held statement (and every later one) run, reads held open
    // by CloudStore::holdReadsContaining too.
    void releaseHeld();
    int heldCount() const { return m_faults.heldCount(); }
    // Resets every switch to normal behaviour.
    void resetSwitches();

    // Bytes of statement answer bodies before and after compression.
    qint64 answerBytesRaw() const { return m_bytesRaw.load(); }
    qint64 answerBytesSent() const { return m_bytesSent.load(); }
    // Statements received by the remote-database service (failed ones too).
    int statementCount() const { return m_statements; }
    void resetStatementCount() { m_statements = 0; }

private:
    // A statement's outcome: rows written straight from SQLite, or a result.
    struct StatementAnswer {
        StatementResult result;
        std::optional<std::string> direct;
    };

    bool pathDown(const std::string &version) const { return m_faults.pathDown(version); }
    void handleRemoteDb(const httplib::Request &req, httplib::Response &res);
    void handleStatement(const httplib::Request &req, httplib::Response &res, const QJsonObject &in);
    bool runStatement(httplib::Response &res, const QString &sql, const QVariantMap &params, bool rows, bool binary,
                      StatementAnswer &answer);
    void sendStatementAnswer(const httplib::Request &req, httplib::Response &res, StatementAnswer &answer, bool binary);
    void handleSparkle(const httplib::Request &req, httplib::Response &res);

    std::unique_ptr<CloudStore> m_store;
    std::unique_ptr<httplib::Server> m_http;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopping{false};
    int m_port = 0;
    QString m_host;

    FaultPlan m_faults;
    mutable std::mutex m_updateLock;
    QString m_updateVersion;
    std::atomic<int> m_statements{0};
    std::atomic<qint64> m_bytesRaw{0};
    std::atomic<qint64> m_bytesSent{0};
};

} // namespace cloud
