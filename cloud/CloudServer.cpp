#include "CloudServer.h"

#include "cloud/CloudJson.h"

#include "platform/config.h"
#include "platform/logging.h"
#include "platform/remotedb_binary.h"
#include "platform/remotedb_wire.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <chrono>

#include <zlib.h>

namespace cloud {

namespace {

const char *const kJson = "application/json; charset=utf-8";

void answerJson(httplib::Response &res, int status, const QJsonObject &o)
{
    res.status = status;
    const QByteArray body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    res.set_content(body.constData(), static_cast<size_t>(body.size()), kJson);
}

void answerError(httplib::Response &res, int status, const QString &message)
{
    answerJson(res, status, QJsonObject{{QStringLiteral("error"), message}});
}

// Whether a request header's list (Accept, Accept-Encoding) names a value,
// without q=0.
bool accepts(const httplib::Request &req, const char *kopfName, const QByteArray &wert)
{
    const QByteArray kopf = QByteArray::fromStdString(req.get_header_value(kopfName));
    for (const QByteArray &teil : kopf.split(',')) {
        const QList<QByteArray> stuecke = teil.split(';');
        if (stuecke.value(0).trimmed().toLower() != wert)
            continue;
        for (qsizetype i = 1; i < stuecke.size(); ++i) {
            const QByteArray p = stuecke[i].trimmed();
            if (p.startsWith("q=") && p.mid(2).toDouble() <= 0.0)
                return false;
        }
        return true;
    }
    return false;
}

bool acceptsGzip(const httplib::Request &req)
{
    return accepts(req, "Accept-Encoding", QByteArrayLiteral("gzip"));
}

bool acceptsBinary(const httplib::Request &req)
{
    return accepts(req, "Accept", QByteArray(platform::remotedb::wire::kBinaryMediaType));
}

// Smaller answers are not worth the work.
constexpr size_t kCompressFrom = 1024;

// zlib's fastest level: on the scrambled (hex) texts it saves nearly as
// much as the default level 6 (64 of 114 MB against 62) in about a third
// of the time, which is what a loaded web server picks too.
constexpr int kGzipLevel = 1;

// gzip at a given zlib level; false when zlib fails.
bool gzipOf(const std::string &in, int level, std::string &out)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())) + 32);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

bool accountOk(const QJsonObject &o)
{
    return o.value(QStringLiteral("user")).toString() == QLatin1String(platform::config::kRemoteDbUser)
           && o.value(QStringLiteral("password")).toString() == QLatin1String(platform::config::kRemoteDbPassword);
}

// The request body as a JSON object of the built-in account; false (and
// answered) when it is not one.
bool readRequest(const httplib::Request &req, httplib::Response &res, QJsonObject &in)
{
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        answerError(res, 400, QStringLiteral("the request is not a JSON object"));
        return false;
    }
    in = doc.object();
    if (!accountOk(in)) {
        answerError(res, 401, QStringLiteral("unknown user or wrong password"));
        return false;
    }
    return true;
}

QVariantMap readParameters(const QJsonObject &in)
{
    QVariantMap params;
    for (const QJsonValue &p : in.value(QStringLiteral("params")).toArray()) {
        const QJsonObject po = p.toObject();
        params.insert(po.value(QStringLiteral("name")).toString(), platform::remotedb::wire::decodeParam(po));
    }
    return params;
}

// The statement has been committed; its answer is lost.
void dropAnswer(httplib::Response &res, FaultPlan::DropMode mode)
{
    if (mode == FaultPlan::DropMode::ErrorStatus) {
        answerError(res, 500, QStringLiteral("the answer was lost"));
    } else {
        // Promise a body and close the connection before it comes.
        res.status = 200;
        res.set_content_provider(1024, kJson, [](size_t, size_t, httplib::DataSink &) { return false; });
    }
}

} // namespace

CloudServer::CloudServer(const QString &databasePath) : m_store(std::make_unique<CloudStore>(databasePath)) {}

CloudServer::~CloudServer()
{
    stop();
}

QString CloudServer::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(m_host).arg(m_port);
}

bool CloudServer::start(int port, const QString &host)
{
    if (m_running)
        return true;
    m_stopping = false;
    m_http = std::make_unique<httplib::Server>();
    auto remote = [this](const httplib::Request &req, httplib::Response &res) { handleRemoteDb(req, res); };
    auto sparkle = [this](const httplib::Request &req, httplib::Response &res) { handleSparkle(req, res); };
    const std::string remotePath = R"(/sorvanto/remotedb/(Version3[ab])/([A-Za-z]+)/?)";
    const std::string sparklePath = R"(/sorvanto/sparkle/(Version3[ab])/([A-Za-z]+)/?)";
    m_http->Post(remotePath, remote);
    m_http->Post(sparklePath, sparkle);
    m_http->Get(sparklePath, sparkle);
    // The update server's info file, so that a client pointed here for its
    // updates never asks the internet.
    m_http->Get(platform::config::kUpdateInfoPath, [this](const httplib::Request &, httplib::Response &res) {
        QString version;
        {
            std::lock_guard g(m_updateLock);
            version = m_updateVersion;
        }
        if (version.isEmpty()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        res.status = 200;
        res.set_content("[file1]\r\nnewversion=" + version.toStdString() + "\r\n", "text/plain");
    });
    // Address reuse for a quick restart, but no port sharing: a second
    // server on a taken port must fail instead of splitting the requests.
    m_http->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<void *>(&yes), sizeof(yes));
    });
    m_http->set_exception_handler([](const httplib::Request &req, httplib::Response &res, std::exception_ptr ep) {
        QString msg = QStringLiteral("internal error");
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception &e) {
            msg = QString::fromUtf8(e.what());
        } catch (...) {
            qCWarning(lcCloud) << "request" << QString::fromStdString(req.path) << "ended with an unknown error";
        }
        answerError(res, 500, msg);
    });

    const std::string h = host.toStdString();
    if (port == 0) {
        const int p = m_http->bind_to_any_port(h);
        if (p <= 0) {
            m_http.reset();
            return false;
        }
        m_port = p;
    } else {
        if (!m_http->bind_to_port(h, port)) {
            m_http.reset();
            return false;
        }
        m_port = port;
    }
    m_host = host;
    m_running = true;
    m_thread = std::thread([this] { m_http->listen_after_bind(); });
    // stop() only reaches a server that is already listening.
    for (int i = 0; i < 500 && !m_http->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

void CloudServer::stop()
{
    if (!m_http)
        return;
    m_stopping = true;
    // A read held open by a test must not keep its worker from ending.
    m_store->releaseReads();
    m_http->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_http.reset();
    m_running = false;
}

// switches

void CloudServer::releaseHeld()
{
    m_faults.releaseHeld();
    m_store->releaseReads();
}

void CloudServer::resetSwitches()
{
    releaseHeld();
    m_faults.reset();
}

// remote database

void CloudServer::handleRemoteDb(const httplib::Request &req, httplib::Response &res)
{
    const std::string version = req.matches[1];
    const std::string action = req.matches[2];
    if (pathDown(version)) {
        res.status = 503;
        res.set_content("service unavailable", "text/plain");
        return;
    }
    m_faults.delay(m_stopping);

    QJsonObject in;
    if (!readRequest(req, res, in))
        return;
    if (action == "connect") {
        answerJson(res, 200,
                   QJsonObject{{QStringLiteral("ok"), true},
                               {QStringLiteral("protocol"), platform::remotedb::wire::kProtocolVersion},
                               {QStringLiteral("server"), QStringLiteral("sorvanto cloud stand-in")}});
        return;
    }
    if (action != "query") {
        answerError(res, 404, QStringLiteral("unknown request %1").arg(QString::fromStdString(action)));
        return;
    }
    handleStatement(req, res, in);
}

void CloudServer::handleStatement(const httplib::Request &req, httplib::Response &res, const QJsonObject &in)
{
    const int number = ++m_statements;
    const FaultPlan::StatementFault fault = m_faults.takeStatementFault(number);
    if (fault.fail) {
        answerError(res, 500, QStringLiteral("simulated failure of statement %1").arg(number));
        return;
    }

    const QString sql = in.value(QStringLiteral("sql")).toString();
    const QString mode = in.value(QStringLiteral("mode")).toString();
    if (sql.trimmed().isEmpty()) {
        answerError(res, 400, QStringLiteral("no SQL text"));
        return;
    }
    m_faults.holdIfMatching(sql, m_stopping);
    const QVariantMap params = readParameters(in);

    // A row statement of a client that reads the binary form gets it;
    // exec statements and errors answer JSON.
    const bool zeilen = mode != QLatin1String("exec");
    const bool binaer = zeilen && m_faults.binaryAnswers() && acceptsBinary(req);
    StatementAnswer answer;
    if (!runStatement(res, sql, params, zeilen, binaer, answer))
        return;
    if (fault.drop) {
        dropAnswer(res, fault.dropMode);
        return;
    }
    sendStatementAnswer(req, res, answer, binaer);
}

bool CloudServer::runStatement(httplib::Response &res, const QString &sql, const QVariantMap &params, bool rows,
                               bool binary, StatementAnswer &answer)
{
    try {
        // Row-returning statements are written straight from SQLite where
        // they can be; everything else (and any error) takes execute().
        if (rows)
            answer.direct = m_store->selectJson(sql, params, binary);
        if (!answer.direct)
            answer.result = m_store->execute(sql, params, rows);
        if (!answer.direct && binary)
            answer.direct = ergebnisBinaer(answer.result.columns, answer.result.rows, answer.result.rowsAffected);
    } catch (const std::exception &e) {
        answerError(res, 500, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void CloudServer::sendStatementAnswer(const httplib::Request &req, httplib::Response &res, StatementAnswer &answer,
                                      bool binary)
{
    const StatementResult &result = answer.result;
    res.status = 200;
    res.body = answer.direct ? std::move(*answer.direct)
                             : ergebnisJson(result.columns, result.rows, result.rowsAffected);
    res.set_header("Content-Type", binary ? platform::remotedb::wire::kBinaryMediaType : kJson);
    m_bytesRaw += static_cast<qint64>(res.body.size());
    // The binary form is not compressed: its bulk is the scrambled texts'
    // bytes, nearly random. Measured on a data page of 2000 rows (3.9 MB):
    // gzip at level 1 leaves 94 % of it and takes 80-100 ms to compress and
    // 13 ms to inflate, where the whole transfer on loopback takes 6 ms; even
    // at 100 Mbit/s the 0.2 MB it saves are worth only 18 ms.
    if (m_faults.compression() && !binary && res.body.size() >= kCompressFrom && acceptsGzip(req)) {
        // gzip, as a real host's web server does for a client that asks.
        std::string gz;
        if (gzipOf(res.body, kGzipLevel, gz)) {
            res.body = std::move(gz);
            res.set_header("Content-Encoding", "gzip");
            res.set_header("Vary", "Accept-Encoding");
        }
    }
    m_bytesSent += static_cast<qint64>(res.body.size());
}

// HTTP service

void CloudServer::setUpdateVersion(const QString &version)
{
    std::lock_guard g(m_updateLock);
    m_updateVersion = version.trimmed();
}

void CloudServer::handleSparkle(const httplib::Request &req, httplib::Response &res)
{
    const std::string version = req.matches[1];
    const std::string action = req.matches[2];
    if (pathDown(version)) {
        res.status = 503;
        res.set_content("service unavailable", "text/plain");
        return;
    }
    if (action == "ping") {
        const QByteArray answer = m_faults.pingAnswer();
        res.status = 200;
        res.set_content(answer.constData(), static_cast<size_t>(answer.size()), "text/plain; charset=utf-8");
        return;
    }
    if (action == "GetSyncVersionOnServer") {
        if (m_faults.versionEndpointFails()) {
            res.status = 500;
            res.set_content("simulated failure", "text/plain");
            return;
        }
        if (req.get_header_value("KEY") != platform::config::kSyncVersionKey) {
            res.status = 403;
            res.set_content("wrong key", "text/plain");
            return;
        }
        bool ok = false;
        const int mandantID = QString::fromStdString(req.get_header_value("MandantID")).trimmed().toInt(&ok);
        const int v = ok ? m_store->syncVersion(mandantID) : -1;
        if (v < 0) {
            res.status = 404;
            res.set_content("unknown company", "text/plain");
            return;
        }
        res.status = 200;
        res.set_header("iResult", std::to_string(v));
        res.set_content(std::to_string(v), "text/plain");
        return;
    }
    res.status = 404;
    res.set_content("not found", "text/plain");
}

} // namespace cloud
