#pragma once
// The ways the cloud stand-in misbehaves on purpose, in one place: tests set
// them (all may be changed while the server runs), the request handlers ask
// them. reset() brings back normal behaviour.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace cloud {

class FaultPlan {
public:
    // How a response is lost after the server has committed a statement.
    enum class DropMode {
        ErrorStatus,     // the statement is committed, the client gets HTTP 500
        CloseConnection, // the statement is committed, the connection closes without an answer
    };

    // What becomes of one statement of the remote-database service.
    struct StatementFault {
        bool fail = false; // it fails with an error, without running
        bool drop = false; // it runs and is committed, then its answer is lost
        DropMode dropMode = DropMode::ErrorStatus;
    };

    // A base path ("Version3b" or "Version3a") that answers 503 to everything.
    void setBasePathDown(const QString &version, bool down);
    bool pathDown(const std::string &version) const;
    // The body of the ping answer ("OK" by default).
    void setPingAnswer(const QByteArray &body);
    QByteArray pingAnswer() const;
    // The version endpoint answers 500.
    void setVersionEndpointFails(bool fails);
    bool versionEndpointFails() const;

    // The statement with this number (counted by the server from its start)
    // fails once; 0 switches it off.
    void failStatementNumber(int number);
    // The next statement runs and is committed, then its answer is lost.
    void dropNextResponseAfterCommit(DropMode mode);
    // The fault of the statement with this number; a fault that hits it is
    // used up.
    StatementFault takeStatementFault(int number);

    // Every answer of the remote-database service waits this long first.
    void setResponseDelayMs(int ms);
    // Waits that long, in slices, so a stopping server is not held up.
    void delay(const std::atomic<bool> &stopping);
    // Requests that have arrived at that wait so far.
    int delayedCount() const { return m_delayedCount; }

    // JSON statement answers are gzip-compressed for a client that accepts
    // it (on by default).
    void setCompression(bool on) { m_compression.store(on); }
    bool compression() const { return m_compression.load(); }
    // Row statements are answered in the binary form to a client that asks
    // for it (on by default).
    void setBinaryAnswers(bool on) { m_binaryAnswers.store(on); }
    bool binaryAnswers() const { return m_binaryAnswers.load(); }

    // Statements whose SQL contains this text (empty: none) wait before they
    // run until releaseHeld().
    void holdStatementsContaining(const QString &text);
    // Waits while the statement's SQL contains the hold text, until the hold
    // is released or the server stops.
    void holdIfMatching(const QString &sql, const std::atomic<bool> &stopping);
    void releaseHeld();
    // Statements that have arrived at the hold so far.
    int heldCount() const { return m_heldCount; }

    // Normal behaviour again (the counters of delayed and held statements stay).
    void reset();

private:
    mutable std::mutex m_lock;
    bool m_down3a = false;
    bool m_down3b = false;
    QByteArray m_pingAnswer = "OK";
    bool m_versionFails = false;
    int m_failAt = 0;
    bool m_drop = false;
    DropMode m_dropMode = DropMode::ErrorStatus;

    std::atomic<int> m_delayMs{0};
    std::atomic<int> m_delayedCount{0};
    std::atomic<bool> m_compression{true};
    std::atomic<bool> m_binaryAnswers{true};

    QString m_holdText;
    std::condition_variable m_holdCv;
    std::mutex m_holdLock;
    std::atomic<int> m_heldCount{0};
};

} // namespace cloud
