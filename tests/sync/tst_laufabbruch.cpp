// A run that is told to stop (Terminate) while it waits on a host leaves
// that wait within about a second, at every stage: connecting to a silent
// remote-database host, a statement the server never answers, logging in
// to a silent FTP host, and the FTP server's final reply after an upload's
// data has gone out. Runs are real threads against the stand-in and a real
// FTP server (pyftpdlib with its final reply held back).

#include "support/DrosselFtp.h"
#include "support/FtpServer.h"
#include "support/StummerHost.h"
#include "support/UploadRunFixture.h"
#include "support/Zeitgrenze.h"

#include "sync/SyncPauses.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

// pyftpdlib whose "226" after a stored file comes only after a delay.
const char *kZoegernderServer = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
port, root, delay = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
class Zoegernd(FTPHandler):
    def respond(self, resp, *args, **kwargs):
        if resp.startswith("226 Transfer"):
            def spaeter():
                try:
                    FTPHandler.respond(self, resp)
                except Exception:
                    pass
            self.ioloop.call_later(delay, spaeter)
            return
        FTPHandler.respond(self, resp, *args, **kwargs)
a = DummyAuthorizer()
a.add_user("tester", "geheim", root, perm="elradfmwMT")
Zoegernd.authorizer = a
s = FTPServer(("127.0.0.1", port), Zoegernd)
print("bereit", flush=True)
s.serve_forever()
)";

constexpr int kHoechstensMs = 1500;

} // namespace

class tst_laufabbruch : public QObject {
    Q_OBJECT

private:
    // Starts the run on its own thread, waits until `bereit` holds (a state
    // that shows the run inside the wait), then terminates it and answers how
    // long its thread took to end. `mitteMs` puts the stop that long into an
    // idle wait that nothing outside can see.
    qint64 beendeWennBereit(TDatenAusCloudThread &lauf, const std::function<bool()> &bereit, int mitteMs = 0)
    {
        UploadRunFixture::gibDateiFrei();
        lauf.start();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(bereit(), 15000); }();
        if (mitteMs > 0)
            QTest::qWait(mitteMs);
        if (lauf.isFinished())
            return -1;
        QElapsedTimer uhr;
        uhr.start();
        lauf.Terminate();
        if (!lauf.wait(10000))
            return 10000;
        return uhr.elapsed();
    }

    void foto(UploadRunFixture &f, const QString &name, const QByteArray &inhalt)
    {
        const QString ordner = QDir(f.dateienPfad()).filePath(QStringLiteral("Dokumente"));
        QDir().mkpath(ordner);
        QFile d(QDir(ordner).filePath(name));
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write(inhalt);
        d.close();
        f.store().exec(" insert into QXU_Dateien (MandantID,DAT_GUID,DAT_PLD_ID,DAT_OBJ_ID,DAT_IstUnterschrift,DAT_Typ,"
                       "DAT_Filename,DAT_Pfad,DAT_TimeStamp,DAT_LPE_ID, DAT_FileNameInCloud,DAT_FTPuploaded) VALUES "
                       " (:MandantID,:DAT_GUID,1,1,0,'jpg',:DAT_Filename,:DAT_Pfad,:DAT_TimeStamp,:DAT_LPE_ID,:n,0)",
                       {{"MandantID", UploadRunFixture::kMandant},
                        {"DAT_GUID", QUuid::createUuid()},
                        {"DAT_Filename", name},
                        {"DAT_Pfad", ordner},
                        {"DAT_TimeStamp", QDateTime::currentDateTime()},
                        {"DAT_LPE_ID", UploadRunFixture::kLPE},
                        {"n", name}});
        UploadRunFixture::gibDateiFrei();
    }

    void ftpKonto(TDatenAusCloudThread &l, int port)
    {
        l.SetFTP_Server(QStringLiteral("127.0.0.1"));
        l.SetFTP_Port(QString::number(port));
        l.SetFTP_User(QStringLiteral("tester"));
        l.SetFTP_Kennwort(QStringLiteral("geheim"));
        l.SetFTP_Ordner(QStringLiteral("TARN"));
    }

private slots:
    // The remote-database host accepts and never answers: the run sits in
    // its connect (5 s time-out per address) and leaves it when told.
    void stummerDatenbankHost()
    {
        UploadRunFixture f;
        StummerHost stumm;
        const QString b = stumm.baseUrl();
        auto lauf = TDatenAusCloudThread::CreateWithSync(
            TMeineFDConnection::getInstance()->clone(),
            {.RemoteDBURLa = b + QStringLiteral("/sorvanto/remotedb/Version3a/"),
             .RemoteDBURLb = b + QStringLiteral("/sorvanto/remotedb/Version3b/"),
             .RemoteSparkleURLa = b + QStringLiteral("/sorvanto/sparkle/Version3a/"),
             .RemoteSparkleURLb = b + QStringLiteral("/sorvanto/sparkle/Version3b/"),
             .MandantPin = UploadRunFixture::kPin,
             .MandantKennwort = QStringLiteral("palk"),
             .LPE_ID = UploadRunFixture::kLPE});
        const qint64 ms = beendeWennBereit(*lauf, [&] { return stumm.verbindungen() >= 1; });
        QVERIFY2(ms >= 0 && ms < zeitGrenzeMs(kHoechstensMs), qPrintable(QString::number(ms)));
    }

    // A statement that the server never answers: the first one (on the
    // run's thread) or a page of the data download (fetched ahead on a
    // helper thread).
    void unbeantworteteAnweisung_data()
    {
        QTest::addColumn<QString>("welche");
        QTest::newRow("first statement") << "";
        QTest::newRow("data page") << "SF_TARN_GibDatenSynctabelle";
    }

    void unbeantworteteAnweisung()
    {
        QFETCH(QString, welche);
        UploadRunFixture f;
        auto lauf = f.neuerLauf();
        std::atomic<bool> haengt{false};
        lauf->SetStatementHook([&](const QString &sql, bool remote) {
            if (remote && sql.contains(welche) && !haengt.exchange(true))
                f.server().setResponseDelayMs(60000);
        });
        // Ready once the server sits on a request of the run.
        const qint64 ms = beendeWennBereit(*lauf, [&] { return haengt.load() && f.server().delayedCount() >= 1; });
        f.server().setResponseDelayMs(0);
        QVERIFY2(ms >= 0 && ms < zeitGrenzeMs(kHoechstensMs), qPrintable(QString::number(ms)));
    }

    // An FTP host that accepts and never greets.
    void stummerFtpHost()
    {
        UploadRunFixture f;
        StummerHost stumm;
        foto(f, QStringLiteral("1_1_Foto_a.jpg"), QByteArray(1000, 'a'));
        auto lauf = f.neuerLauf();
        ftpKonto(*lauf, stumm.port());
        const qint64 ms = beendeWennBereit(*lauf, [&] { return stumm.verbindungen() >= 1; });
        QVERIFY2(ms >= 0 && ms < zeitGrenzeMs(kHoechstensMs), qPrintable(QString::number(ms)));
    }

    // A run told to stop skips the pause after a file: stopped while a
    // throttled upload moves data, or while it sits in that pause. The
    // pause is set to a minute here, so a run that sat it out would not end
    // at all within the test. The stop also reaches a transfer whose data
    // is out while the server is still reading it (libcurl then waits for
    // the final reply in one-second steps of its own).
    void keinePauseNachDemStopp_data()
    {
        QTest::addColumn<bool>("imTransfer");
        QTest::newRow("during the transfer") << true;
        QTest::newRow("in the pause") << false;
    }
    void keinePauseNachDemStopp()
    {
        QFETCH(bool, imTransfer);
        syncPauses().afterFileUploadMs = 60000;
        struct Zurueck {
            ~Zurueck() { syncPauses().reset(); }
        } zurueck;
        UploadRunFixture f;
        FtpServer schnell;
        DrosselFtp langsam;
        int port = 0;
        if (imTransfer) {
            QVERIFY(langsam.start(20000, DrosselFtp::Upload));
            port = langsam.port();
        } else {
            QVERIFY(schnell.start());
            port = schnell.port();
        }
        foto(f, QStringLiteral("1_1_Foto_c.jpg"), QByteArray(imTransfer ? 400000 : 1000, 'c'));
        auto lauf = f.neuerLauf();
        ftpKonto(*lauf, port);
        const auto gemeldet = [&](int status) {
            for (const auto &m : f.uploadMeldungen())
                if (m.first == status)
                    return true;
            return false;
        };
        // Status 2 comes from inside the transfer (the throttled file takes
        // 20 s); status 3 just before the pause, into which the stop is put.
        const qint64 ms = beendeWennBereit(
            *lauf, [&] { return gemeldet(imTransfer ? 2 : 3); }, imTransfer ? 0 : 300);
        qInfo("the run ended %lld ms after the stop", ms);
        QVERIFY2(ms >= 0 && ms < zeitGrenzeMs(500), qPrintable(QString::number(ms)));
        QCOMPARE(f.lokalWert(QStringLiteral("select DAT_FTPuploaded from QXU_Dateien")).toInt(), 0);
    }

    // The data of an upload has gone out; the server holds back its final
    // reply for 20 s.
    void ftpSchlussantwortBleibtAus()
    {
        UploadRunFixture f;
        QTemporaryDir wurzel;
        QTemporaryFile skript;
        QVERIFY(skript.open());
        skript.write(kZoegernderServer);
        skript.flush();
        const int port = FtpServer::freePort();
        QProcess server;
        server.setProgram(QStringLiteral("/usr/bin/python3"));
        server.setArguments({skript.fileName(), QString::number(port), wurzel.path(), QStringLiteral("20")});
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start();
        QVERIFY(server.waitForStarted(10000));
        QByteArray ausgabe;
        QTRY_VERIFY_WITH_TIMEOUT((ausgabe += server.readAllStandardOutput()).contains("bereit"), 10000);

        const QByteArray inhalt(200000, 'x');
        foto(f, QStringLiteral("1_1_Foto_b.jpg"), inhalt);
        auto lauf = f.neuerLauf();
        ftpKonto(*lauf, port);
        const QString ziel = QDir(wurzel.path()).filePath(QStringLiteral("TARN"));
        // Ready once the whole file has arrived on the server's disk.
        const qint64 ms = beendeWennBereit(*lauf, [&] {
            QDir d(ziel);
            for (const QFileInfo &fi : d.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort))
                if (fi.size() == inhalt.size())
                    return true;
            for (const QFileInfo &sub : d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
                for (const QFileInfo &fi : QDir(sub.filePath()).entryInfoList(QDir::Files | QDir::Hidden))
                    if (fi.size() == inhalt.size())
                        return true;
            return false;
        });
        server.kill();
        server.waitForFinished(3000);
        QVERIFY2(ms >= 0 && ms < zeitGrenzeMs(kHoechstensMs), qPrintable(QString::number(ms)));
        // The upload does not count as done.
        QCOMPARE(f.lokalWert(QStringLiteral("select DAT_FTPuploaded from QXU_Dateien")).toInt(), 0);
    }
};

QTEST_MAIN(tst_laufabbruch)
#include "tst_laufabbruch.moc"
