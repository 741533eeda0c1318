/*
 * Keeps one client per data folder. The constructor derives a lock file in the folder and a socket
 * name from a hash of the folder's path, and start() either takes the lock and listens or connects
 * to the holder and sends its request. On the listening side, readRequest gathers each socket's
 * bytes until a full line arrives, answers, and queues deliver. deliver passes the parameter to
 * the handler, or keeps it in m_pending until setHandler is called.
 */
#include "app/SingleInstance.h"

#include "platform/logging.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {

// A request is this line, the launch parameter in Base64 and a line end; the
// answer is "OK" and a line end.
const QByteArray kHeader = QByteArrayLiteral("SORVANTO-START 1\n");
const QByteArray kAnswer = QByteArrayLiteral("OK\n");
// Three UTF-8 bytes at most per character, four Base64 characters per three bytes.
constexpr int kMaxRequest = 64 + SingleInstance::MaxParameterLength * 4 + 16;
// A caller that connects and sends nothing is let go after this time.
constexpr int kSilenceMs = 5000;

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent) : QObject(parent)
{
    const QFileInfo info(dataFolder);
    // canonicalFilePath is empty when the folder does not exist yet; then the cleaned absolute
    // path is used, so two starts with the same spelling still agree.
    m_folder = info.canonicalFilePath().isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : info.canonicalFilePath();
    // The first 16 hex digits of the SHA-1 of the resolved path: every start on the same folder
    // gets the same socket name, and other folders get other names.
    const QByteArray kennung = QCryptographicHash::hash(m_folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString laufzeit = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name = QStringLiteral("sorvanto-") + QString::fromLatin1(kennung);
    if (laufzeit.isEmpty())
        qCWarning(lcUi) << "no runtime folder for the instance socket; it goes to the temporary folder";
    m_serverName = laufzeit.isEmpty() ? name : QDir(laufzeit).filePath(name);
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // Never stale by age, only when the process named in it is gone: a
    // client runs for days.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock->isLocked())
        m_lock->unlock();
}

QString SingleInstance::lockFilePath() const
{
    return QDir(m_folder).filePath(QStringLiteral("Sorvanto.lock"));
}

QString SingleInstance::serverName() const
{
    return m_serverName;
}

SingleInstance::Start SingleInstance::start(const QString &launchParameter, int answerTimeoutMs)
{
    // tryLock(0) does not wait: the lock is taken when it is free or when its process is gone, and
    // otherwise the call fails at once.
    if (m_lock->tryLock(0)) {
        listen();
        return Start::First;
    }
    // Any error other than LockFailedError means the file could not be locked at all, so there is
    // no holder to ask.
    if (m_lock->error() != QLockFile::LockFailedError) {
        qCWarning(lcUi) << "cannot take the lock" << lockFilePath() << "(error" << int(m_lock->error())
                        << "); starting without the one-client check";
        return Start::NoLock;
    }
    qint64 pid = 0;
    QString rechner, programm;
    m_lock->getLockInfo(&pid, &rechner, &programm);
    qCInfo(lcUi) << "the data folder" << m_folder << "is in use by process" << pid << "on" << rechner;
    if (handOver(launchParameter, answerTimeoutMs)) {
        qCInfo(lcUi) << "the running client took the request; this start ends";
        return Start::HandedOver;
    }
    // It may have ended in the meantime.
    if (m_lock->tryLock(0)) {
        listen();
        return Start::First;
    }
    return Start::NotReached;
}

bool SingleInstance::listen()
{
    // start ignores the result of listen: a failed listen still returns First, and later starts
    // then end as NotReached because handOver cannot connect.
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever holds the lock owns the name: a socket file left by a killed
    // client goes.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        qCWarning(lcUi) << "cannot listen for later starts on" << m_serverName << ":" << m_server->errorString()
                        << "- a later start will say that the program runs";
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    qCInfo(lcUi) << "one client per data folder: this client holds" << m_folder << "and listens";
    return true;
}

void SingleInstance::acceptConnection()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // The timer has the socket as its context, so it is dropped when the socket is deleted
        // after disconnecting; only a socket still alive after 5000 ms is aborted.
        QTimer::singleShot(kSilenceMs, socket, [socket] {
            qCWarning(lcUi) << "a later start sent no complete request in time; dropped";
            socket->abort();
        });
        // Bytes may already have arrived before readyRead was connected, so the socket is read
        // once right away.
        readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    // The bytes of earlier readyRead calls wait in a dynamic property of the socket, so each call
    // continues the same buffer.
    QByteArray puffer = socket->property("sorvantoAnfrage").toByteArray() + socket->readAll();
    if (puffer.size() > kMaxRequest) {
        qCWarning(lcUi) << "a request on the instance socket is too long; dropped";
        socket->setProperty("sorvantoAnfrage", QByteArray());
        socket->abort();
        return;
    }
    // The search starts after the header, so the header's own line end is not taken for the end of
    // the payload.
    const qsizetype ende = puffer.indexOf('\n', kHeader.size());
    if (ende < 0) {
        // With no line end yet, the bytes so far must be a prefix of the header: "SORV" waits for
        // more, while "GET /" is dropped at once.
        if (!kHeader.startsWith(puffer.left(kHeader.size()))) {
            qCWarning(lcUi) << "a request on the instance socket is not one of ours; dropped";
            socket->abort();
            return;
        }
        socket->setProperty("sorvantoAnfrage", puffer);
        return;
    }
    socket->setProperty("sorvantoAnfrage", QByteArray());
    const QByteArray nutzlast = puffer.mid(kHeader.size(), ende - kHeader.size());
    const auto dekodiert = QByteArray::fromBase64Encoding(nutzlast, QByteArray::AbortOnBase64DecodingErrors);
    const QString parameter = dekodiert ? QString::fromUtf8(*dekodiert) : QString();
    // The full header is checked only now, once a line end exists. AbortOnBase64DecodingErrors
    // makes a bad character fail the whole request instead of being skipped.
    if (!puffer.startsWith(kHeader) || !dekodiert || parameter.size() > MaxParameterLength) {
        qCWarning(lcUi) << "a request on the instance socket is not one of ours; dropped";
        socket->abort();
        return;
    }
    socket->write(kAnswer);
    socket->flush();
    socket->disconnectFromServer();
    // After the answer: what the window does with it (a login, a message)
    // must not keep the later start waiting.
    QMetaObject::invokeMethod(
        this, [this, parameter] { deliver(parameter); }, Qt::QueuedConnection);
}

void SingleInstance::deliver(const QString &launchParameter)
{
    if (!m_handler) {
        m_pending.append(launchParameter);
        return;
    }
    m_handler(launchParameter);
}

void SingleInstance::setHandler(std::function<void(const QString &)> handler)
{
    m_handler = std::move(handler);
    // m_pending is emptied before the loop, so deliver calls the new handler directly; if the new
    // handler is empty, the parameters go back into m_pending.
    const QStringList wartend = std::exchange(m_pending, {});
    for (const QString &p : wartend)
        deliver(p);
}

bool SingleInstance::handOver(const QString &launchParameter, int answerTimeoutMs)
{
    if (launchParameter.size() > MaxParameterLength) {
        qCWarning(lcUi).noquote() << QStringLiteral("the launch parameter is too long to hand over (%1 characters); "
                                                    "only the window is asked for")
                                         .arg(launchParameter.size());
    }
    // An over-long parameter is replaced by an empty one, so the running client still gets a
    // request for its window.
    const QString parameter = launchParameter.size() > MaxParameterLength ? QString() : launchParameter;
    // One deadline covers connecting, writing and reading, so the whole exchange lasts about
    // answerTimeoutMs at most.
    const QDeadlineTimer frist(answerTimeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(int(frist.remainingTime())))
            break;
        // The running client may be between its lock and its listening.
        if (frist.hasExpired()) {
            qCWarning(lcUi) << "the running client cannot be reached:" << socket.errorString();
            return false;
        }
        QThread::msleep(50);
    }
    socket.write(kHeader + parameter.toUtf8().toBase64() + '\n');
    socket.waitForBytesWritten(int(frist.remainingTime()));
    QByteArray antwort;
    while (!antwort.contains('\n')) {
        if (frist.hasExpired() || !socket.waitForReadyRead(int(frist.remainingTime()))) {
            qCWarning(lcUi) << "the running client did not answer in" << answerTimeoutMs << "ms";
            return false;
        }
        antwort += socket.readAll();
    }
    // Anything other than exactly "OK" and one line end counts as a failure, extra bytes included.
    if (antwort != kAnswer) {
        qCWarning(lcUi) << "the running client gave an unexpected answer";
        return false;
    }
    return true;
}
