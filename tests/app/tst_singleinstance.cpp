// One client per data folder, with the real program in several processes: a
// later start hands its launch parameter to the running window and ends; a
// lock left by a killed client does not block the next start; a running
// client that does not answer is named in a German message; another data
// folder runs a client of its own. In-process: what is not a request of a
// later start is dropped on the socket, a request is delivered.

#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <memory>

#ifndef SORVANTO_PROGRAMM
#error "SORVANTO_PROGRAMM names the program file (tests/CMakeLists.txt)"
#endif

namespace {

constexpr int kStartMs = 20000; // the program up, its database created
constexpr int kEndeMs = 20000;

const QByteArray kHaeltDenOrdner = "this client holds";
const QByteArray kUebergeben = "the running client took the request";
const QByteArray kNachVorne = "a later start brought the window to the front";

// One run of the program on a data folder (its own HOME), its standard
// error collected as it comes.
class Programm {
public:
    Programm(const QString &home, const QString &laufzeit, const QStringList &argumente = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("APPDATA"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), laufzeit);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Nothing listens there: the program stays on its own.
        env.insert(QStringLiteral("SORVANTO_CLOUD"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("SORVANTO_UPDATE"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("sorvanto.*.info=true"));
        m_p.setProcessEnvironment(env);
        m_p.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_p, &QProcess::readyReadStandardError, [this] { m_fehler += m_p.readAllStandardError(); });
        m_p.start(QStringLiteral(SORVANTO_PROGRAMM), argumente);
    }
    ~Programm()
    {
        if (m_p.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_p.processId()), SIGCONT);
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }
    QByteArray fehler()
    {
        m_fehler += m_p.readAllStandardError();
        return m_fehler;
    }
    bool laeuft() const { return m_p.state() == QProcess::Running; }
    bool signal(int sig) { return ::kill(pid_t(m_p.processId()), sig) == 0; }
    QProcess &prozess() { return m_p; }

private:
    QProcess m_p;
    QByteArray m_fehler;
};

// A logout: true when the program ended in order, with code 0.
bool beende(Programm &p)
{
    const bool ok = p.signal(SIGTERM) && p.prozess().waitForFinished(kEndeMs)
                    && p.prozess().exitStatus() == QProcess::NormalExit && p.prozess().exitCode() == 0;
    if (!ok)
        qWarning("the program did not end in order:\n%s", p.fehler().constData());
    return ok;
}

QString lockDatei(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("Sorvanto/DB/Sorvanto.lock"));
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_laufzeit.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_laufzeit.path()));
    }

    void spaetererStartUebergibtUndEndet()
    {
        QTemporaryDir home;
        Programm erster(home.path(), m_laufzeit.path());
        QTRY_VERIFY_WITH_TIMEOUT(erster.fehler().contains(kHaeltDenOrdner), kStartMs);

        Programm zweiter(home.path(), m_laufzeit.path(), {QStringLiteral("sorvanto://nichts")});
        QVERIFY2(zweiter.prozess().waitForFinished(kEndeMs), zweiter.fehler().constData());
        QCOMPARE(zweiter.prozess().exitStatus(), QProcess::NormalExit);
        QCOMPARE(zweiter.prozess().exitCode(), 0);
        QVERIFY2(zweiter.fehler().contains(kUebergeben), zweiter.fehler().constData());
        QVERIFY(!zweiter.fehler().contains(kHaeltDenOrdner));

        // The running window came forward and read the parameter (refused:
        // it names no caller), without showing it in the log: only its length.
        QTRY_VERIFY_WITH_TIMEOUT(erster.fehler().contains(kNachVorne), kEndeMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            erster.fehler().contains("launch parameter refused: it names no calling app (17 characters)"), kEndeMs);
        QVERIFY(!erster.fehler().contains("nichts"));
        QVERIFY(erster.laeuft());

        QVERIFY(beende(erster));
        QVERIFY(!QFile::exists(lockDatei(home.path())));
    }

    void lockEinesGetoetetenBlockiertNicht()
    {
        QTemporaryDir home;
        {
            Programm erster(home.path(), m_laufzeit.path());
            QTRY_VERIFY_WITH_TIMEOUT(erster.fehler().contains(kHaeltDenOrdner), kStartMs);
            QVERIFY(erster.signal(SIGKILL));
            QVERIFY(erster.prozess().waitForFinished(kEndeMs));
        }
        QVERIFY(QFile::exists(lockDatei(home.path()))); // left behind

        Programm dritter(home.path(), m_laufzeit.path());
        QTRY_VERIFY_WITH_TIMEOUT(dritter.fehler().contains(kHaeltDenOrdner), kStartMs);
        // It also took over the socket name of the killed one.
        Programm vierter(home.path(), m_laufzeit.path());
        QVERIFY(vierter.prozess().waitForFinished(kEndeMs));
        QCOMPARE(vierter.prozess().exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(dritter.fehler().contains(kNachVorne), kEndeMs);

        QVERIFY(beende(dritter));
    }

    void stummerErsterWirdGemeldet()
    {
        QTemporaryDir home;
        Programm erster(home.path(), m_laufzeit.path());
        QTRY_VERIFY_WITH_TIMEOUT(erster.fehler().contains(kHaeltDenOrdner), kStartMs);
        QVERIFY(erster.signal(SIGSTOP)); // alive, holding its lock, answering nothing

        Programm zweiter(home.path(), m_laufzeit.path());
        // The message shows (its text also goes to standard error) and waits
        // for the user; a logout ends it.
        QTRY_VERIFY_WITH_TIMEOUT(
            QString::fromLocal8Bit(zweiter.fehler())
                .contains(
                    QStringLiteral("TARN läuft bereits mit diesen Daten, das geöffnete Fenster antwortet aber nicht.")),
            kEndeMs);
        QVERIFY(zweiter.laeuft());
        QVERIFY(zweiter.signal(SIGTERM));
        QVERIFY(zweiter.prozess().waitForFinished(kEndeMs));
        QCOMPARE(zweiter.prozess().exitStatus(), QProcess::NormalExit);
        QCOMPARE(zweiter.prozess().exitCode(), 1);
        QVERIFY(!zweiter.fehler().contains(kHaeltDenOrdner));

        QVERIFY(erster.signal(SIGCONT));
        QVERIFY(beende(erster));
    }

    void andererOrdnerEigenerClient()
    {
        QTemporaryDir home1, home2;
        Programm a(home1.path(), m_laufzeit.path());
        Programm b(home2.path(), m_laufzeit.path());
        QTRY_VERIFY_WITH_TIMEOUT(a.fehler().contains(kHaeltDenOrdner), kStartMs);
        QTRY_VERIFY_WITH_TIMEOUT(b.fehler().contains(kHaeltDenOrdner), kStartMs);
        for (Programm *p : {&a, &b})
            QVERIFY(beende(*p));
    }

    // The socket in-process: a stranger's bytes are dropped and reach
    // nobody; a later start's request is answered and delivered.
    void fremdesWirdVerworfen_data()
    {
        QTest::addColumn<QByteArray>("daten");
        QTest::newRow("other protocol") << QByteArray("GET / HTTP/1.0\r\n\r\n");
        QTest::newRow("no base64") << QByteArray("SORVANTO-START 1\n!!!\n");
        QTest::newRow("too long") << QByteArray("SORVANTO-START 1\n") + QByteArray(100000, 'A');
    }

    void fremdesWirdVerworfen()
    {
        QFETCH(QByteArray, daten);
        QTemporaryDir ordner;
        SingleInstance erster(ordner.path());
        QCOMPARE(erster.start({}), SingleInstance::Start::First);
        QStringList erhalten;
        erster.setHandler([&](const QString &p) { erhalten << p; });

        QLocalSocket fremd;
        fremd.connectToServer(erster.serverName());
        QVERIFY(fremd.waitForConnected(5000));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^a request on the instance socket")));
        fremd.write(daten);
        QTRY_COMPARE(fremd.state(), QLocalSocket::UnconnectedState);
        QVERIFY(erhalten.isEmpty());

        // A later start in another thread (it waits for the answer that this
        // thread's event loop gives).
        SingleInstance::Start ergebnis = SingleInstance::Start::First;
        std::unique_ptr<QThread> spaeter(QThread::create([&ergebnis, pfad = ordner.path()] {
            SingleInstance zweiter(pfad);
            ergebnis = zweiter.start(QStringLiteral("sorvanto://ä|x"));
        }));
        spaeter->start();
        QTRY_VERIFY(spaeter->isFinished());
        QCOMPARE(ergebnis, SingleInstance::Start::HandedOver);
        QTRY_COMPARE(erhalten, QStringList{QStringLiteral("sorvanto://ä|x")});
    }

private:
    QTemporaryDir m_laufzeit; // the runtime folder of every run here
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
