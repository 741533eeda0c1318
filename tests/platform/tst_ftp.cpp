// The FTP client against a real pyftpdlib server on loopback.
#include "platform/ftp.h"
#include "support/DrosselFtp.h"
#include "support/FtpServer.h"
#include "support/Zeitgrenze.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <thread>

using platform::ftp::Client;
using platform::ftp::Error;

namespace {

QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(b.data()), n / 4);
    for (qsizetype i = n / 4 * 4; i < n; ++i)
        b[i] = char(i);
    return b;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TstFtp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void storeAndRetrieve_data();
    void storeAndRetrieve();
    void nestedFolders();
    void listExistsSizeDelete();
    void storeReplacesAndLeavesNoTemporary();
    void retrieveMissingKeepsTarget();
    void abortRetrieveByCallbackKeepsTarget();
    void abortRetrieveFromOtherThread();
    void abortStoreLeavesNothingOnServer();
    void stopWhileStalled_data();
    void stopWhileStalled();
    void connectionErrors_data();
    void connectionErrors();
    void badNames();
    void serverTexts_data();
    void serverTexts();

private:
    FtpServer m_server;
    QTemporaryDir m_local;

    std::unique_ptr<Client> connected(bool passive = true)
    {
        auto acc = m_server.account();
        acc.passive = passive;
        auto c = std::make_unique<Client>(acc);
        if (!c->connect())
            qWarning("connect: %s", qPrintable(c->errorString()));
        return c;
    }
};

void TstFtp::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY(m_local.isValid());
}

void TstFtp::init()
{
    // Every test starts with an empty server folder.
    QDir root(m_server.rootDir());
    for (const QFileInfo &fi : root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (fi.isDir())
            QDir(fi.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(fi.absoluteFilePath());
    }
}

void TstFtp::storeAndRetrieve_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("passive");
    for (bool passive : {true, false})
        for (int n : {0, 1, 10240, 3 * 1024 * 1024 + 7})
            QTest::addRow("%d bytes %s", n, passive ? "passive" : "active") << n << passive;
}

void TstFtp::storeAndRetrieve()
{
    QFETCH(int, size);
    QFETCH(bool, passive);
    auto c = connected(passive);
    QVERIFY(c->isConnected());
    const QByteArray data = randomBytes(size);
    const QString src = m_local.filePath(QStringLiteral("up.bin"));
    const QString dst = m_local.filePath(QStringLiteral("down.bin"));
    QFile::remove(dst);
    QVERIFY(writeFile(src, data));

    QList<QPair<qint64, qint64>> upReports;
    QVERIFY2(c->storeFile(src, QStringLiteral("Dätei 1.bin"),
                          [&](qint64 done, qint64 total) {
                              upReports.append({done, total});
                              return true;
                          }),
             qPrintable(c->errorString()));
    QCOMPARE(readFile(m_server.localPath(QStringLiteral("Dätei 1.bin"))), data);

    QList<QPair<qint64, qint64>> downReports;
    QVERIFY2(c->retrieveFile(QStringLiteral("Dätei 1.bin"), dst,
                             [&](qint64 done, qint64 total) {
                                 downReports.append({done, total});
                                 return true;
                             }),
             qPrintable(c->errorString()));
    QCOMPARE(readFile(dst), data);
    QCOMPARE(c->lastError(), Error::None);

    // Progress counts up to the size, with the size as total.
    for (const auto &reports : {upReports, downReports}) {
        qint64 last = -1;
        for (const auto &[done, total] : reports) {
            QVERIFY(done > last);
            QCOMPARE(total, qint64(size));
            last = done;
        }
        if (size > 0)
            QCOMPARE(last, qint64(size));
    }
}

void TstFtp::nestedFolders()
{
    auto c = connected();
    QVERIFY2(c->changeOrCreateDir(QStringLiteral("TARN/4772")), qPrintable(c->errorString()));
    QCOMPARE(c->currentDir(), QStringLiteral("TARN/4772"));
    QVERIFY(QFileInfo(m_server.localPath(QStringLiteral("TARN/4772"))).isDir());
    const QString src = m_local.filePath(QStringLiteral("n.txt"));
    QVERIFY(writeFile(src, "verschachtelt"));
    QVERIFY(c->storeFile(src, QStringLiteral("n.txt")));
    QCOMPARE(readFile(m_server.localPath(QStringLiteral("TARN/4772/n.txt"))), QByteArray("verschachtelt"));

    // Existing folders: a second client just changes into them.
    auto d = connected();
    QVERIFY(d->changeOrCreateDir(QStringLiteral("TARN")));
    QVERIFY(d->changeOrCreateDir(QStringLiteral("4772")));
    bool exists = false;
    QVERIFY(d->fileExists(QStringLiteral("n.txt"), &exists));
    QVERIFY(exists);

    // A missing folder is an error and the current folder stays.
    QVERIFY(!d->changeDir(QStringLiteral("fehlt")));
    QCOMPARE(d->lastError(), Error::Remote);
    QCOMPARE(d->currentDir(), QStringLiteral("TARN/4772"));
    QVERIFY(d->changeDir(QStringLiteral("..")));
    QCOMPARE(d->currentDir(), QStringLiteral("TARN"));
    QVERIFY(d->changeDir(QStringLiteral("/")));
    QCOMPARE(d->currentDir(), QString());
    QVERIFY(d->makeDir(QStringLiteral("neu")));
    QVERIFY(!d->makeDir(QStringLiteral("neu"))); // exists already
    QCOMPARE(d->lastError(), Error::Remote);
    QVERIFY(QFileInfo(m_server.localPath(QStringLiteral("neu"))).isDir());
}

void TstFtp::listExistsSizeDelete()
{
    QVERIFY(writeFile(m_server.localPath(QStringLiteral("Foto.jpg")), QByteArray(12345, 'f')));
    QVERIFY(QDir(m_server.rootDir()).mkdir(QStringLiteral("Ordner")));
    auto c = connected();
    QStringList names;
    QVERIFY(c->list(&names));
    names.sort();
    QCOMPARE(names, QStringList({QStringLiteral("Foto.jpg"), QStringLiteral("Ordner")}));

    bool exists = false;
    QVERIFY(c->fileExists(QStringLiteral("Foto.jpg"), &exists));
    QVERIFY(exists);
    QVERIFY(c->fileExists(QStringLiteral("foto.jpg"), &exists)); // names compare case-sensitively
    QVERIFY(!exists);

    qint64 size = 0;
    QVERIFY(c->fileSize(QStringLiteral("Foto.jpg"), &size));
    QCOMPARE(size, qint64(12345));
    QVERIFY(!c->fileSize(QStringLiteral("fehlt.jpg"), &size));
    QCOMPARE(c->lastError(), Error::NotFound);

    QVERIFY(c->deleteFile(QStringLiteral("Foto.jpg")));
    QVERIFY(!QFile::exists(m_server.localPath(QStringLiteral("Foto.jpg"))));
    QVERIFY(!c->deleteFile(QStringLiteral("Foto.jpg")));
    QCOMPARE(c->lastError(), Error::Remote);

    QVERIFY(c->changeDir(QStringLiteral("Ordner")));
    QVERIFY(c->list(&names));
    QVERIFY(names.isEmpty());
}

void TstFtp::storeReplacesAndLeavesNoTemporary()
{
    auto c = connected();
    const QString src = m_local.filePath(QStringLiteral("r.txt"));
    QVERIFY(writeFile(src, "erste Fassung, länger"));
    QVERIFY(c->storeFile(src, QStringLiteral("r.txt")));
    QVERIFY(writeFile(src, "zweite"));
    QVERIFY(c->storeFile(src, QStringLiteral("r.txt")));
    QCOMPARE(readFile(m_server.localPath(QStringLiteral("r.txt"))), QByteArray("zweite"));
    QCOMPARE(filesIn(m_server.rootDir()), QStringList{QStringLiteral("r.txt")});

    // A missing local file is reported and sends nothing.
    QVERIFY(!c->storeFile(m_local.filePath(QStringLiteral("fehlt")), QStringLiteral("x")));
    QCOMPARE(c->lastError(), Error::LocalFile);
    QCOMPARE(filesIn(m_server.rootDir()), QStringList{QStringLiteral("r.txt")});
}

void TstFtp::retrieveMissingKeepsTarget()
{
    QTemporaryDir dir;
    const QString dst = dir.filePath(QStringLiteral("ziel.pdf"));
    QVERIFY(writeFile(dst, "alt"));
    auto c = connected();
    QVERIFY(!c->retrieveFile(QStringLiteral("fehlt.pdf"), dst));
    QCOMPARE(c->lastError(), Error::NotFound);
    QCOMPARE(readFile(dst), QByteArray("alt"));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("ziel.pdf")});
}

void TstFtp::abortRetrieveByCallbackKeepsTarget()
{
    QVERIFY(writeFile(m_server.localPath(QStringLiteral("gross.bin")), randomBytes(8 * 1024 * 1024)));
    QTemporaryDir dir;
    const QString dst = dir.filePath(QStringLiteral("gross.bin"));
    QVERIFY(writeFile(dst, "alt"));
    auto c = connected();
    qint64 seen = 0;
    QVERIFY(!c->retrieveFile(QStringLiteral("gross.bin"), dst, [&](qint64 done, qint64) {
        seen = done;
        return done == 0; // stop at the first bytes
    }));
    QCOMPARE(c->lastError(), Error::Aborted);
    QVERIFY(seen > 0 && seen < 8 * 1024 * 1024);
    QCOMPARE(readFile(dst), QByteArray("alt"));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("gross.bin")});

    // The client is usable again afterwards.
    QFile::remove(dst);
    QVERIFY2(c->retrieveFile(QStringLiteral("gross.bin"), dst), qPrintable(c->errorString()));
    QCOMPARE(QFileInfo(dst).size(), qint64(8 * 1024 * 1024));
}

void TstFtp::abortRetrieveFromOtherThread()
{
    QVERIFY(writeFile(m_server.localPath(QStringLiteral("gross.bin")), randomBytes(8 * 1024 * 1024)));
    QTemporaryDir dir;
    const QString dst = dir.filePath(QStringLiteral("gross.bin"));
    auto c = connected();
    QSemaphore started, aborted;
    bool ok = true;
    Error err = Error::None;
    std::thread worker([&] {
        bool signalled = false;
        ok = c->retrieveFile(QStringLiteral("gross.bin"), dst, [&](qint64 done, qint64) {
            if (done > 0 && !signalled) {
                signalled = true;
                started.release();
                aborted.acquire(); // hold the transfer until abort() was called
            }
            return true;
        });
        err = c->lastError();
    });
    QVERIFY(started.tryAcquire(1, 60000));
    c->abort();
    aborted.release();
    worker.join();
    QVERIFY(!ok);
    QCOMPARE(err, Error::Aborted);
    QVERIFY(!QFile::exists(dst));
    QVERIFY(filesIn(dir.path()).isEmpty());

    // Sticky until cleared.
    QVERIFY(!c->retrieveFile(QStringLiteral("gross.bin"), dst));
    QCOMPARE(c->lastError(), Error::Aborted);
    c->clearAbort();
    QVERIFY2(c->retrieveFile(QStringLiteral("gross.bin"), dst), qPrintable(c->errorString()));
}

void TstFtp::abortStoreLeavesNothingOnServer()
{
    const QString src = m_local.filePath(QStringLiteral("gross-up.bin"));
    QVERIFY(writeFile(src, randomBytes(8 * 1024 * 1024)));
    QVERIFY(writeFile(m_server.localPath(QStringLiteral("ziel.bin")), "alt"));
    auto c = connected();
    QVERIFY(!c->storeFile(src, QStringLiteral("ziel.bin"), [](qint64 done, qint64) { return done == 0; }));
    QCOMPARE(c->lastError(), Error::Aborted);
    // The old file stays whole; no partial upload lingers.
    QTRY_COMPARE(filesIn(m_server.rootDir()), QStringList{QStringLiteral("ziel.bin")});
    QCOMPARE(readFile(m_server.localPath(QStringLiteral("ziel.bin"))), QByteArray("alt"));
}

// A transfer that waits for data (the throttled server sleeps about two
// seconds after its first 8 KB) ends within a fraction of a second when it is
// stopped from another thread: by abort() or by an interruption request of
// the thread that runs it. Waiting for libcurl's next progress call would
// take about a second. SORVANTO_TEST_ZEITFAKTOR stretches the bound on a
// slow machine.
void TstFtp::stopWhileStalled_data()
{
    QTest::addColumn<bool>("viaAbort");
    QTest::newRow("abort()") << true;
    QTest::newRow("thread interruption") << false;
}

void TstFtp::stopWhileStalled()
{
    QFETCH(bool, viaAbort);
    DrosselFtp langsam;
    QVERIFY(langsam.start(4096));
    QVERIFY(writeFile(QDir(langsam.root()).filePath(QStringLiteral("gross.bin")), randomBytes(200000)));
    QTemporaryDir dir;
    const QString dst = dir.filePath(QStringLiteral("gross.bin"));
    platform::ftp::Account acc;
    acc.host = QStringLiteral("127.0.0.1");
    acc.port = langsam.port();
    acc.user = QStringLiteral("tester");
    acc.password = QStringLiteral("geheim");
    Client c(acc);
    QVERIFY2(c.connect(), qPrintable(c.errorString()));

    QSemaphore stillstand;
    bool ok = true;
    Error err = Error::None;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        bool gemeldet = false;
        ok = c.retrieveFile(QStringLiteral("gross.bin"), dst, [&](qint64 done, qint64) {
            if (done >= 8192 && !gemeldet) {
                gemeldet = true;
                stillstand.release(); // the server now sleeps
            }
            return true;
        });
        err = c.lastError();
    }));
    worker->start();
    QVERIFY(stillstand.tryAcquire(1, 30000));
    // Not a wait for a state: it puts the stop into the middle of the idle
    // wait (the server sleeps on for well over a second), which is what is
    // under test.
    QThread::msleep(300);
    QElapsedTimer uhr;
    uhr.start();
    if (viaAbort)
        c.abort();
    else
        worker->requestInterruption();
    QVERIFY(worker->wait(30000));
    const qint64 ms = uhr.elapsed();
    qInfo("stopped after %lld ms", ms);
    QVERIFY2(ms < zeitGrenzeMs(400), qPrintable(QStringLiteral("%1 ms").arg(ms)));
    QVERIFY(!ok);
    QCOMPARE(err, Error::Aborted);
    QVERIFY(!QFile::exists(dst));
}

void TstFtp::connectionErrors_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("error");
    QTest::newRow("nobody listening") << true << QString() << QString() << int(Error::ConnectFailed);
    QTest::newRow("wrong password") << false << QString() << QStringLiteral("falsch") << int(Error::LoginDenied);
    QTest::newRow("unknown user") << false << QStringLiteral("niemand") << QString() << int(Error::LoginDenied);
}

void TstFtp::connectionErrors()
{
    QFETCH(bool, refused);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, error);
    auto acc = m_server.account();
    if (refused)
        acc.port = FtpServer::freePort();
    if (!user.isEmpty())
        acc.user = user;
    if (!password.isEmpty())
        acc.password = password;
    Client c(acc);
    QVERIFY(!c.connect());
    QCOMPARE(int(c.lastError()), error);
    QVERIFY(!c.errorString().isEmpty());
    QVERIFY(!c.isConnected());
    // Nothing runs on a client that is not connected.
    QVERIFY(!c.storeFile(m_local.filePath(QStringLiteral("x")), QStringLiteral("x")));
    QCOMPARE(c.lastError(), Error::NotConnected);
}

void TstFtp::badNames()
{
    auto c = connected();
    QTemporaryDir dir;
    for (const QString &name : {QString(), QStringLiteral(".."), QStringLiteral("../x"), QStringLiteral("a/b"),
                                QStringLiteral("x\r\nDELE y")}) {
        QVERIFY(!c->retrieveFile(name, dir.filePath(QStringLiteral("t"))));
        QCOMPARE(c->lastError(), Error::InvalidArgument);
        QVERIFY(!c->makeDir(name));
        QCOMPARE(c->lastError(), Error::InvalidArgument);
    }
    int port = 0;
    QVERIFY(Client::parsePort(QStringLiteral(" 2121 "), &port));
    QCOMPARE(port, 2121);
    QVERIFY(!Client::parsePort(QStringLiteral("21a"), &port));
    QVERIFY(!Client::parsePort(QStringLiteral("0"), &port));
}

// The server text of an account is a host with an optional port: what would
// change the URL's path, port or user is refused before anything is sent.
void TstFtp::serverTexts_data()
{
    QTest::addColumn<QString>("text"); // %P: the server's port
    QTest::addColumn<bool>("accepted");
    QTest::newRow("address") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("blanks, scheme, slash") << QStringLiteral(" ftp://127.0.0.1/ ") << true;
    QTest::newRow("name") << QStringLiteral("localhost") << true;
    QTest::newRow("own port wins") << QStringLiteral("127.0.0.1:%P") << true;
    QTest::newRow("path") << QStringLiteral("127.0.0.1/anderer") << false;
    QTest::newRow("path behind the port") << QStringLiteral("127.0.0.1:%P/anderer") << false;
    QTest::newRow("query") << QStringLiteral("127.0.0.1?typ=a") << false;
    QTest::newRow("fragment") << QStringLiteral("127.0.0.1#x") << false;
    QTest::newRow("user") << QStringLiteral("tester@127.0.0.1") << false;
    QTest::newRow("user and password") << QStringLiteral("ftp://tester:geheim@127.0.0.1") << false;
    QTest::newRow("port over the range") << QStringLiteral("127.0.0.1:99999") << false;
    QTest::newRow("port no number") << QStringLiteral("127.0.0.1:21a") << false;
    QTest::newRow("empty port") << QStringLiteral("127.0.0.1:") << false;
    QTest::newRow("other scheme") << QStringLiteral("http://127.0.0.1") << false;
    QTest::newRow("blank inside") << QStringLiteral("127.0.0.1 x") << false;
    QTest::newRow("escaped slash") << QStringLiteral("127.0.0.1%2fx") << false;
    QTest::newRow("backslash") << QStringLiteral("127.0.0.1\\x") << false;
    QTest::newRow("line break") << QStringLiteral("127.0.0.1\r\nUSER x") << false;
    QTest::newRow("empty") << QStringLiteral("ftp://") << false;
}

void TstFtp::serverTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    auto acc = m_server.account();
    if (text.contains(QLatin1String("%P")))
        acc.port = FtpServer::freePort(); // only the text names the right port
    acc.host = text.replace(QStringLiteral("%P"), m_server.portText());
    Client c(acc);
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^FTP server text refused")));
    const bool verbunden = c.connect();
    QVERIFY2(verbunden == accepted, qPrintable(c.errorString()));
    if (accepted) {
        QStringList names;
        QVERIFY(c.list(&names));
    } else {
        QCOMPARE(c.lastError(), Error::InvalidArgument);
        QVERIFY(!c.isConnected());
    }
}

QTEST_GUILESS_MAIN(TstFtp)
#include "tst_ftp.moc"
