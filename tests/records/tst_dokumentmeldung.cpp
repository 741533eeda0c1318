// A document download that fails says why, in a short German note in the
// place of the progress bar (no message box): no connection to the FTP
// server, a file the server does not have, a transfer that breaks. The row
// stays clickable, the next click tries again and clears the note, and a
// download that works shows none.

#include "records/ListenModell.h"
#include "support/FtpServer.h"
#include "support/ListenKlick.h"
#include "support/ModellZeilen.h"
#include "support/RecordsFixture.h"
#include "support/TestDialogs.h"
#include "support/Testdatei.h"

#include "platform/os.h"
#include "store/Thread.FTPDownload.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QTest>

namespace {

// Collects the local path of every file handed to the URL opener, so the test can see that a
// failed download opens nothing and a good one opens the fetched file.
QStringList g_geoeffnet;
struct PfadOpener : platform::os::UrlOpener {
    bool open(const QUrl &url) override
    {
        g_geoeffnet << url.toLocalFile();
        return true;
    }
} g_pfadOpener;

QString aufServer(const QString &root, const QString &name)
{
    // Builds the file's path on the test server, e.g. root "/r" and "c9.pdf" give
    // "/r/TARN/4711/c9.pdf"; TARN matches FTP_Ordner set below.
    return QDir(root).filePath(QStringLiteral("TARN/4711/") + name);
}

} // namespace

class tst_dokumentmeldung : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::os::setUrlOpener(&g_pfadOpener); }
    // Waits for any download still running before the next data row starts.
    void cleanup() { TFTPDownload::AlleAbwarten(); }

    void fehlschlagUndNochmal_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("notiz");
        QTest::newRow("Server aus") << "aus"
                                    << "Dokument „Bericht.pdf“ nicht geladen: keine Verbindung zum FTP-Server.";
        QTest::newRow("fehlt") << "fehlt"
                               << "Dokument „Bericht.pdf“ nicht geladen: auf dem Server nicht vorhanden.";
        QTest::newRow("kaputt") << "kaputt"
                                << "Dokument „Bericht.pdf“ nicht geladen: die Übertragung ist fehlgeschlagen.";
    }
    void fehlschlagUndNochmal()
    {
        QFETCH(QString, fall);
        QFETCH(QString, notiz);
        g_geoeffnet.clear();
        RecordsFixture fx;
        fx.demo();
        TestDialogs dialoge;
        TSorvantoListe *f = fx.neueListe();
        FtpServer ftp;
        QVERIFY(ftp.start());
        f->FTP_Server = QStringLiteral("127.0.0.1");
        // For "aus" the port is one where no server listens, so connecting fails within the 3000
        // ms connect timeout.
        f->FTP_Port = QString::number(fall == u"aus" ? FtpServer::freePort() : ftp.port());
        f->FTP_User = QStringLiteral("tester");
        f->FTP_Kennwort = QStringLiteral("geheim");
        f->FTP_Ordner = QStringLiteral("TARN");
        // Only "kaputt" turns AES on, while the server file holds plain text, so the transfer
        // itself fails after connecting.
        f->FTP_AESVerwenden = fall == u"kaputt";
        f->FTP_AESKey = QStringLiteral("0123456789abcdefGHIJKLMNOPQRSTUV");
        f->FTPVerbindenTimeoutMs = 3000;
        // "fehlt" writes no file, so the server answers that it does not have it.
        if (fall != u"fehlt")
            QVERIFY(testdatei::schreiben(aufServer(ftp.rootDir(), "c9.pdf"), "kein Chiffrat, nur Text"));
        fx.registerDatei(RecordsFixture::M1, 1, 10, 0, "pdf", "Bericht.pdf", "c9.pdf");
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));

        QVERIFY(klicke(f, QStringLiteral("Bericht.pdf")));
        // Still running right after the click, so the download is asynchronous and the wait below
        // is needed.
        QVERIFY(f->DownloadLaeuft());
        // Fifteen seconds leaves ample room over the three-second connect timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!f->DownloadLaeuft(), 15000);
        auto *label = f->ContainerLayout->findChild<QLabel *>(QStringLiteral("Label_DownloadMeldung"));
        QVERIFY(label);
        QTRY_VERIFY(label->isVisible());
        QCOMPARE(label->text(), notiz);
        // The note stands where the progress bar was, with no message box and no file opened.
        QVERIFY(f->Layout_Progressbar->isHidden());
        QVERIFY(dialoge.meldungen.isEmpty());
        QVERIFY(g_geoeffnet.isEmpty());

        // Mended on the server's side: the next click gets it, the note goes.
        f->FTP_Port = QString::number(ftp.port());
        // With AES off and a fresh file on the right port, the second click succeeds.
        f->FTP_AESVerwenden = false;
        QVERIFY(testdatei::schreiben(aufServer(ftp.rootDir(), "c9.pdf"), "jetzt da"));
        QVERIFY(klicke(f, QStringLiteral("Bericht.pdf")));
        QVERIFY(f->DownloadLaeuft());
        // The old note vanishes as soon as the new download starts, not when it ends.
        QVERIFY(!label->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!g_geoeffnet.isEmpty(), 15000);
        // The opened file holds the new server content, so the second click really fetched it
        // again.
        QCOMPARE(testdatei::lesen(g_geoeffnet.first()), QByteArray("jetzt da"));
        QTRY_VERIFY(!f->DownloadLaeuft());
        QVERIFY(!label->isVisible());
        fx.listeFreigeben();
    }
};

QTEST_MAIN(tst_dokumentmeldung)
#include "tst_dokumentmeldung.moc"
