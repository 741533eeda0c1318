#pragma once
// One running client per data folder. Two clients on one database file would
// each run their own sync runs against it, so the first start takes a lock
// file in the folder of the database and listens on a local socket; a later
// start finds the lock taken, asks the running client to bring its window to
// the front (handing over its launch parameter) and ends. When the running
// client does not answer, the later start says so and ends as well.
//
// A lock left behind by a client that was killed is taken over: QLockFile
// sees that the process named in it is gone. The socket lies in the user's
// runtime folder, which only the user may enter, so no other account can
// listen in its place and read a launch parameter.

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Start {
        First,      // this start holds the folder's lock and listens
        HandedOver, // another client runs and took the request
        NotReached, // another client holds the lock but did not answer
        NoLock,     // the lock file cannot be written (logged); the start goes on unguarded
    };

    // dataFolder: the folder of the database file.
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or hands launchParameter ("" for none) to the client
    // holding it, waiting at most answerTimeoutMs for its answer.
    Start start(const QString &launchParameter, int answerTimeoutMs = 5000);

    // Receives, on the main thread, the launch parameter of each later start
    // (empty when it had none). Requests that arrived before a handler was
    // set are delivered when it is set.
    void setHandler(std::function<void(const QString &launchParameter)> handler);

    QString lockFilePath() const;
    QString serverName() const;

    // The longest launch parameter a later start may hand over.
    static constexpr int MaxParameterLength = 4096;

private:
    bool listen();
    bool handOver(const QString &launchParameter, int answerTimeoutMs);
    void acceptConnection();
    void readRequest(QLocalSocket *socket);
    void deliver(const QString &launchParameter);

    QString m_folder;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    std::function<void(const QString &)> m_handler;
    QStringList m_pending;
};
