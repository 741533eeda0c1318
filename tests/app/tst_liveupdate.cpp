// The update check against a small HTTP server on loopback, and the
// hand-over to the updater.

#include "app/LiveUpdate.h"
#include "platform/config.h"
#include "platform/os.h"
#include "support/LogCapture.h"
#include "support/StoreFixture.h"
#include "support/TestDialogs.h"
#include "support/TlsHost.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// The only route the server registers, and the same path the expected URLs in infoAddress_data end
// in. The client has to derive exactly this path from the host, or the request gets httplib's
// not-found answer.
const char *kInfoPfad = "/update/Sorvanto-WindowsClient/Sorvanto_LiveUpdate.INF";

// An httplib server on a loopback port that the system picks. It runs on its own thread. The test
// thread changes the answer with antworte while the server thread reads it under m_mutex, once per
// request.
class InfoServer {
public:
    InfoServer()
    {
        // The handler copies body, status and delay under the lock and releases it before
        // sleeping. A delayed answer therefore never blocks antworte on the test thread.
        m_server.Get(kInfoPfad, [this](const httplib::Request &, httplib::Response &res) {
            std::string body;
            int status;
            int delayMs;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                body = m_body;
                status = m_status;
                delayMs = m_delayMs;
            }
            if (delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            res.status = status;
            res.set_content(body, "text/plain");
        });
        // Binding happens before the listening thread starts, so m_port, and with it host(), is
        // known when the constructor returns.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks in the accept loop until stop() is called in the destructor.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() ends only a server that has begun to listen; one that no
        // request reached could otherwise outlive it and the join wait for ever.
        for (int i = 0; i < 5000 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~InfoServer()
    {
        // stop() must come first: join() waits for listen_after_bind to return, and it returns
        // only after stop().
        m_server.stop();
        m_thread.join();
    }
    // The values are read afresh for each request, so a change applies to the next request. Status
    // 200 and no delay are the defaults.
    void antworte(const std::string &body, int status = 200, int delayMs = 0)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_body = body;
        m_status = status;
        m_delayMs = delayMs;
    }
    // The update host: the client appends the info file's path itself, and
    // this server answers nothing else.
    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_body;
    // Until antworte is called, the server answers 200 with an empty body.
    int m_status = 200;
    int m_delayMs = 0;
    int m_port = 0;
};

} // namespace

class TestLiveUpdate : public QObject {
    Q_OBJECT

private slots:
    // HOME and APPDATA point into m_home, so the code under test resolves those variables to the
    // temporary folder for the whole run.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("APPDATA", m_home.path().toUtf8());
        QCOMPARE(platform::os::programVersion(), QStringLiteral("1.33.2.0"));
    }

    // The info file is always asked for under its fixed path on the
    // configured host; plain HTTP on the default port when nothing is set.
    void infoAddress_data()
    {
        // An empty env means the variable is removed, so the built-in host is used.
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<QString>("url");
        QTest::newRow("built in")
            << QByteArray() << "http://update.sorvanto.example/update/Sorvanto-WindowsClient/Sorvanto_LiveUpdate.INF";
        QTest::newRow("loopback with port")
            << QByteArray("http://127.0.0.1:8123")
            << "http://127.0.0.1:8123/update/Sorvanto-WindowsClient/Sorvanto_LiveUpdate.INF";
        // Two slashes after the port still give a single slash before the info path.
        QTest::newRow("trailing slashes")
            << QByteArray("http://127.0.0.1:8123//")
            << "http://127.0.0.1:8123/update/Sorvanto-WindowsClient/Sorvanto_LiveUpdate.INF";
    }

    void infoAddress()
    {
        QFETCH(QByteArray, env);
        QFETCH(QString, url);
        // The old value is restored before QCOMPARE because a failing compare returns from the
        // test at once. Otherwise it would leave the variable changed for the tests that follow.
        const QByteArray alt = qgetenv("SORVANTO_UPDATE");
        if (env.isEmpty())
            qunsetenv("SORVANTO_UPDATE");
        else
            qputenv("SORVANTO_UPDATE", env);
        const QString ist = platform::config::updateInfoUrl();
        qputenv("SORVANTO_UPDATE", alt);
        QCOMPARE(ist, url);
    }

    // sichtbar is whether the button ends up shown. The rows cover how the version is compared
    // part by part, and which malformed answers count as no update.
    void check_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sichtbar");

        QTest::newRow("higher last part") << QByteArray("[file1]\nnewversion=1.33.2.1\n") << 200 << true;
        QTest::newRow("higher minor, fewer parts, CRLF")
            << QByteArray("[general]\r\nname=x\r\n\r\n[FILE1]\r\nNewVersion = 1.34\r\n") << 200 << true;
        QTest::newRow("same version") << QByteArray("[file1]\nnewversion=1.33.2.0\n") << 200 << false;
        QTest::newRow("same version, three parts") << QByteArray("[file1]\nnewversion=1.33.2\n") << 200 << false;
        QTest::newRow("older") << QByteArray("[file1]\nnewversion=1.33.1.99\n") << 200 << false;
        QTest::newRow("key in another section")
            << QByteArray("[file2]\nnewversion=9.0.0.0\n[file1]\nname=a\n") << 200 << false;
        QTest::newRow("no section file1") << QByteArray("newversion=9.0.0.0\n") << 200 << false;
        QTest::newRow("garbage") << QByteArray("<html><body>\x01\xff not an ini</body></html>") << 200 << false;
        QTest::newRow("version not a number") << QByteArray("[file1]\nnewversion=2.x\n") << 200 << false;
        QTest::newRow("empty version") << QByteArray("[file1]\nnewversion=\n") << 200 << false;
        // A part too long to read as a number makes the answer count as no update, not as a very
        // high version.
        QTest::newRow("too many digits") << QByteArray("[file1]\nnewversion=99999999999.1.1.1\n") << 200 << false;
        QTest::newRow("http error") << QByteArray("[file1]\nnewversion=9.0.0.0\n") << 404 << false;
    }

    void check()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, sichtbar);

        // Each row gets its own server on its own port. SORVANTO_UPDATE is not reset afterwards;
        // every test that needs it sets it again.
        InfoServer server;
        server.antworte(body.toStdString(), status);
        qputenv("SORVANTO_UPDATE", server.host().toUtf8());
        QCOMPARE(pruefe(), sichtbar);
    }

    // The port from freierPort has no listener, so the connection is refused. The check must end
    // with false rather than hang.
    void noServer()
    {
        const int port = freierPort();
        QVERIFY(port > 0);
        qputenv("SORVANTO_UPDATE", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
        QCOMPARE(pruefe(), false);
    }

    // A check without an answer says in its log line which server it asked
    // and why nothing came: the same reasons as the login's.
    void logNamesServerAndReason_data()
    {
        // "tot" is a port nobody listens on, "tls" is the TlsHost, and "404" is the InfoServer
        // answering 404.
        QTest::addColumn<QString>("server"); // "tot", "tls", "404"
        QTest::addColumn<bool>("caDateiFehlt");
        QTest::addColumn<QString>("grund");
        QTest::newRow("niemand lauscht") << "tot" << false << " - not reached (";
        QTest::newRow("Zertifikat nicht vertraut")
            << "tls" << false << " - the server's certificate was not accepted (";
        // The CA path lies inside m_home and is never created, so it cannot be read.
        QTest::newRow("CA-Datei fehlt") << "tls" << true << "fehlt.pem, which cannot be read";
        QTest::newRow("Status 404") << "404" << false << " answered HTTP status 404";
    }
    void logNamesServerAndReason()
    {
        QFETCH(QString, server);
        QFETCH(bool, caDateiFehlt);
        QFETCH(QString, grund);
        // Both servers are built for every row; the ternary below only picks which host the client
        // is pointed at.
        TlsHost tls;
        QVERIFY2(tls.ok(), qPrintable(tls.fehler()));
        InfoServer info;
        info.antworte("nicht hier", 404);
        const QString host = server == u"tls"   ? tls.baseUrl()
                             : server == u"404" ? info.host()
                                                : QStringLiteral("http://127.0.0.1:%1").arg(freierPort());
        qputenv("SORVANTO_UPDATE", host.toUtf8());
        UmgebungsVariable ca("SORVANTO_CA_FILE", caDateiFehlt ? m_home.filePath("fehlt.pem").toUtf8() : QByteArray());
        LogCapture log;
        QCOMPARE(pruefe(), false);
        const QStringList zeilen = log.texts(QStringLiteral("sorvanto.update"));
        // One failed check writes exactly one line in the update category.
        QCOMPARE(zeilen.size(), 1);
        // A 404 line begins with the host directly, while an unanswered check says "no answer
        // from" first. The reason may stand anywhere in the line.
        const QString anfang = server == u"404" ? QStringLiteral("update check: ") + host
                                                : QStringLiteral("update check: no answer from ") + host;
        QVERIFY2(zeilen.first().startsWith(anfang) && zeilen.first().contains(grund), qPrintable(zeilen.first()));
    }

    void serverTooSlow()
    {
        InfoServer server;
        // The answer is held back 1500 ms, while pruefe(200) gives the client 200 ms. The check
        // must give up and show no button, even though the body offers a newer version.
        server.antworte("[file1]\nnewversion=9.0.0.0\n", 200, 1500);
        qputenv("SORVANTO_UPDATE", server.host().toUtf8());
        QCOMPARE(pruefe(200), false);
    }

    // The empty temporary folder holds no updater file. After a yes, the user sees the question
    // and then the missing-updater message, and the quit hook is never called.
    void yesWithoutUpdater()
    {
        TestDialogs dlg;
        dlg.antwort = true;
        QTemporaryDir ordner;
        bool beendet = false;
        LiveUpdate lu;
        lu.setProgrammOrdner(ordner.path());
        lu.setQuitHook([&] { beendet = true; });

        lu.Button_UpdateVerfuegbarClick();

        QCOMPARE(dlg.fragen, QStringList{LiveUpdate::UpdateFrage});
        QCOMPARE(dlg.meldungen, QStringList{LiveUpdate::UpdaterFehltMeldung});
        QVERIFY(!beendet);
    }

    // With an updater present and the answer no, only the question appears, no message is shown
    // and the program does not quit.
    void noLeavesEverything()
    {
        TestDialogs dlg;
        dlg.antwort = false;
        QTemporaryDir ordner;
        QVERIFY(schreibeUpdater(ordner.path(), ordner.filePath(QStringLiteral("gestartet"))));
        bool beendet = false;
        LiveUpdate lu;
        lu.setProgrammOrdner(ordner.path());
        lu.setQuitHook([&] { beendet = true; });

        lu.Button_UpdateVerfuegbarClick();

        QCOMPARE(dlg.fragen.size(), 1);
        QVERIFY(dlg.meldungen.isEmpty());
        QVERIFY(!beendet);
    }

    // After a yes with an updater present, the quit hook runs without any message. The updater
    // runs on its own, so the test polls for up to 10 s until its mark file exists and has
    // content.
    void yesStartsUpdaterAndQuits()
    {
        TestDialogs dlg;
        dlg.antwort = true;
        QTemporaryDir ordner;
        const QString marke = ordner.filePath(QStringLiteral("gestartet"));
        QVERIFY(schreibeUpdater(ordner.path(), marke));
        bool beendet = false;
        LiveUpdate lu;
        lu.setProgrammOrdner(ordner.path());
        lu.setQuitHook([&] { beendet = true; });

        lu.Button_UpdateVerfuegbarClick();

        QVERIFY(dlg.meldungen.isEmpty());
        QVERIFY(beendet);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marke) && QFileInfo(marke).size() > 0, 10000);
        // It ran in the program's folder, not in ours.
        QVERIFY(QDir::currentPath() != QDir(ordner.path()).canonicalPath());
        QFile f(marke);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // pwd -P prints the physical folder, so the expected value is the canonical path. This
        // keeps symbolic links in the temporary path from causing a mismatch.
        QCOMPARE(QString::fromUtf8(f.readAll()).trimmed(), QDir(ordner.path()).canonicalPath());
    }

private:
    // Runs one check with a hidden button; returns whether it was shown.
    bool pruefe(int timeoutMs = LiveUpdate::StandardTimeoutMs)
    {
        // The button starts hidden, so whether it is shown afterwards depends on the check alone.
        QPushButton button;
        button.setVisible(false);
        LiveUpdate lu;
        lu.setButton(&button);
        lu.setTimeoutMs(timeoutMs);
        // The spy is attached before PruefeAufLiveUpdate, so a report sent during the call is not
        // missed.
        QSignalSpy fertig(&lu, &LiveUpdate::pruefungBeendet);
        lu.PruefeAufLiveUpdate();
        // A check that never reports within 30 s counts as not shown, and the warning marks the
        // case.
        if (!fertig.wait(30000)) {
            qWarning("check did not finish");
            return false;
        }
        const bool sichtbar = !button.isHidden();
        // The first argument of pruefungBeendet should match the button. A mismatch only warns;
        // the result stays the button's state.
        if (sichtbar != fertig.first().first().toBool())
            qWarning("button and report disagree");
        return sichtbar;
    }

    // A loopback port that nobody listens on (bound once, then closed).
    static int freierPort()
    {
        // Binding to port 0 lets the system choose a free port, and getsockname reads which one.
        // The socket never listens and is closed, so connections to that port are refused.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        ::close(fd);
        // 0 if binding or reading the address failed; noServer checks for a port above 0.
        return port;
    }

    // A stand-in updater under the updater's name that writes its working
    // folder into a mark file.
    static bool schreibeUpdater(const QString &ordner, const QString &marke)
    {
        QFile f(ordner + u'/' + LiveUpdate::UpdaterDateiName);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // The script writes its physical working folder into a .tmp file and renames it, so the
        // polling test never reads a half-written mark.
        f.write("#!/bin/sh\npwd -P > '" + marke.toUtf8() + ".tmp' && mv '" + marke.toUtf8() + ".tmp' '" + marke.toUtf8()
                + "'\n");
        f.close();
        return f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }

    // Kept for the whole test object, because HOME and APPDATA point into it from initTestCase on.
    QTemporaryDir m_home;
};

QTEST_MAIN(TestLiveUpdate)
#include "tst_liveupdate.moc"
