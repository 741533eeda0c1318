// The blocking HTTP client against the cloud stand-in's two HTTP endpoints.

#include "support/CloudFixture.h"
#include "support/FtpServer.h"
#include "support/StoreFixture.h"
#include "support/StummerHost.h"
#include "support/TlsHost.h"
#include "support/Zeitgrenze.h"

#include "platform/config.h"
#include "platform/http.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

using platform::http::Request;
using platform::http::Response;

class TestHttp : public QObject {
    Q_OBJECT

private slots:
    void pingPostsBodyAndReadsAnswer();
    void lowercaseGetSendsHeaders();
    void statusAndHeadersOfFailures();
    void transportFailures();
    void certificateRefusedIsItsOwnReason_data();
    void certificateRefusedIsItsOwnReason();
    void parallelRequests();
    void slowLineHasNoTotalTimeout();
    void compressedAnswerArrivesDecoded();
    // Last: its final row plays the program quitting.
    void silentHostEndsOnAbort_data();
    void silentHostEndsOnAbort();
};

void TestHttp::pingPostsBodyAndReadsAnswer()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    Request req;
    req.method = QStringLiteral("POST");
    req.url = platform::config::sparkleUrlB() + QStringLiteral("ping/");
    req.body = "ping";
    req.timeoutMs = 5000;
    const Response r = platform::http::send(req);
    QVERIFY2(r.transportOk, qPrintable(r.error));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.body, QByteArray("OK"));
    QVERIFY(r.hasHeader("content-type")); // case-insensitive lookup
}

void TestHttp::lowercaseGetSendsHeaders()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud::MandantInfo m;
    m.id = 7;
    m.pin = 1234;
    cloud.store().addMandant(m);
    cloud.store().putDefinition(QStringLiteral("QXU_ListenDef"), 7, {{QStringLiteral("PLD_ID"), 1}});
    cloud.store().putDefinition(QStringLiteral("QXU_ListenDef"), 7, {{QStringLiteral("PLD_ID"), 2}});

    Request req;
    req.method = QStringLiteral("get");
    req.url = platform::config::sparkleUrlA() + QStringLiteral("GetSyncVersionOnServer/");
    req.headers = {{"MandantID", "7"}, {"KEY", platform::config::kSyncVersionKey}};
    req.timeoutMs = 5000;
    const Response r = platform::http::send(req);
    QVERIFY2(r.transportOk, qPrintable(r.error));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.header("iresult"), QByteArray("2"));
    QCOMPARE(r.header("IRESULT"), r.header("iResult"));
    QVERIFY(r.header("X-Not-There").isEmpty());
}

void TestHttp::statusAndHeadersOfFailures()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    Request req;
    req.method = QStringLiteral("GET");
    req.url = platform::config::sparkleUrlB() + QStringLiteral("GetSyncVersionOnServer/");
    req.headers = {{"MandantID", "1"}, {"KEY", "wrong"}};
    Response r = platform::http::send(req);
    QVERIFY(r.transportOk);
    QCOMPARE(r.status, 403);
    QVERIFY(!r.hasHeader("iResult"));

    cloud.server().setBasePathDown(QStringLiteral("Version3b"), true);
    req.headers = {{"MandantID", "1"}, {"KEY", platform::config::kSyncVersionKey}};
    r = platform::http::send(req);
    QVERIFY(r.transportOk);
    QCOMPARE(r.status, 503);
}

void TestHttp::transportFailures()
{
    // Nothing listening.
    Request req;
    req.method = QStringLiteral("POST");
    req.url = CloudFixture::deadBaseUrl() + QStringLiteral("/sorvanto/sparkle/Version3b/ping/");
    req.body = "ping";
    req.timeoutMs = 3000;
    Response r = platform::http::send(req);
    QVERIFY(!r.transportOk);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(r.status, 0);

    // An answer that does not come within the time-out.
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud.server().setResponseDelayMs(3000);
    req.url = cloud.remoteDbUrlB() + QStringLiteral("connect");
    req.body = "{}";
    req.timeoutMs = 200;
    r = platform::http::send(req);
    QVERIFY(!r.transportOk);
    QVERIFY(!r.error.isEmpty());

    // A malformed address.
    req.url = QStringLiteral("no-scheme-at-all");
    r = platform::http::send(req);
    QVERIFY(!r.transportOk);
}

// A host whose certificate is not trusted is reached but refused: a reason
// of its own, which names the CA file where one is set; a CA file that
// trusts the certificate gets the answer; nothing listening stays "not
// reached".
void TestHttp::certificateRefusedIsItsOwnReason_data()
{
    QTest::addColumn<QString>("host");    // "tls", "tot"
    QTest::addColumn<QString>("caDatei"); // "", "zertifikat", "fehlt"
    QTest::addColumn<bool>("antwort");
    QTest::addColumn<bool>("zertifikat");
    QTest::addColumn<QString>("grund");
    QTest::newRow("nicht vertraut") << "tls"
                                    << "" << false << true << "certificate was not accepted";
    QTest::newRow("CA-Datei vertraut ihm") << "tls"
                                           << "zertifikat" << true << false << "";
    QTest::newRow("CA-Datei fehlt") << "tls"
                                    << "fehlt" << false << true << "fehlt.pem, which cannot be read";
    QTest::newRow("niemand lauscht") << "tot"
                                     << "" << false << false << "not reached";
}

void TestHttp::certificateRefusedIsItsOwnReason()
{
    QFETCH(QString, host);
    QFETCH(QString, caDatei);
    QFETCH(bool, antwort);
    QFETCH(bool, zertifikat);
    QFETCH(QString, grund);
    TlsHost tls;
    QVERIFY2(tls.ok(), qPrintable(tls.fehler()));
    const QString ca = caDatei == u"zertifikat" ? tls.certFile()
                       : caDatei == u"fehlt"    ? QDir::temp().filePath(QStringLiteral("fehlt.pem"))
                                                : QString();
    UmgebungsVariable caVar("SORVANTO_CA_FILE", ca.toUtf8());
    QCOMPARE(platform::config::caFileProblem().isEmpty(), caDatei != u"fehlt");

    Request req;
    req.url = (host == u"tls" ? tls.baseUrl() : QStringLiteral("https://127.0.0.1:%1").arg(FtpServer::freePort()))
              + QStringLiteral("/irgendwas");
    req.timeoutMs = 5000;
    const Response r = platform::http::send(req);
    QCOMPARE(r.transportOk, antwort);
    QCOMPARE(r.certificateRefused, zertifikat);
    if (antwort) {
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("OK"));
        QVERIFY(platform::http::failureReason(r).isEmpty());
    } else {
        QVERIFY2(platform::http::failureReason(r).contains(grund), qPrintable(platform::http::failureReason(r)));
    }
}

void TestHttp::parallelRequests()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    const QString url = platform::config::sparkleUrlB() + QStringLiteral("ping/");
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                Request req;
                req.method = QStringLiteral("POST");
                req.url = url;
                req.body = "ping";
                const Response r = platform::http::send(req);
                if (r.transportOk && r.status == 200 && r.body == "OK")
                    ++ok;
            }
        });
    for (auto &t : threads)
        t.join();
    QCOMPARE(ok.load(), 80);
}

// A host that accepts and never answers holds a request only until it is
// told to stop, whichever way: its own predicate, an interruption of the
// calling thread, or the program quitting.
void TestHttp::silentHostEndsOnAbort_data()
{
    QTest::addColumn<QString>("wie");
    QTest::newRow("predicate") << "predicate";
    QTest::newRow("thread interruption") << "interruption";
    QTest::newRow("program quits") << "quit";
}

void TestHttp::silentHostEndsOnAbort()
{
    QFETCH(QString, wie);
    StummerHost host;
    QVERIFY(host.ok());
    std::atomic<bool> stop{false};
    Request req;
    req.method = QStringLiteral("POST");
    req.url = host.baseUrl() + QStringLiteral("/x");
    req.body = "{}";
    req.timeoutMs = 0; // no total limit: only the abort ends it
    req.connectTimeoutMs = 5000;
    if (wie == u"predicate")
        req.abort = [&stop] { return stop.load(); };

    Response r;
    QElapsedTimer t;
    QThread *worker = QThread::create([&] { r = platform::http::send(req); });
    worker->start();
    // The host has the request and stays silent: the client waits for an answer.
    QTRY_COMPARE(host.verbindungen(), 1);
    QVERIFY(!worker->isFinished());
    t.start();
    if (wie == u"predicate")
        stop.store(true);
    else if (wie == u"interruption")
        worker->requestInterruption();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    QVERIFY(worker->wait(3000));
    const qint64 ms = t.elapsed();
    delete worker;
    // Seen within a few of the client's 50 ms stop checks, not at libcurl's
    // once-a-second progress call.
    QVERIFY2(ms < zeitGrenzeMs(400), qPrintable(QString::number(ms)));
    QVERIFY(!r.transportOk);
    QVERIFY(r.aborted);
    QCOMPARE(host.verbindungen(), 1);
    if (wie == u"quit") {
        // From now on nothing starts.
        QElapsedTimer t2;
        t2.start();
        const Response r2 = platform::http::send(req);
        QVERIFY(r2.aborted);
        QVERIFY(t2.elapsed() < zeitGrenzeMs(200));
    }
}

// A page on a slow line arrives however long it takes as long as bytes keep
// coming; one that stalls ends after the low-speed window.
void TestHttp::slowLineHasNoTotalTimeout()
{
    StummerHost langsam(StummerHost::Art::Tropfend, 4000, 200, 100); // 2 s for the body
    QVERIFY(langsam.ok());
    Request req;
    req.url = langsam.baseUrl() + QStringLiteral("/seite");
    req.timeoutMs = 0;
    req.connectTimeoutMs = 1000;
    req.lowSpeedBytesPerSec = 100;
    req.lowSpeedSecs = 1;
    Response r = platform::http::send(req);
    QVERIFY2(r.transportOk, qPrintable(r.error));
    QCOMPARE(r.body.size(), 4000);

    StummerHost stockend(StummerHost::Art::Stockend, 4000, 200, 100);
    req.url = stockend.baseUrl() + QStringLiteral("/seite");
    QElapsedTimer t;
    t.start();
    r = platform::http::send(req);
    QVERIFY(!r.transportOk);
    QVERIFY(r.timedOut);
    QVERIFY(!r.aborted);
    QVERIFY2(t.elapsed() < zeitGrenzeMs(4000), qPrintable(QString::number(t.elapsed())));
}

// The client offers compressed answers; the stand-in compresses a larger
// answer when asked, and the body arrives decoded.
void TestHttp::compressedAnswerArrivesDecoded()
{
    CloudFixture cloud;
    QVERIFY(cloud.started());
    cloud.store().seedDemo(cloud::DemoOptions{});
    Request req;
    req.method = QStringLiteral("POST");
    req.url = cloud.remoteDbUrlB() + QStringLiteral("query");
    const QByteArray body = QByteArray(R"({"user":")") + platform::config::kRemoteDbUser + R"(","password":")"
                            + platform::config::kRemoteDbPassword
                            + R"(","sql":"select * from QXU_SyncTabelle","mode":"rows","params":[]})";
    req.body = body;
    req.headers = {{"Content-Type", "application/json"}};
    const Response r = platform::http::send(req);
    QVERIFY2(r.transportOk, qPrintable(r.error));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.header("Content-Encoding"), QByteArray("gzip"));
    QVERIFY(r.body.startsWith("{"));
    QVERIFY(r.body.contains("\"rows\""));
}

QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
