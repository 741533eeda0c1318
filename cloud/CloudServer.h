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
// from the server tables of a CloudStore. The test switches below make it
// misbehave on purpose.

#include "CloudStore.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace cloud {

class CloudServer {
public:
    // How a response is lost after the server has committed a statement.
    enum class DropMode {
        ErrorStatus,     // the statement is committed, the client gets HTTP 500
        CloseConnection, // the statement is committed, the connection closes without an answer
    };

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

    // test switches (all may be changed while the server runs)
    // A base path ("Version3b" or "Version3a") that answers 503 to everything.
    void setBasePathDown(const QString &version, bool down);
    // The body of the ping answer ("OK" by default).
    void setPingAnswer(const QByteArray &body);
    // The version endpoint answers 500.
    void setVersionEndpointFails(bool fails);
    // The n-th statement from now (1 = the next one) fails once with an
    // error, without running; 0 switches it off.
    void failStatementAt(int n);
    // The next statement runs and is committed, then its answer is lost.
    void dropNextResponseAfterCommit(DropMode mode = DropMode::ErrorStatus);
    // Every answer of the remote-database service waits this long first.
    void setResponseDelayMs(int ms);
    // Requests that have arrived at that wait so far (a client now waits
    // for its answer).
    int delayedCount() const { return m_delayedCount; }
    // JSON statement answers are sent gzip-compressed to a client that
    // accepts it (on by default); binary ones never are.
    void setCompression(bool on);
    // Row statements are answered in the binary form to a client that asks
    // for it (on by default); off, the stand-in answers JSON only, as a host
    // that does not know the binary form.
    void setBinaryAnswers(bool on);
    // Bytes of statement answer bodies before and after compression.
    qint64 answerBytesRaw() const { return m_bytesRaw.load(); }
    qint64 answerBytesSent() const { return m_bytesSent.load(); }
    // Statements received by the remote-database service (failed ones too).
    int statementCount() const { return m_statements; }
    void resetStatementCount() { m_statements = 0; }
    // Statements whose SQL contains this text (empty: none) wait before they
    // run until releaseHeld(), so a statement can be held in flight.
    void holdStatementsContaining(const QString &text);
    // Lets every held statement (and every later one) run, reads held open
    // by CloudStore::holdReadsContaining too.
    void releaseHeld();
    // Statements that have arrived at the hold so far.
    int heldCount() const { return m_heldCount; }
    // Resets every switch to normal behaviour.
    void resetSwitches();

private:
    bool pathDown(const std::string &version) const;
    void handleRemoteDb(const httplib::Request &req, httplib::Response &res);
    void handleSparkle(const httplib::Request &req, httplib::Response &res);
    void delay();

    std::unique_ptr<CloudStore> m_store;
    std::unique_ptr<httplib::Server> m_http;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopping{false};
    int m_port = 0;
    QString m_host;

    mutable std::mutex m_switchLock;
    bool m_down3a = false;
    bool m_down3b = false;
    QByteArray m_pingAnswer = "OK";
    bool m_versionFails = false;
    int m_failAt = 0;
    bool m_drop = false;
    DropMode m_dropMode = DropMode::ErrorStatus;
    QString m_updateVersion;
    std::atomic<int> m_delayMs{0};
    QString m_holdText;
    std::condition_variable m_holdCv;
    std::mutex m_holdLock;
    std::atomic<int> m_heldCount{0};
    std::atomic<int> m_delayedCount{0};
    std::atomic<int> m_statements{0};
    std::atomic<bool> m_compression{true};
    std::atomic<bool> m_binaryAnswers{true};
    std::atomic<qint64> m_bytesRaw{0};
    std::atomic<qint64> m_bytesSent{0};
};

} // namespace cloud
