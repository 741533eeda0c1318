// The blocking HTTP client against the cloud stand-in's two HTTP endpoints.

#include "support/CloudFixture.h"

#include "platform/config.h"
#include "platform/http.h"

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
    void parallelRequests();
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

QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
