/*
 * Sends one HTTP request with libcurl and gathers the whole answer in memory. send() makes a fresh
 * easy handle, sets the transfer options, method and headers, then runs it on a multi handle of
 * its own through curlmulti::drive, which is given the stop check. All callbacks share one
 * Received record: onBody appends the body, onHeader keeps only the last response's headers, and
 * shouldStop latches the caller's abort check so every later callback refuses too. The outcome
 * lands in a Response, and failureReason() turns its transport flags into one sentence.
 */
#include "platform/http.h"

#include "platform/config.h"
#include "platform/curlmulti.h"
#include "platform/logging.h"

#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace platform::http {

// Linear, case-insensitive search where the first match wins; a missing header gives an empty
// array, the same as an empty value, which hasHeader tells apart.
QByteArray Response::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool Response::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

// curl_global_init must run once per process before any handle is made; call_once stops two first
// sends from racing on it.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One per request, shared by every callback; abort points into the caller's Request, which must
// outlive the transfer.
struct Received {
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    const AbortCheck *abort = nullptr;
    bool aborted = false;
};

// Latches: once transferSollEnden says stop, later calls answer true without asking again, so the
// body, progress and drive checks all agree.
bool shouldStop(Received *r)
{
    if (!r->aborted && transferSollEnden(*r->abort))
        r->aborted = true;
    return r->aborted;
}

// Runs with every chunk, besides the stop checks of perform(); a non-zero
// answer ends it with CURLE_ABORTED_BY_CALLBACK.
int onXferInfo(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return shouldStop(static_cast<Received *>(user)) ? 1 : 0;
}

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *r = static_cast<Received *>(user);
    // Taking fewer bytes than offered makes libcurl end the transfer with an error; send() still
    // reports an abort because received.aborted is already set.
    if (shouldStop(r))
        return 0;
    r->body.append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *r = static_cast<Received *>(user);
    // Each call brings one header line with its CRLF; trimming removes it, and the blank line that
    // ends the block has no colon and is skipped.
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new response (after a redirect or a 100 Continue): forget the
        // headers of the previous one.
        r->headers.clear();
    } else {
        const qsizetype colon = line.indexOf(':');
        // colon > 0 also drops a line that starts with ':' and so has no name.
        if (colon > 0)
            r->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

// Owns the easy handle and its header list; the list must live until the transfer ends, since
// CURLOPT_HTTPHEADER keeps only the pointer.
struct EasyHandle {
    CURL *curl = curl_easy_init();
    curl_slist *headers = nullptr;
    ~EasyHandle()
    {
        curl_slist_free_all(headers);
        if (curl)
            curl_easy_cleanup(curl);
    }
};

// The TLS check of the host's certificate failed, or could not be made.
bool isCertificateFailure(CURLcode rc)
{
    switch (rc) {
    case CURLE_PEER_FAILED_VERIFICATION: // untrusted, expired, another host's name
    case CURLE_SSL_CACERT_BADFILE:       // the CA file cannot be read
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
        return true;
    default:
        return false;
    }
}

// Drives the request on a multi handle of its own, so that a stop is seen
// within a short poll.
CURLcode perform(CURL *curl, Received *received)
{
    CURLM *multi = curl_multi_init();
    if (!multi)
        return CURLE_FAILED_INIT;
    if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_FAILED_INIT;
    }
    const curlmulti::Outcome out = curlmulti::drive(
        multi, curl, [received] { return shouldStop(received); }, lcHttp);
    // The easy handle is detached before the multi is cleaned up, so send() can still read the
    // status from it.
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return out.result;
}

// Addresses, time-outs, callbacks and certificate checks.
void setTransferOptions(CURL *curl, const Request &request, const QByteArray &url, Received *received)
{
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (request.timeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
    // Example: connectTimeoutMs 0 and timeoutMs 5000 give a 5000 ms connect limit; with both at 0,
    // libcurl's default applies.
    const int connectMs = request.connectTimeoutMs > 0 ? request.connectTimeoutMs : request.timeoutMs;
    if (connectMs > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs));
    // Example: 100 bytes/s for 30 s ends a transfer with a time-out once it runs below 100 bytes
    // per second for 30 seconds in a row.
    if (request.lowSpeedBytesPerSec > 0 && request.lowSpeedSecs > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(request.lowSpeedBytesPerSec));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.lowSpeedSecs));
    }
    // "": offer every encoding this libcurl decodes; the body arrives decoded.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // Progress reporting must be on, or onXferInfo is never called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onXferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, received);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, received);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, received);
    // Peer and host-name checks are always on; the configured CA file replaces libcurl's default
    // store only when it is set.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = platform::config::caFile().toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
}

// The method (upper case) and, for any but GET and HEAD, the body.
void setMethod(CURL *curl, const QByteArray &method, const Request &request)
{
    if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        if (method == "POST") {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
        } else {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
        }
        // The body is passed by pointer, not copied, so request.body must stay alive until the
        // transfer ends, which it does because send() holds the request throughout; the explicit
        // size also permits an empty body.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
}

void setHeaders(EasyHandle &h, const Request &request)
{
    bool haveContentType = false;
    for (const auto &hd : request.headers) {
        if (hd.first.compare("Content-Type", Qt::CaseInsensitive) == 0)
            haveContentType = true;
        // Headers are sent as given, so a caller's header replaces one of the same name that
        // libcurl would add.
        const QByteArray line = hd.first + ": " + hd.second;
        h.headers = curl_slist_append(h.headers, line.constData());
    }
    if (!haveContentType && !request.body.isEmpty())
        h.headers = curl_slist_append(h.headers, "Content-Type: application/octet-stream");
    // No "Expect: 100-continue" round trip for larger bodies.
    h.headers = curl_slist_append(h.headers, "Expect:");
    curl_easy_setopt(h.curl, CURLOPT_HTTPHEADER, h.headers);
}

} // namespace

Response send(const Request &request)
{
    globalInit();
    Response response;
    EasyHandle h;
    if (!h.curl) {
        response.error = QStringLiteral("cannot create an HTTP client");
        return response;
    }

    // Callers write the method as they please ("get", "Post"); HTTP wants it upper case.
    const QByteArray method = request.method.trimmed().toUpper().toLatin1();
    const QByteArray url = request.url.toUtf8();
    Received received;
    received.abort = &request.abort;
    // Checked before any setup, so an already aborted request never opens a connection.
    if (shouldStop(&received)) {
        response.aborted = true;
        response.error = QStringLiteral("aborted");
        return response;
    }

    setTransferOptions(h.curl, request, url, &received);
    setMethod(h.curl, method, request);
    setHeaders(h, request);

    const CURLcode rc = perform(h.curl, &received);
    // On failure transportOk stays false and status, headers and body stay empty; aborts are not
    // logged because the caller asked for them.
    if (rc != CURLE_OK) {
        response.aborted = received.aborted;
        response.timedOut = rc == CURLE_OPERATION_TIMEDOUT;
        // An abort is never reported as a certificate failure, even if the code would match.
        response.certificateRefused = !received.aborted && isCertificateFailure(rc);
        response.error = received.aborted ? QStringLiteral("aborted") : QString::fromUtf8(curl_easy_strerror(rc));
        if (!received.aborted)
            qCDebug(lcHttp) << "no answer:" << method << QUrl(request.url).toDisplayString(QUrl::RemoveQuery)
                            << response.error;
        return response;
    }
    // transportOk means only that an answer arrived; a 404 or 500 still counts, and callers must
    // check status.
    long status = 0;
    curl_easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &status);
    response.transportOk = true;
    response.status = static_cast<int>(status);
    response.headers = std::move(received.headers);
    response.body = std::move(received.body);
    return response;
}

// Empty whenever the transport worked, whatever the status; otherwise exactly one reason, tried in
// this order: aborted, certificate, time-out, unreachable.
QString failureReason(const Response &response)
{
    if (response.transportOk)
        return {};
    if (response.aborted)
        return QStringLiteral("aborted");
    if (response.certificateRefused) {
        QString text = QStringLiteral("the server's certificate was not accepted (%1)").arg(response.error);
        // A problem with the configured CA file is named in preference to the file's path.
        if (const QString problem = platform::config::caFileProblem(); !problem.isEmpty())
            text += QStringLiteral("; ") + problem;
        else if (const QString ca = platform::config::caFile(); !ca.isEmpty())
            text += QStringLiteral("; checked against SORVANTO_CA_FILE %1").arg(ca);
        return text;
    }
    if (response.timedOut)
        return QStringLiteral("no answer in time (%1)").arg(response.error);
    return QStringLiteral("not reached (%1)").arg(response.error);
}

} // namespace platform::http
