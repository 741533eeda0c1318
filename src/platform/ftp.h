#pragma once
// A small blocking FTP client over libcurl: log in, passive or active mode,
// binary transfers, folders (change, create), store, retrieve, list, size,
// delete. One instance is one control connection; its calls are serialised
// by an internal lock, so an instance may be used from a worker thread (and
// abort() may be called from any other thread while a transfer runs).
//
// Folders are tracked on the client side relative to the login folder;
// names handed in are single path segments (no '/', no control characters),
// so a name from a server or a database can never leave the current folder.
//
// Every request gives up within about 100 ms once abort() was called (at
// once: abort() wakes the waiting request), the calling thread is asked to
// stop (QThread::requestInterruption) or the program ends: while
// connecting, logging in, moving data and waiting for the server's final
// reply. A request waits for its sockets in short slices and looks at these
// conditions between them, whether or not data moves.
//
// Transfers never present a half file as done: a retrieve writes to a
// temporary file beside the target and renames it into place on success; a
// store writes to a temporary name on the server and renames it on success.

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

typedef void CURL;

namespace platform::ftp {

struct Account {
    QString host; // name or IPv4 address, optionally "ftp://" before and ":port" after it (that port wins)
    int port = 21;
    QString user;
    QString password;
    bool passive = true; // false: active mode (PORT/EPRT from the control connection's address)
    int connectTimeoutMs = 30000;
    int readTimeoutMs = 600000; // longest time without data moving in a transfer
    int replyTimeoutMs = 30000; // longest wait for one answer on the control connection
    bool atomicStore = true;    // store via temporary name + rename
};

enum class Error {
    None,
    InvalidArgument, // bad name/path or port
    NotConnected,    // connect() not called or failed
    ConnectFailed,   // host unreachable, refused, timed out, not an FTP server
    LoginDenied,     // user or password refused
    NotFound,        // the remote file does not exist
    Remote,          // the server refused a command (folder change/creation, delete, rename, ...)
    Aborted,         // abort() or the progress callback stopped the transfer
    LocalFile,       // the local file could not be read or written
    Transfer,        // any other transfer failure (connection lost, incomplete data, time-out)
};

// Progress of a transfer: bytes moved so far and the total (-1 when the
// server does not tell). Return false to abort the transfer. It runs on the
// calling thread inside the transfer: it must not call this client again
// (abort() excepted).
using Progress = std::function<bool(qint64 done, qint64 total)>;

class Client {
public:
    Client();
    explicit Client(const Account &account);
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // A port text as stored in the settings; false when it is no number in 1..65535.
    static bool parsePort(const QString &text, int *port);
    // A server text as host and port: a host name or IPv4 address, with an
    // optional "ftp://" before it, ":port" after it (then *port is set) and
    // trailing "/". False, with the reason in why, for anything else (a path,
    // a query, a user part, a bad port), which connect() refuses.
    static bool parseHost(const QString &text, QString *host, int *port, QString *why = nullptr);

    // Logs in (and proves it by reaching the login folder). The current
    // folder becomes the login folder.
    bool connect();
    void disconnect(); // never fails
    bool isConnected() const;

    // Current folder relative to the login folder ("" = the login folder, else "a/b").
    QString currentDir() const;
    // Changes into a folder: one or more segments separated by '/', relative
    // to the current folder ("..": one up, a leading '/': from the login folder).
    bool changeDir(const QString &path);
    // Creates one folder in the current folder.
    bool makeDir(const QString &name);
    // Each segment of path in turn: change into it, else create it and change into it.
    bool changeOrCreateDir(const QString &path);

    // Names of the entries of the current folder.
    bool list(QStringList *names);
    // Whether the current folder lists exactly this name (case-sensitive).
    bool fileExists(const QString &name, bool *exists);
    // Size of a file in the current folder (Error::NotFound when missing).
    bool fileSize(const QString &name, qint64 *size);

    // Stores a local file into the current folder under remoteName,
    // replacing a file of that name.
    bool storeFile(const QString &localPath, const QString &remoteName, const Progress &progress = {});
    // Retrieves a file of the current folder into localPath, replacing it
    // only on success; on failure or abort localPath is left as it was.
    // The file is the user's alone (0600): what is fetched is a company's.
    bool retrieveFile(const QString &remoteName, const QString &localPath, const Progress &progress = {});
    bool deleteFile(const QString &remoteName);

    // Any thread: the running transfer (and every later one) fails with
    // Error::Aborted until clearAbort().
    void abort();
    void clearAbort();
    bool isAborted() const;

    // The outcome of the last call (of any thread using this instance).
    Error lastError() const;
    QString errorString() const;

private:
    struct Request;
    bool perform(Request &r);
    // The steps of perform().
    void setOptions(Request &r);
    void setCallbacks(Request &r);
    void runRequest(Request &r);
    bool reportResult(const Request &r);
    bool fail(Error e, const QString &text);
    bool checkName(const QString &name);
    bool requireConnected();
    QByteArray dirUrl(const QStringList &dir) const;
    QByteArray fileUrl(const QString &name) const;
    bool probeDir(const QStringList &dir);
    bool listUnlocked(QStringList *names);
    bool sizeUnlocked(const QString &name, qint64 *size);
    bool quoteInCurrentDir(const QList<QByteArray> &commands);

    void wakeUp();
    void freeHandles();
    // The sockets libcurl has open for this client, so that abort() can cut
    // them from another thread: libcurl waits for the server's final reply
    // after a transfer in one-second steps that nothing else interrupts.
    friend struct SocketHooks;
    std::mutex m_socketMutex;
    std::vector<int> m_sockets;

    mutable std::recursive_mutex m_mutex;
    CURL *m_curl = nullptr;
    // The multi handle that drives m_curl's requests (and keeps its
    // connection between them). Replaced only under m_multiMutex, which
    // abort() takes to wake a waiting request from another thread.
    void *m_multi = nullptr;
    bool m_curlInMulti = false;
    std::mutex m_multiMutex;
    Account m_account;
    // Host and port of the URLs, checked by connect().
    QString m_urlHost;
    int m_urlPort = 0;
    bool m_connected = false;
    QStringList m_dir;
    std::atomic<bool> m_abort{false};
    Error m_error = Error::None;
    QString m_errorString;
};

} // namespace platform::ftp
