#include "platform/remotedb.h"

#include "platform/http.h"
#include "platform/remotedb_answer.h"
#include "platform/remotedb_binary.h"
#include "platform/remotedb_wire.h"
#include "platform/sql.h"

#include <QJsonArray>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <utility>

namespace platform::remotedb {

namespace {

QString endpoint(const QString &uri, const char *name)
{
    QString u = uri;
    if (!u.endsWith(u'/'))
        u += u'/';
    return u + QLatin1String(name);
}

QString errorText(const http::Response &r)
{
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    if (doc.isObject()) {
        const QString msg = doc.object().value(QStringLiteral("error")).toString();
        if (!msg.isEmpty())
            return msg;
    }
    const QString body = QString::fromUtf8(r.body.left(200)).trimmed();
    return body.isEmpty() ? QStringLiteral("HTTP status %1").arg(r.status)
                          : QStringLiteral("HTTP status %1: %2").arg(r.status).arg(body);
}

// A gateway or an overloaded host that answers for a service it cannot
// reach: the service itself did not answer.
bool isGatewayError(int status)
{
    return status == 502 || status == 503 || status == 504;
}

// The body of a 200 answer; throws RemoteError on anything else.
QByteArray postRaw(http::Request req, const QString &url, const QByteArray &body)
{
    req.method = QStringLiteral("POST");
    req.url = url;
    req.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    req.body = body;
    http::Response r = http::send(req);
    if (!r.transportOk)
        throw RemoteError(QStringLiteral("no answer from %1: %2").arg(url, http::failureReason(r)),
                          r.certificateRefused ? RemoteError::Art::Certificate : RemoteError::Art::Unreachable);
    if (r.status != 200)
        throw RemoteError(errorText(r),
                          isGatewayError(r.status) ? RemoteError::Art::Unreachable : RemoteError::Art::Answered);
    return std::move(r.body);
}

// The connect request: small, so its whole time is bounded.
http::Request connectRequest(const Database &db)
{
    http::Request req;
    req.timeoutMs = db.timeoutMs();
    req.abort = db.abortCheck();
    return req;
}

// A statement: bounded in reaching the host and in stalling, not in total.
// A row statement asks for the binary answer, which a page's scrambled
// texts take as raw bytes instead of hex in JSON; a host that does not
// know it answers JSON, which is read as before.
http::Request statementRequest(const Database &db, bool wantRows)
{
    http::Request req;
    if (wantRows)
        req.headers.append({QByteArrayLiteral("Accept"),
                            QByteArray(wire::kBinaryMediaType) + QByteArrayLiteral(", application/json")});
    req.timeoutMs = 0;
    req.connectTimeoutMs = db.timeoutMs();
    req.lowSpeedBytesPerSec = Database::kLowSpeedBytesPerSec;
    req.lowSpeedSecs = Database::kLowSpeedSecs;
    req.abort = db.abortCheck();
    return req;
}

QJsonObject post(const http::Request &req, const QString &url, const QJsonObject &body)
{
    const QByteArray answer = postRaw(req, url, wire::requestText(body));
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        throw RemoteError(QStringLiteral("unreadable answer from %1").arg(url));
    const QJsonObject o = doc.object();
    if (o.contains(QStringLiteral("error")))
        throw RemoteError(o.value(QStringLiteral("error")).toString());
    return o;
}

} // namespace

// Database

void Database::connect()
{
    m_connected = false;
    if (m_uri.isEmpty())
        throw RemoteError(QStringLiteral("no server address"));
    const QJsonObject answer =
        post(connectRequest(*this), endpoint(m_uri, "connect"),
             QJsonObject{{QStringLiteral("user"), m_user}, {QStringLiteral("password"), m_password}});
    if (!answer.value(QStringLiteral("ok")).toBool())
        throw RemoteError(QStringLiteral("the server refused the account"));
    m_connected = true;
}

// Query

void Query::setSql(const QString &sql)
{
    close();
    if (sql != m_sql)
        m_sqlParamNames = sql::parameterNames(sql);
    m_sql = sql;
}

bool Query::occurs(const QString &name) const
{
    const QString bare = m_params.bareName(name);
    for (const QString &n : m_sqlParamNames)
        if (n.compare(bare, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void Query::setParam(const QString &name, const QVariant &value)
{
    if (m_sql.isEmpty())
        m_uncheckedNames << name;
    else if (!occurs(name))
        throw RemoteError(QStringLiteral("parameter '%1' does not occur in [%2]").arg(name, m_sql));
    m_params.set(name, value);
}

void Query::open()
{
    run(true);
}

void Query::execSql()
{
    run(false);
}

void Query::close()
{
    m_result.clear();
}

void Query::run(bool wantRows)
{
    close();
    m_rowsAffected = 0;
    if (!m_db)
        throw RemoteError(QStringLiteral("query has no database"));
    if (!m_db->connected())
        throw RemoteError(QStringLiteral("not connected to the remote database"));

    for (const QString &n : std::exchange(m_uncheckedNames, {}))
        if (!occurs(n))
            throw RemoteError(QStringLiteral("parameter '%1' does not occur in [%2]").arg(n, m_sql));
    // Values kept from an earlier SQL stay for a later one that names them
    // again, and are not sent with this one.
    QJsonArray params;
    for (const auto &p : m_params.items())
        if (occurs(p.first))
            params.append(wire::encodeParam(p.first, p.second));
    const QJsonObject body{{QStringLiteral("user"), m_db->userName()},
                           {QStringLiteral("password"), m_db->password()},
                           {QStringLiteral("sql"), m_sql},
                           {QStringLiteral("mode"), wantRows ? QStringLiteral("rows") : QStringLiteral("exec")},
                           {QStringLiteral("params"), params}};
    // The answer is read straight into rows: a page is megabytes.
    const QString url = endpoint(m_db->serverUri(), "query");
    const QByteArray answer = postRaw(statementRequest(*m_db, wantRows), url, wire::requestText(body));
    wire::Result result;
    if (!wire::readResult(answer, result))
        throw RemoteError(QStringLiteral("unreadable answer from %1").arg(url));
    if (result.hasError)
        throw RemoteError(result.error);

    m_rowsAffected = result.rowsAffected;
    if (!wantRows)
        return;
    m_result.setResult(std::move(result.columns), std::move(result.rows));
}

Field Query::fieldByName(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw RemoteError(QStringLiteral("field '%1' not found").arg(name));
    return m_result.field(i);
}

Field Query::fields(int index) const
{
    if (!m_result.validIndex(index))
        throw RemoteError(QStringLiteral("field index %1 out of range").arg(index));
    return m_result.field(index);
}

} // namespace platform::remotedb
