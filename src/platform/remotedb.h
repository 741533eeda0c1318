#pragma once
// Client of the cloud host's remote-database service: SQL text with named
// parameters sent over HTTP(S), rows read back by column name (without regard
// to case) or position. The wire protocol is our own JSON (with a binary
// form for row answers) and is served by the cloud stand-in under cloud/.
//
// Protocol (JSON bodies, UTF-8, every request a POST to the server URI):
//   <uri>connect  {"user", "password"}
//       200 {"ok": true, "protocol": 1}; any other answer refuses the account.
//   <uri>query    {"user", "password", "sql", "mode": "rows"|"exec",
//                  "params": [{"name", "type", "value"}, ...]}
//       type: "null", "int" (JSON integer, 64-bit exact), "float", "text",
//             "datetime" ("yyyy-MM-dd hh:mm:ss.zzz", local time), "bool",
//             "blob" (base64)
//       200 {"columns": [...], "types": [...], "rows": [[...], ...],
//            "rowsAffected": n}
//           a cell is null, a JSON integer, a JSON number, a string, a Boolean
//           or {"b64": "..."} (blob); "types" names each column's kind
//           ("int", "float", "text", "blob", "null", "mixed"), so a float
//           column's whole numbers are read back as floats.
//       an error answers a non-200 status with {"error": "message"}.
//       A "rows" statement asks with "Accept: application/x-sorvanto-rows"
//       for the binary form of the 200 answer (remotedb_binary.h), which a
//       host may give instead of the JSON one; errors are always JSON.

#include "platform/field.h"
#include "platform/rowset.h"
#include "platform/transferabbruch.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>
#include <vector>

namespace platform::remotedb {

class RemoteError : public std::runtime_error {
public:
    // Unreachable: no answer came (host not reached, silent, too slow,
    // aborted); the service did not see or did not finish the request.
    // Certificate: the host was reached, but its TLS certificate was not
    // accepted; the service saw nothing either.
    // Answered: the service answered and refused (SQL error, account, ...).
    enum class Art { Answered, Unreachable, Certificate };
    explicit RemoteError(const QString &message, Art art = Art::Answered)
        : std::runtime_error(message.toStdString()), m_art(art)
    {}
    Art art() const { return m_art; }
    bool unreachable() const { return m_art == Art::Unreachable; }
    bool certificateRefused() const { return m_art == Art::Certificate; }
    // No answer of the service came, for either reason.
    bool noAnswer() const { return m_art != Art::Answered; }

private:
    Art m_art;
};

class Database {
public:
    Database() = default;
    ~Database() = default;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void setServerUri(const QString &uri) { m_uri = uri; }
    const QString &serverUri() const { return m_uri; }
    void setUserName(const QString &u) { m_user = u; }
    void setPassword(const QString &p) { m_password = p; }
    const QString &userName() const { return m_user; }
    const QString &password() const { return m_password; }
    // The connect request's whole time and every request's time to reach
    // the host. A statement has no total time-out: it ends when fewer than
    // kLowSpeedBytesPerSec bytes per second arrive over kLowSpeedSecs
    // seconds, so a large page on a slow line still gets through.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    static constexpr int kLowSpeedBytesPerSec = 1024;
    static constexpr int kLowSpeedSecs = 30;
    // A request ends at once, with an Unreachable RemoteError, when the
    // calling thread is asked to stop (QThread::requestInterruption), the
    // program ends (platform/transferabbruch.h) or this check answers true:
    // a client used from helper threads as well names its owner's stop here.
    void setAbortCheck(AbortCheck check) { m_abort = std::move(check); }
    const AbortCheck &abortCheck() const { return m_abort; }

    // Asks the service to accept the account. Throws RemoteError when the
    // host does not answer in time or refuses the account.
    void connect();
    void disconnect() { m_connected = false; }
    bool connected() const { return m_connected; }

private:
    QString m_uri;
    QString m_user;
    QString m_password;
    int m_timeoutMs = 5000;
    bool m_connected = false;
    AbortCheck m_abort;
};

class Query {
public:
    explicit Query(Database *db = nullptr) : m_db(db) {}

    void setDatabase(Database *db) { m_db = db; }
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    // A name the SQL does not contain throws RemoteError, as the local
    // query does; only the names the SQL contains are sent.
    void setParam(const QString &name, const QVariant &value);
    void clearParams()
    {
        m_params.clear();
        m_uncheckedNames.clear();
    }

    // Throw RemoteError on any failure (not connected, transport, SQL error).
    void open();
    void execSql();
    void close();

    bool active() const { return m_result.active(); }
    bool eof() const { return m_result.eof(); }
    void next() { m_result.next(); }
    void first() { m_result.first(); }
    int recordCount() const { return m_result.recordCount(); }
    int rowsAffected() const { return m_rowsAffected; }
    int fieldCount() const { return m_result.fieldCount(); }
    const QStringList &fieldNames() const { return m_result.fieldNames(); }
    int fieldIndex(const QString &name) const { return m_result.fieldIndex(name); }
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    Field fieldByName(const QString &name) const; // throws RemoteError when absent
    Field fields(int index) const;

private:
    void run(bool wantRows);

    Database *m_db = nullptr;
    bool occurs(const QString &name) const;

    QString m_sql;
    QStringList m_sqlParamNames;
    QStringList m_uncheckedNames; // set while there was no SQL to check them against
    ParamList m_params;
    RowSet m_result;
    int m_rowsAffected = 0;
};

} // namespace platform::remotedb
