/*
 * Implements an FTP client over libcurl. Each operation builds a Request, and perform resets the
 * single easy handle, applies the account's options and the callbacks, and runs it on the client's
 * multi handle, so connection and login carry over between requests. The current folder is kept as
 * a list of segments and turned into a URL for each request. m_mutex serializes operations, while
 * abort() may come from another thread through an atomic flag, a multi wakeup and shutting down
 * the sockets the hooks record. Each result becomes an Error plus a text.
 */
#include "platform/ftp.h"

#include "platform/curlmulti.h"
#include "platform/logging.h"
#include "platform/privatefiles.h"
#include "platform/transferabbruch.h"

#include <QByteArrayList>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace platform::ftp {

namespace {

// curl_global_init must run once before any handle is made and is not thread-safe; call_once gives
// that for every Client on any thread.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only ASCII letters, digits, '-', '.' and '_' pass, so a host name can never bring URL syntax
// into dirUrl.
bool isHostChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'
           || c == u'_';
}

// Data handed to the curl callbacks of one request.
struct Transfer {
    // Points at the client's m_abort (set in setCallbacks); every callback reads it.
    std::atomic<bool> *abortFlag = nullptr;
    bool ignoreAbortFlag = false; // clean-up after abort(): only a stop of the thread or program ends it
    bool stoppedByCheck = false;
    const Progress *progress = nullptr;
    // A size known in advance: the local file's size on upload, or the SIZE answer on download. It
    // overrides curl's totals and is -1 when unknown.
    qint64 knownTotal = -1;
    bool upload = false;
    // The count last handed to progress, so an unchanged count is not reported twice.
    qint64 lastReported = -1;
    bool stoppedByCaller = false;
    // Download sink: a file or a buffer.
    QSaveFile *outFile = nullptr;
    QByteArray *outBuffer = nullptr;
    // Set when the local file failed; reportResult then gives Error::LocalFile whatever curl says.
    bool localError = false;
    qint64 received = 0;
    // Upload source.
    QFile *inFile = nullptr;
};

// Returning fewer bytes than offered makes libcurl end the transfer with a write error, which
// happens on an abort or a short file write. With neither sink set, the bytes are counted and
// dropped.
size_t writeCb(char *ptr, size_t size, size_t nmemb, void *userdata)
{
    auto *t = static_cast<Transfer *>(userdata);
    const size_t n = size * nmemb;
    if (t->abortFlag->load())
        return 0;
    if (t->outFile) {
        if (t->outFile->write(ptr, qint64(n)) != qint64(n)) {
            t->localError = true;
            return 0;
        }
    } else if (t->outBuffer) {
        t->outBuffer->append(ptr, qsizetype(n));
    }
    t->received += qint64(n);
    return n;
}

// A return of 0 at the file's end tells libcurl the upload is complete. CURL_READFUNC_ABORT ends
// it on an abort or a read error.
size_t readCb(char *buffer, size_t size, size_t nitems, void *userdata)
{
    auto *t = static_cast<Transfer *>(userdata);
    if (t->abortFlag->load())
        return CURL_READFUNC_ABORT;
    const qint64 n = t->inFile->read(buffer, qint64(size * nitems));
    if (n < 0) {
        t->localError = true;
        return CURL_READFUNC_ABORT;
    }
    return size_t(n);
}

// Runs while data moves; the request's own loop (Client::runRequest) looks at
// the stop conditions between its short waits as well, so a stop request
// ends any stage.
int xferCb(void *clientp, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto *t = static_cast<Transfer *>(clientp);
    if (!t->ignoreAbortFlag && t->abortFlag->load())
        return 1;
    if (transferSollEnden()) {
        t->stoppedByCheck = true;
        return 1;
    }
    if (!t->progress || !*t->progress)
        return 0;
    // For example, a 10,000-byte upload reports (now, 10,000) from knownTotal. A download of
    // unknown size whose curl total is 0 reports -1.
    const qint64 now = t->upload ? ulnow : dlnow;
    qint64 total = t->upload ? ultotal : dltotal;
    if (t->knownTotal >= 0)
        total = t->knownTotal;
    else if (total <= 0)
        total = -1;
    // libcurl calls this often while nothing moves, so only a changed count reaches progress. If
    // progress answers false, the transfer stops as the caller's own stop.
    if (now == t->lastReported)
        return 0;
    t->lastReported = now;
    if (!(*t->progress)(now, total)) {
        t->stoppedByCaller = true;
        return 1;
    }
    return 0;
}

// Whether a request should stop now: abort() (unless it is a clean-up after
// one), a stop of the calling thread or the program ending.
bool shouldStop(Transfer &t)
{
    // Asked by curlmulti::drive before and after each wait; stoppedByCheck tells reportResult the
    // stop came from outside the client.
    if (!t.ignoreAbortFlag && t.abortFlag->load())
        return true;
    if (transferSollEnden()) {
        t.stoppedByCheck = true;
        return true;
    }
    return false;
}

// A 64-bit random number in base 36, which makes the temporary upload name unlikely to clash with
// another upload of the same file.
QString randomSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

// libcurl opens and closes the client's sockets through these, so the
// client knows them (see Client::abort).
struct SocketHooks {
    // The socket is recorded as soon as it exists, so an abort() that arrives during the connect
    // can already cut it.
    static curl_socket_t open(void *client, curlsocktype, curl_sockaddr *address)
    {
        const curl_socket_t s = ::socket(address->family, address->socktype, address->protocol);
        if (s != CURL_SOCKET_BAD) {
            auto *c = static_cast<Client *>(client);
            std::lock_guard lock(c->m_socketMutex);
            c->m_sockets.push_back(int(s));
        }
        return s;
    }
    static int close(void *client, curl_socket_t s)
    {
        auto *c = static_cast<Client *>(client);
        {
            // Forgotten before it is closed: abort() never cuts a number
            // that has been handed out again.
            std::lock_guard lock(c->m_socketMutex);
            c->m_sockets.erase(std::remove(c->m_sockets.begin(), c->m_sockets.end(), int(s)), c->m_sockets.end());
        }
        return ::close(s);
    }
};

// One curl request: the URL plus what differs between the operations.
struct Client::Request {
    QByteArray url;
    // No data transfer. On a folder URL this is enough to log in and change folders; on a file URL
    // it asks for the file's size.
    bool noBody = false;
    bool dirListOnly = false;
    // Raw FTP commands sent after the transfer, in the URL's folder. A leading '*' lets one
    // command fail without failing the request.
    QList<QByteArray> postQuote;
    Transfer transfer;
    // Whether data goes through writeCb and readCb; otherwise any body is swallowed.
    bool withCallbacks = false;
    bool ignoreAbort = false; // clean-up requests after an abort
    long responseCode = 0;
    // libcurl keeps this pointer and writes its detailed message here, so the buffer must outlive
    // the request.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURLcode result = CURLE_OK;
};

// Either handle may be null when libcurl cannot create it; requireConnected and perform report
// that as Error::Transfer.
Client::Client()
{
    globalInit();
    m_curl = curl_easy_init();
    m_multi = curl_multi_init();
}

Client::Client(const Account &account) : Client()
{
    m_account = account;
}

Client::~Client()
{
    freeHandles();
}

// Closes the connection (sending QUIT unless the socket was cut) and frees
// both handles. The caller holds m_mutex or is the destructor.
void Client::freeHandles()
{
    // Taken and cleared under m_multiMutex, so a wakeUp from another thread sees either the live
    // handle or none.
    void *multi = nullptr;
    {
        std::lock_guard lock(m_multiMutex);
        multi = m_multi;
        m_multi = nullptr;
    }
    // The easy handle leaves the multi handle before the multi handle is cleaned up; cleaning the
    // easy handle then closes its connection.
    if (multi && m_curl && m_curlInMulti)
        curl_multi_remove_handle(static_cast<CURLM *>(multi), m_curl);
    m_curlInMulti = false;
    if (multi)
        curl_multi_cleanup(static_cast<CURLM *>(multi));
    if (m_curl)
        curl_easy_cleanup(m_curl);
    m_curl = nullptr;
}

void Client::wakeUp()
{
    std::lock_guard lock(m_multiMutex);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM *>(m_multi));
}

// Surrounding blanks are allowed. 0, 65536 and any text that is not a whole number are refused,
// and *port is then left untouched.
bool Client::parsePort(const QString &text, int *port)
{
    bool ok = false;
    const int p = text.trimmed().toInt(&ok);
    if (!ok || p < 1 || p > 65535)
        return false;
    *port = p;
    return true;
}

bool Client::parseHost(const QString &text, QString *host, int *port, QString *why)
{
    auto nein = [why](const char *grund) {
        if (why)
            *why = QString::fromLatin1(grund);
        return false;
    };
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        rest = rest.mid(6);
    while (rest.endsWith(u'/'))
        rest.chop(1);
    if (rest.isEmpty())
        return nein("it is empty");
    if (rest.contains(u'@'))
        return nein("it holds a user part ('@')");
    if (rest.contains(u'/') || rest.contains(u'\\'))
        return nein("it holds a path ('/')");
    if (rest.contains(u'?') || rest.contains(u'#'))
        return nein("it holds a query or fragment ('?', '#')");

    QString name = rest;
    int textPort = -1;
    // The text is split at the first colon. A port text with any non-digit is refused, even "+21",
    // which toInt would accept.
    const int doppelpunkt = rest.indexOf(u':');
    if (doppelpunkt >= 0) {
        name = rest.left(doppelpunkt);
        const QString portText = rest.mid(doppelpunkt + 1);
        bool ok = false;
        const int p = portText.toInt(&ok);
        const bool nurZiffern = !portText.isEmpty() && std::all_of(portText.cbegin(), portText.cend(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        });
        if (!nurZiffern || !ok || p < 1 || p > 65535)
            return nein("its port is no number from 1 to 65535");
        textPort = p;
    }
    // A name in another script goes to the server in its ASCII form.
    const QString ascii = QString::fromLatin1(QUrl::toAce(name));
    // The name is first converted by toAce, which gives an empty result for a name it cannot
    // convert; that is refused here. The name must also fit in 253 characters, must not start with
    // '.' or '-', and must have no empty label ("..").
    if (ascii.isEmpty() || ascii.size() > 253 || ascii.startsWith(u'.') || ascii.startsWith(u'-')
        || ascii.contains(QLatin1String("..")) || !std::all_of(ascii.cbegin(), ascii.cend(), isHostChar))
        return nein("it is no host name or IPv4 address");
    *host = ascii;
    if (textPort > 0)
        *port = textPort;
    return true;
}

// Records the error for lastError and errorString, and returns false so callers can write return
// fail(...).
bool Client::fail(Error e, const QString &text)
{
    m_error = e;
    m_errorString = text;
    return false;
}

// A name must be a single path segment, because it goes into a URL or a raw FTP command. It must
// not be empty, "." or "..", and must hold no '/' and no control character.
bool Client::checkName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
        return fail(Error::InvalidArgument, QStringLiteral("Ungültiger Name: \"%1\"").arg(name));
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return fail(Error::InvalidArgument, QStringLiteral("Ungültiger Name: \"%1\"").arg(name));
    }
    return true;
}

bool Client::requireConnected()
{
    if (!m_curl)
        return fail(Error::Transfer, QStringLiteral("FTP-Client nicht verfügbar"));
    if (!m_connected)
        return fail(Error::NotConnected, QStringLiteral("Keine FTP-Verbindung"));
    return true;
}

// Each segment is percent-encoded, so m_dir {"a b","c"} gives the path "/a%20b/c/". The trailing
// slash marks the URL as a folder for libcurl.
QByteArray Client::dirUrl(const QStringList &dir) const
{
    QByteArray url = "ftp://" + m_urlHost.toLatin1() + ':' + QByteArray::number(m_urlPort) + '/';
    for (const QString &seg : dir)
        url += QUrl::toPercentEncoding(seg) + '/';
    return url;
}

QByteArray Client::fileUrl(const QString &name) const
{
    return dirUrl(m_dir) + QUrl::toPercentEncoding(name);
}

bool Client::perform(Request &r)
{
    // An abort blocks only requests not marked ignoreAbort; a stop from transferSollEnden() blocks
    // every request, clean-up included.
    if ((!r.ignoreAbort && m_abort.load()) || transferSollEnden())
        return fail(Error::Aborted, QStringLiteral("FTP-Übertragung abgebrochen"));

    CURL *c = m_curl;
    auto *multi = static_cast<CURLM *>(m_multi);
    if (!multi)
        return fail(Error::Transfer, QStringLiteral("FTP-Client nicht verfügbar"));
    // runRequest leaves the handle in the multi handle after a normal end. It is taken out here so
    // the reset and the new options apply, while its connection stays cached.
    if (m_curlInMulti) {
        curl_multi_remove_handle(multi, c); // the connection stays in the multi handle's cache
        m_curlInMulti = false;
    }
    curl_easy_reset(c); // keeps the live connection
    setOptions(r);

    curl_slist *quote = nullptr;
    for (const QByteArray &cmd : r.postQuote)
        quote = curl_slist_append(quote, cmd.constData());
    if (quote)
        curl_easy_setopt(c, CURLOPT_POSTQUOTE, quote);

    setCallbacks(r);
    runRequest(r);
    // Read before the options are cleared: the server's last reply code for this request.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.responseCode);
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr);
    // The callbacks point into r, which ends here; closing the connection
    // later must not call them.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, nullptr);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, nullptr);
    // Freed only after CURLOPT_POSTQUOTE was cleared, so the handle never keeps a freed list.
    curl_slist_free_all(quote);
    return reportResult(r);
}

// The account's and the request's options on the freshly reset handle.
void Client::setOptions(Request &r)
{
    CURL *c = m_curl;
    // libcurl copies string options, so these local arrays may end when setOptions returns.
    const QByteArray user = m_account.user.toUtf8();
    const QByteArray password = m_account.password.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, r.url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &SocketHooks::open);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &SocketHooks::close);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, r.errorBuffer);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_account.connectTimeoutMs));
    // Whole seconds, at least one: 500 ms gives 0 and so 1 s, and 30,000 ms gives 30 s.
    const long readSecs = std::max(1L, long(m_account.readTimeoutMs / 1000));
    const long replySecs = std::max(1L, long(m_account.replyTimeoutMs / 1000));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, replySecs);
    // No data for the read time-out: the transfer has stalled.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, readSecs);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L); // binary
    // libcurl changes into each folder of the path in turn, so a missing folder anywhere on the
    // path fails the request.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
    // Active mode; "-" lets libcurl use the local address of the control connection.
    if (!m_account.passive)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    if (r.noBody)
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    if (r.dirListOnly)
        curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
}

// The progress callback is set on every request, including those that move no data, since it is
// where libcurl checks the abort flag and the stop.
void Client::setCallbacks(Request &r)
{
    CURL *c = m_curl;
    r.transfer.abortFlag = &m_abort;
    r.transfer.ignoreAbortFlag = r.ignoreAbort;
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, xferCb);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &r.transfer);
    if (r.withCallbacks) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeCb);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.transfer);
        if (r.transfer.inFile) {
            curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(c, CURLOPT_READFUNCTION, readCb);
            curl_easy_setopt(c, CURLOPT_READDATA, &r.transfer);
            // The size is announced up front, so libcurl's upload total is known.
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(r.transfer.inFile->size()));
        }
    } else {
        // Swallow any body (e.g. a listing we did not ask for).
        curl_easy_setopt(
            c, CURLOPT_WRITEFUNCTION, +[](char *, size_t s, size_t n, void *) { return s * n; });
    }
}

// Driven here rather than by curl_easy_perform, whose waits look at a
// stop only about once a second while nothing moves.
void Client::runRequest(Request &r)
{
    // A stopped transfer is taken out of the multi handle at once so libcurl ends it. After a
    // normal end the handle stays until the next perform.
    CURL *c = m_curl;
    auto *multi = static_cast<CURLM *>(m_multi);
    r.result = CURLE_OK;
    // A failed add reaches reportResult as CURLE_FAILED_INIT, which becomes a general FTP error.
    if (curl_multi_add_handle(multi, c) != CURLM_OK) {
        r.result = CURLE_FAILED_INIT;
    } else {
        m_curlInMulti = true;
        const curlmulti::Outcome out = curlmulti::drive(
            multi, c, [&r] { return shouldStop(r.transfer); }, lcFtp);
        r.result = out.result;
        if (out.stopped) {
            // Ends the transfer; a connection cut in the middle is closed.
            curl_multi_remove_handle(multi, c);
            m_curlInMulti = false;
        }
    }
}

// The request's curl result as the client's error (or none).
bool Client::reportResult(const Request &r)
{
    // The most specific cause is checked first. A local file error comes first, because a failed
    // write also makes libcurl report a write error. Any stop comes next, since it can surface as
    // another code, such as a failed receive after abort() cut the socket. Only then is the curl
    // code itself mapped.
    const CURLcode rc = r.result;
    if (rc == CURLE_OK) {
        m_error = Error::None;
        m_errorString.clear();
        return true;
    }
    const QString detail = QString::fromUtf8(r.errorBuffer[0] ? r.errorBuffer : curl_easy_strerror(rc)).trimmed();
    if (r.transfer.localError)
        return fail(Error::LocalFile, QStringLiteral("Lokale Datei: %1").arg(detail));
    if (m_abort.load() || r.transfer.stoppedByCaller || r.transfer.stoppedByCheck || rc == CURLE_ABORTED_BY_CALLBACK)
        return fail(Error::Aborted, QStringLiteral("FTP-Übertragung abgebrochen"));
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_URL_MALFORMAT:
        return fail(Error::ConnectFailed, QStringLiteral("FTP-Verbindung fehlgeschlagen: %1").arg(detail));
    case CURLE_LOGIN_DENIED:
        return fail(Error::LoginDenied, QStringLiteral("FTP-Anmeldung abgelehnt: %1").arg(detail));
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return fail(Error::NotFound, QStringLiteral("Datei auf dem FTP-Server nicht gefunden: %1").arg(detail));
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return fail(Error::Remote, QStringLiteral("FTP-Server lehnt ab: %1").arg(detail));
    // A time-out before connect() succeeded means the server never completed the login, so it
    // counts as a failed connection.
    case CURLE_OPERATION_TIMEDOUT:
        if (!m_connected)
            return fail(Error::ConnectFailed, QStringLiteral("FTP-Verbindung fehlgeschlagen: %1").arg(detail));
        return fail(Error::Transfer, QStringLiteral("FTP-Zeitüberschreitung: %1").arg(detail));
    default:
        return fail(Error::Transfer, QStringLiteral("FTP-Fehler: %1").arg(detail));
    }
}

bool Client::connect()
{
    std::lock_guard lock(m_mutex);
    // Every connect starts from fresh handles, so the earlier connection and folder are dropped
    // even when the new connect fails.
    disconnect();
    if (!m_curl)
        return fail(Error::Transfer, QStringLiteral("FTP-Client nicht verfügbar"));
    // The server text becomes part of a URL: only a host (and a port) may
    // come through, never a path, a query or a user that would redirect it.
    QString host, why;
    // The account's port is the default, and a port in the host text overrides it. A value out of
    // range is refused below.
    int port = m_account.port;
    if (!parseHost(m_account.host, &host, &port, &why)) {
        // The text itself is not logged: a "user:password@host" would show its password.
        qCWarning(lcFtp).nospace() << "FTP server text refused (" << m_account.host.size() << " characters): " << why;
        return fail(Error::InvalidArgument, QStringLiteral("Ungültiger FTP-Server"));
    }
    if (port < 1 || port > 65535)
        return fail(Error::InvalidArgument, QStringLiteral("FTP-Server oder Port fehlt"));
    m_urlHost = host;
    m_urlPort = port;
    // A body-less request on the root folder makes libcurl connect and log in. That connection
    // then stays in the multi handle's cache for later requests.
    Request r;
    r.url = dirUrl({});
    r.noBody = true;
    if (!perform(r))
        return false;
    m_connected = true;
    m_dir.clear();
    return true;
}

void Client::disconnect()
{
    std::lock_guard lock(m_mutex);
    // Cleaning the handle sends QUIT and waits for its answer. When the
    // caller is being stopped, the connection is cut instead, so a server
    // that has gone silent cannot hold the thread for a reply time-out.
    if (m_curl && m_connected && (m_abort.load() || transferSollEnden())) {
        curl_socket_t s = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(m_curl, CURLINFO_ACTIVESOCKET, &s) == CURLE_OK && s != CURL_SOCKET_BAD)
            ::shutdown(s, SHUT_RDWR);
    }
    freeHandles();
    // Fresh handles are made right away so the client can connect again; m_multi is set under
    // m_multiMutex for wakeUp.
    m_curl = curl_easy_init();
    {
        std::lock_guard lock(m_multiMutex);
        m_multi = curl_multi_init();
    }
    m_connected = false;
    m_dir.clear();
}

bool Client::isConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_connected;
}

QString Client::currentDir() const
{
    std::lock_guard lock(m_mutex);
    return m_dir.join(u'/');
}

// A missing folder is reported as Error::Remote rather than NotFound.
bool Client::probeDir(const QStringList &dir)
{
    Request r;
    r.url = dirUrl(dir);
    r.noBody = true;
    if (perform(r))
        return true;
    if (m_error == Error::NotFound)
        m_error = Error::Remote;
    return false;
}

bool Client::changeDir(const QString &path)
{
    std::lock_guard lock(m_mutex);
    if (!requireConnected())
        return false;
    // For example, m_dir {"a","b"} with path "../c" gives {"a","c"}. "/x" starts from the root and
    // gives {"x"}, and "/" alone gives the root. ".." at the root stays at the root.
    QStringList dir = path.startsWith(u'/') ? QStringList() : m_dir;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() && !path.startsWith(u'/'))
        return fail(Error::InvalidArgument, QStringLiteral("Leerer Ordnername"));
    for (const QString &p : parts) {
        if (p == u".")
            continue;
        if (p == u"..") {
            if (!dir.isEmpty())
                dir.removeLast();
            continue;
        }
        if (!checkName(p))
            return false;
        dir.append(p);
    }
    // The whole new path is tested before m_dir changes, so a failed change keeps the current
    // folder.
    if (!probeDir(dir))
        return false;
    m_dir = dir;
    return true;
}

// Marked ignoreAbort so clean-up still runs after an abort; makeDir and deleteFile therefore check
// m_abort themselves before calling here.
bool Client::quoteInCurrentDir(const QList<QByteArray> &commands)
{
    // Post-transfer commands run after curl has changed into the URL's folder.
    Request r;
    r.url = dirUrl(m_dir);
    r.noBody = true;
    r.postQuote = commands;
    r.ignoreAbort = true;
    return perform(r);
}

bool Client::makeDir(const QString &name)
{
    std::lock_guard lock(m_mutex);
    if (!requireConnected() || !checkName(name))
        return false;
    if (m_abort.load())
        return fail(Error::Aborted, QStringLiteral("FTP-Übertragung abgebrochen"));
    return quoteInCurrentDir({"MKD " + name.toUtf8()});
}

bool Client::changeOrCreateDir(const QString &path)
{
    std::lock_guard lock(m_mutex);
    if (!requireConnected())
        return false;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return fail(Error::InvalidArgument, QStringLiteral("Leerer Ordnername"));
    // Each segment is entered first. Only when that fails for a reason other than an abort, an
    // unreachable server or a refused login is the segment created and then entered. For example,
    // with "x/y" where only x exists, x is entered, y fails, MKD y is sent and y is entered.
    for (const QString &p : parts) {
        if (!checkName(p))
            return false;
        if (changeDir(p))
            continue;
        if (m_error == Error::Aborted || m_error == Error::ConnectFailed || m_error == Error::LoginDenied)
            return false;
        if (!makeDir(p) || !changeDir(p))
            return false;
    }
    return true;
}

bool Client::listUnlocked(QStringList *names)
{
    if (!requireConnected())
        return false;
    QByteArray body;
    Request r;
    r.url = dirUrl(m_dir);
    r.dirListOnly = true;
    r.withCallbacks = true;
    r.transfer.outBuffer = &body;
    if (!perform(r))
        return false;
    QStringList out;
    // Names come one per line. The '\r' of CRLF endings is removed, and ".", ".." and empty lines
    // are dropped.
    for (const QByteArray &line : body.split('\n')) {
        QString name = QString::fromUtf8(line).remove(u'\r');
        // Some servers answer NLST with paths.
        const int slash = name.lastIndexOf(u'/');
        if (slash >= 0)
            name = name.mid(slash + 1);
        if (!name.isEmpty() && name != u"." && name != u"..")
            out.append(name);
    }
    *names = out;
    return true;
}

bool Client::list(QStringList *names)
{
    std::lock_guard lock(m_mutex);
    return listUnlocked(names);
}

// Answers from the current folder's name list, matched case-sensitively: "A.pdf" is not found when
// the server lists "a.pdf".
bool Client::fileExists(const QString &name, bool *exists)
{
    std::lock_guard lock(m_mutex);
    if (!checkName(name))
        return false;
    QStringList names;
    if (!listUnlocked(&names))
        return false;
    *exists = names.contains(name, Qt::CaseSensitive);
    return true;
}

bool Client::sizeUnlocked(const QString &name, qint64 *size)
{
    if (!requireConnected() || !checkName(name))
        return false;
    Request r;
    r.url = fileUrl(name);
    r.noBody = true;
    if (!perform(r))
        return false;
    // On a body-less file request libcurl asks the server for the size. -1 means no size came,
    // which is taken as the file being missing.
    curl_off_t len = -1;
    curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
    if (len < 0)
        return fail(Error::NotFound, QStringLiteral("Datei auf dem FTP-Server nicht gefunden: %1").arg(name));
    *size = qint64(len);
    return true;
}

bool Client::fileSize(const QString &name, qint64 *size)
{
    std::lock_guard lock(m_mutex);
    return sizeUnlocked(name, size);
}

bool Client::storeFile(const QString &localPath, const QString &remoteName, const Progress &progress)
{
    std::lock_guard lock(m_mutex);
    if (!requireConnected() || !checkName(remoteName))
        return false;
    QFile in(localPath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(Error::LocalFile,
                    QStringLiteral("%1 kann nicht geöffnet werden: %2").arg(localPath, in.errorString()));

    // With atomicStore the data goes to ".name.suffix.part". The post-commands remove the old file
    // and rename the upload into the real name only after the whole transfer succeeded.
    const QString uploadName = m_account.atomicStore ? QStringLiteral(".%1.%2.part").arg(remoteName, randomSuffix())
                                                     : remoteName;
    Request r;
    r.url = fileUrl(uploadName);
    r.withCallbacks = true;
    r.transfer.inFile = &in;
    r.transfer.upload = true;
    r.transfer.knownTotal = in.size();
    r.transfer.progress = &progress;
    if (m_account.atomicStore) {
        // "*": a missing old file is no error.
        r.postQuote = {"*DELE " + remoteName.toUtf8(), "RNFR " + uploadName.toUtf8(), "RNTO " + remoteName.toUtf8()};
    }
    if (perform(r))
        return true;
    if (m_account.atomicStore) {
        // Best effort: no stray partial upload on the server.
        const Error e = m_error;
        // The clean-up request overwrites m_error and m_errorString, so both are saved here and
        // set back afterwards. The caller then sees why the upload failed.
        const QString text = m_errorString;
        if (!quoteInCurrentDir({"*DELE " + uploadName.toUtf8()}))
            qCInfo(lcFtp) << "partial upload not removed:" << uploadName << m_errorString;
        fail(e, text);
    }
    return false;
}

bool Client::retrieveFile(const QString &remoteName, const QString &localPath, const Progress &progress)
{
    std::lock_guard lock(m_mutex);
    if (!requireConnected() || !checkName(remoteName))
        return false;
    qint64 total = -1;
    // A size the server will not give (Transfer or Remote) still lets the download run with an
    // unknown total. A missing file, an abort or a lost connection end it here.
    if (!sizeUnlocked(remoteName, &total)) {
        if (m_error != Error::Transfer && m_error != Error::Remote)
            return false; // missing, aborted, offline
        total = -1;       // the server cannot tell the size; fetch anyway
    }
    QSaveFile out(localPath);
    if (!out.open(QIODevice::WriteOnly))
        return fail(Error::LocalFile,
                    QStringLiteral("%1 kann nicht angelegt werden: %2").arg(localPath, out.errorString()));
    // A company's file: the user's alone, from its first byte.
    if (!privatefiles::keepToOwner(out))
        return fail(Error::LocalFile,
                    QStringLiteral("%1 kann nicht geschützt werden: %2").arg(localPath, out.errorString()));
    Request r;
    r.url = fileUrl(remoteName);
    r.withCallbacks = true;
    r.transfer.outFile = &out;
    r.transfer.knownTotal = total;
    r.transfer.progress = &progress;
    if (!perform(r))
        return false; // QSaveFile drops its temporary file
    // With a known size a short transfer is refused before commit, so the local file is not
    // replaced: 900 of 1,000 bytes give "900 von 1000 Bytes".
    if (total >= 0 && r.transfer.received != total)
        return fail(
            Error::Transfer,
            QStringLiteral("Datei unvollständig übertragen: %1 von %2 Bytes").arg(r.transfer.received).arg(total));
    if (!out.commit())
        return fail(Error::LocalFile,
                    QStringLiteral("%1 kann nicht gespeichert werden: %2").arg(localPath, out.errorString()));
    return true;
}

bool Client::deleteFile(const QString &remoteName)
{
    std::lock_guard lock(m_mutex);
    if (!requireConnected() || !checkName(remoteName))
        return false;
    if (m_abort.load())
        return fail(Error::Aborted, QStringLiteral("FTP-Übertragung abgebrochen"));
    // The DELE has no '*', so a missing file fails the request.
    if (quoteInCurrentDir({"DELE " + remoteName.toUtf8()}))
        return true;
    return false;
}

// May run on another thread while a request holds m_mutex, which abort() does not take. Each step
// reaches a different wait: the flag reaches callbacks and stop checks, the wakeup reaches
// curl_multi_poll, and the socket shutdown reaches libcurl's own waits. The flag stays set until
// clearAbort.
void Client::abort()
{
    m_abort.store(true);
    wakeUp(); // a request waiting for its sockets sees it now
    // A request inside libcurl's own wait (the server's reply after a
    // transfer) sees it only when its connection is cut.
    std::lock_guard lock(m_socketMutex);
    for (const int s : m_sockets)
        ::shutdown(s, SHUT_RDWR);
}

void Client::clearAbort()
{
    m_abort.store(false);
}

bool Client::isAborted() const
{
    return m_abort.load();
}

// Takes m_mutex, so it waits until a running operation has finished.
Error Client::lastError() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

QString Client::errorString() const
{
    std::lock_guard lock(m_mutex);
    return m_errorString;
}

} // namespace platform::ftp
