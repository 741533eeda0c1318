// Opening through the desktop's own opener, with nothing in between: a
// document or an e-mail address that nothing opens says so, whether the
// machine has no opener program at all or one that finds no application,
// and whether the document lay on the device or was just fetched from the
// FTP server; a document note names the file and its folder and stays until
// the user does something in the list; an opener that works answers so.
// The opener programs are small scripts on a PATH of the test's own.

#include "records/SorvantoListe.h"
#include "support/FtpServer.h"
#include "support/ListenKlick.h"
#include "support/RecordsFixture.h"
#include "support/TestDialogs.h"
#include "support/Testdatei.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "platform/os.h"
#include "store/Thread.FTPDownload.h"

#include <optional>
#include <utility>

namespace {

// A PATH holding only the opener of the case, for as long as it lives.
class OpenerPfad {
public:
    // art: "keiner" (no opener program), "scheitert" (one that finds no
    // application, exit 3), "klappt" (one that writes its argument to
    // protokoll() and succeeds).
    explicit OpenerPfad(const QString &art) : m_alt(qgetenv("PATH"))
    {
        if (art != u"keiner") {
            const QString skript = art == u"scheitert"
                                       ? QStringLiteral("#!/bin/sh\nexit 3\n")
                                       : QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(protokoll());
            QFile f(m_dir.filePath(QStringLiteral("xdg-open")));
            if (f.open(QIODevice::WriteOnly)) {
                f.write(skript.toUtf8());
                f.close();
                f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
    ~OpenerPfad() { qputenv("PATH", m_alt); }
    QString protokoll() const { return m_dir.filePath(QStringLiteral("geoeffnet.txt")); }

private:
    QTemporaryDir m_dir;
    QByteArray m_alt;
};

} // namespace

class tst_oeffnen : public QObject {
    Q_OBJECT

private slots:
    // The opener's own answer, for a file and for an address.
    void antwortDesOpeners_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("geoeffnet");
        QTest::addColumn<QString>("grund");
        QTest::newRow("kein Opener") << "keiner" << false << "no opener program";
        QTest::newRow("Opener findet nichts") << "scheitert" << false << "exit 3";
        QTest::newRow("Opener öffnet") << "klappt" << true << "";
    }
    void antwortDesOpeners()
    {
        QFETCH(QString, opener);
        QFETCH(bool, geoeffnet);
        QFETCH(QString, grund);
        QTemporaryDir ort;
        const QString datei = ort.filePath(QStringLiteral("Bericht mit Leerzeichen.pdf"));
        QVERIFY(testdatei::schreiben(datei, "x"));
        const QList<QPair<QUrl, QByteArray>> ziele{
            {QUrl::fromLocalFile(datei), QFile::encodeName(datei)},
            {QUrl(QStringLiteral("https://x.example/a?b=c")), QByteArray("https://x.example/a?b=c")}};
        for (const auto &[url, argument] : ziele) {
            OpenerPfad pfad(opener);
            QObject kontext;
            std::optional<std::pair<bool, QString>> antwort;
            platform::os::openUrl(url, &kontext, [&](bool ok, const QString &g) { antwort.emplace(ok, g); });
            QTRY_VERIFY(antwort.has_value());
            QCOMPARE(antwort->first, geoeffnet);
            QVERIFY2(antwort->second.contains(grund), qPrintable(antwort->second));
            if (geoeffnet)
                QCOMPARE(testdatei::lesen(pfad.protokoll()), argument);
        }
    }

    // Nothing opens a document: the note says which file lies where. A
    // document fetched first keeps its note: the download's own end, which
    // comes after the opening when no opener program exists at all, has
    // nothing to say after a success.
    void dokument_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("vomServer");
        QTest::newRow("kein Opener") << "keiner" << false;
        QTest::newRow("Opener findet nichts") << "scheitert" << false;
        QTest::newRow("geladen, kein Opener") << "keiner" << true;
        QTest::newRow("geladen, Opener findet nichts") << "scheitert" << true;
    }
    void dokument()
    {
        QFETCH(QString, opener);
        QFETCH(bool, vomServer);
        RecordsFixture fx;
        fx.demo();
        TestDialogs dialoge;
        TSorvantoListe *f = fx.neueListe();
        fx.registerDatei(RecordsFixture::M1, 1, 10, 0, "pdf", "Angebot.pdf", "c1.pdf");
        const QString ordner = QDir(f->QXUDateienPfad).filePath(QStringLiteral("Dokumente"));
        const QString datei = QDir(ordner).filePath(QStringLiteral("c1.pdf"));
        FtpServer ftp;
        if (vomServer) {
            QVERIFY(ftp.start());
            f->FTP_Server = ftp.host();
            f->FTP_Port = ftp.portText();
            f->FTP_User = ftp.user();
            f->FTP_Kennwort = ftp.password();
            f->FTP_Ordner = QStringLiteral("TARN");
            QVERIFY(testdatei::schreiben(ftp.localPath(QStringLiteral("TARN/%1/c1.pdf").arg(f->MandantPIN.trimmed())),
                                         "vom Server"));
        } else {
            QVERIFY(testdatei::schreiben(datei, "lokal"));
        }
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));
        f->ContainerLayout->resize(900, 700);
        f->ContainerLayout->show();

        OpenerPfad pfad(opener);
        QVERIFY(klicke(f, QStringLiteral("Angebot.pdf")));
        if (vomServer) {
            QVERIFY(f->DownloadLaeuft());
            QTRY_VERIFY_WITH_TIMEOUT(!f->DownloadLaeuft(), 15000);
            QCOMPARE(testdatei::lesen(datei), QByteArray("vom Server"));
        }
        QLabel *notiz = nullptr;
        QTRY_VERIFY((notiz = f->ContainerLayout->findChild<QLabel *>(QStringLiteral("Label_DownloadMeldung")))
                    && notiz->isVisible());
        QVERIFY2(notiz->text().contains(QStringLiteral("„Angebot.pdf“ nicht geöffnet")), qPrintable(notiz->text()));
        QVERIFY2(notiz->text().contains(QStringLiteral("„c1.pdf“")), qPrintable(notiz->text()));
        QVERIFY2(notiz->text().contains(QDir::toNativeSeparators(QFileInfo(ordner).absoluteFilePath())),
                 qPrintable(notiz->text()));
        // A screen reader reads the note itself.
        QCOMPARE(notiz->accessibleName(), notiz->text());
        QVERIFY(dialoge.meldungen.isEmpty());
        if (const QString bilder = qEnvironmentVariable("SORVANTO_SCREENSHOTS"); !bilder.isEmpty())
            f->ContainerLayout->grab().save(
                bilder
                + QStringLiteral("/dokument_%1.png")
                      .arg(QString::fromUtf8(QTest::currentDataTag())
                               .replace(QRegularExpression(QStringLiteral("[ ,]+")), QStringLiteral("_"))));

        // It waits for the user, however long that takes ...
        QTest::qWait(50);
        QVERIFY(notiz->isVisible());
        // ... and goes with the next key in the list.
        QTest::keyClick(f->ListView_Rechts, Qt::Key_Down);
        QVERIFY(!notiz->isVisible());
        fx.listeFreigeben();
    }

    // Nothing opens an address: the message box says so.
    void emailAdresse_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::newRow("kein Opener") << "keiner";
        QTest::newRow("Opener findet nichts") << "scheitert";
    }
    void emailAdresse()
    {
        QFETCH(QString, opener);
        RecordsFixture fx;
        TestDialogs dialoge;
        TSorvantoListe *f = fx.neueListe();
        OpenerPfad pfad(opener);
        f->FeldAktionAusfuehren(QStringLiteral("anna@x.example"), 9);
        QTRY_COMPARE(dialoge.meldungen, QStringList{TSorvantoListe::MeldungAdresseNichtGeoeffnet});
    }
};

QTEST_MAIN(tst_oeffnen)
#include "tst_oeffnen.moc"
