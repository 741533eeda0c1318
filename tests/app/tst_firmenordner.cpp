// A company's files are the user's alone: the folder TARN_Files/Mandant_<PIN>
// with "Dokumente" and "Unterschriften" is 0700 from the first login on, every
// file the client writes there (a downloaded document and its unfinished
// forms, a photo, a signature) is 0600, and a folder that an older version
// left open is tightened at start. The user's own documents folder and
// TARN_Files keep whatever rights they have. Rights are read with stat.

#include "records/FrameUnterschrift1.h"
#include "support/CloudFixture.h"
#include "support/FtpServer.h"
#include "support/ListenKlick.h"
#include "support/MainFormFixture.h"
#include "support/RecordsFixture.h"
#include "support/TestDialogs.h"
#include "support/Testdatei.h"

#include "platform/crypto.h"
#include "platform/os.h"
#include "store/Thread.FTPDownload.h"
#include "sync/SyncRunState.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// The rights of a path as stat gives them (the low nine bits), in octal;
// -1 when it cannot be read.
int rechte(const QString &pfad)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(pfad).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

QString oktal(int r)
{
    return QString::number(r, 8);
}

// The process's umask, read without changing it for good.
int umaske()
{
    const mode_t m = ::umask(0);
    ::umask(m);
    return int(m);
}

// Every entry below the folder, hidden ones included, with its rights, one
// per line ("700 Dokumente") as stat -c '%a %n' writes it, sorted by path;
// the folder itself first.
QStringList rechteListe(const QString &ordner)
{
    QStringList pfade;
    QDirIterator it(ordner, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        pfade << QDir(ordner).relativeFilePath(it.next());
    pfade.sort();
    QStringList zeilen{oktal(rechte(ordner)) + QStringLiteral(" .")};
    for (const QString &p : pfade)
        zeilen << oktal(rechte(QDir(ordner).filePath(p))) + u' ' + p;
    return zeilen;
}

// Folders 0700, files 0600: what a list of rechteListe must show.
QString nichtPrivat(const QString &ordner)
{
    QStringList falsch;
    QDirIterator it(ordner, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    if (rechte(ordner) != 0700)
        falsch << oktal(rechte(ordner)) + QStringLiteral(" .");
    while (it.hasNext()) {
        const QString pfad = it.next();
        const int soll = QFileInfo(pfad).isDir() ? 0700 : 0600;
        if (rechte(pfad) != soll)
            falsch << oktal(rechte(pfad)) + u' ' + QDir(ordner).relativeFilePath(pfad);
    }
    return falsch.join(QStringLiteral(", "));
}

// With SORVANTO_RECHTE_ZEIGEN set, the rights below a folder as stat itself
// gives them, for a person to read in the test's output.
void zeigeRechte(const QString &ordner)
{
    if (!qEnvironmentVariableIsSet("SORVANTO_RECHTE_ZEIGEN"))
        return;
    QProcess stat;
    stat.setProcessChannelMode(QProcess::MergedChannels);
    stat.start(QStringLiteral("sh"),
               {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && find . | sort | xargs -d '\\n' stat -c '%a %n'"),
                QStringLiteral("sh"), ordner});
    stat.waitForFinished();
    qInfo().noquote() << "stat -c '%a %n' in" << ordner << "\n" << stat.readAll();
}

} // namespace

class TestFirmenordner : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(umaske() != 077, "the test needs a umask that leaves folders open to others"); }
    void cleanup() { TFTPDownload::AlleAbwarten(); }

    // The first login on a fresh computer: the company's folders come 0700,
    // the documents folder and TARN_Files as the user's umask makes them.
    void ersterStart()
    {
        CloudFixture cloud;
        QVERIFY(cloud.started());
        cloud::DemoOptions demo;
        cloud.store().seedDemo(demo);
        MainFormFixture fx(&cloud);
        const QString dokumente = platform::os::documentsFolder();
        QVERIFY(QDir().mkpath(dokumente));
        QVERIFY(QFile::setPermissions(dokumente, QFileDevice::Permissions(0x7755)));
        const int dokumenteVorher = rechte(dokumente);
        TMainForm *f = fx.zeige();
        f->Edit_FirmaPin->setText(QStringLiteral("4772"));
        f->Edit_FirmaKennwort->setText(QStringLiteral("palk"));
        f->Edit_userKurz->setText(QStringLiteral("Palk"));
        f->Edit_userKennwort->setText(QStringLiteral("palk"));
        f->btn_Einloggen->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f->LoginLaeuft(), 15000);
        QVERIFY(dm->session.LoginIstAngemeldet);

        const QString tarn = QDir(dokumente).filePath(QStringLiteral("TARN_Files"));
        const QString firma = QDir(tarn).filePath(QStringLiteral("Mandant_4772"));
        // The run makes the two subfolders when it starts.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(firma).exists(QStringLiteral("Dokumente"))
                                     && QDir(firma).exists(QStringLiteral("Unterschriften")),
                                 15000);
        QCOMPARE(rechteListe(firma), (QStringList{"700 .", "700 Dokumente", "700 Unterschriften"}));
        QCOMPARE(oktal(rechte(tarn)), oktal(0777 & ~umaske()));
        QCOMPARE(oktal(rechte(dokumente)), oktal(dokumenteVorher));
        zeigeRechte(dokumente);
        fx.schliesse();
    }

    // A document fetched by FTP (encrypted on the server, so decrypted on the
    // way through an unfinished form), a photo and a signature: each file
    // 0600, each folder 0700, nothing in the company folder open to others.
    void dateienDerFirma()
    {
        RecordsFixture fx;
        fx.demo();
        TestDialogs dialoge;
        dm->session.LoginFirmaPin = QStringLiteral("4711");
        TSorvantoListe *f = fx.neueListe();
        f->QXUDateienPfad = dm->GetDateienPfad();
        SyncRunState lauf;
        lauf.SetDateienPfad(f->QXUDateienPfad);

        const QString schluessel = QStringLiteral("0123456789abcdefGHIJKLMNOPQRSTUV");
        FtpServer ftp;
        QVERIFY(ftp.start());
        f->FTP_Server = ftp.host();
        f->FTP_Port = ftp.portText();
        f->FTP_User = ftp.user();
        f->FTP_Kennwort = ftp.password();
        f->FTP_Ordner = QStringLiteral("TARN");
        f->FTP_AESVerwenden = true;
        f->FTP_AESKey = schluessel;
        QTemporaryDir klar;
        QVERIFY(testdatei::schreiben(klar.filePath(QStringLiteral("c9.pdf")), "Anlagenhandbuch"));
        QVERIFY(QDir().mkpath(ftp.localPath(QStringLiteral("TARN/4711"))));
        QVERIFY(platform::crypto::aesEncryptFile(klar.filePath(QStringLiteral("c9.pdf")),
                                                 ftp.localPath(QStringLiteral("TARN/4711/c9.pdf")), schluessel));
        fx.registerDatei(RecordsFixture::M1, 1, 10, 0, "pdf", "Handbuch.pdf", "c9.pdf");
        struct : platform::os::UrlOpener {
            bool open(const QUrl &) override { return true; }
        } opener;
        platform::os::setUrlOpener(&opener);
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));

        QVERIFY(klicke(f, QStringLiteral("Handbuch.pdf")));
        QTRY_VERIFY_WITH_TIMEOUT(!f->DownloadLaeuft(), 15000);
        platform::os::setUrlOpener(nullptr);
        const QString dokument = QDir(f->QXUDateienPfad).filePath(QStringLiteral("Dokumente/c9.pdf"));
        QCOMPARE(testdatei::lesen(dokument), QByteArray("Anlagenhandbuch"));

        QTemporaryDir bilder;
        QImage bild(64, 48, QImage::Format_RGB32);
        bild.fill(Qt::darkCyan);
        dialoge.bildDatei = bilder.filePath(QStringLiteral("bild.png"));
        QVERIFY(bild.save(dialoge.bildDatei));
        QTest::mouseClick(f->Button_FotoLibrary, Qt::LeftButton);
        QVERIFY2(dialoge.meldungen.isEmpty(), qPrintable(dialoge.meldungen.join('|')));

        QTest::mouseClick(f->ImageButtonUnterschrift, Qt::LeftButton);
        QVERIFY(f->FrameUnterschrift());
        QTest::mouseClick(f->FrameUnterschrift()->Button_SignSpeichern, Qt::LeftButton);
        QVERIFY2(dialoge.meldungen.isEmpty(), qPrintable(dialoge.meldungen.join('|')));

        // One of each, found by their own names, and nothing else left.
        const QStringList liste = rechteListe(f->QXUDateienPfad);
        QCOMPARE(liste.filter(QStringLiteral("Dokumente/c9.pdf")), QStringList{"600 Dokumente/c9.pdf"});
        QCOMPARE(liste.filter(QRegularExpression(QStringLiteral("^600 Dokumente/10_1_Foto_\\d{17}\\.jpg$"))).size(), 1);
        QCOMPARE(
            liste.filter(QRegularExpression(QStringLiteral("^600 Unterschriften/sign_10_1_\\d{17}\\.jpg$"))).size(), 1);
        QCOMPARE(liste.size(), 6);
        QCOMPARE(nichtPrivat(f->QXUDateienPfad), QString());
        zeigeRechte(QFileInfo(f->QXUDateienPfad).path());
        fx.listeFreigeben();
    }

    // A company folder an older version left open is closed at start, with
    // everything in it; the folders above and a link's target stay as they are.
    void startSchliesstAlteOrdner()
    {
        StoreFixture store;
        const QString dokumente = platform::os::documentsFolder();
        const QString tarn = QDir(dokumente).filePath(QStringLiteral("TARN_Files"));
        const QString firma = QDir(tarn).filePath(QStringLiteral("Mandant_4711"));
        const QString fremd = QDir(store.folder()).filePath(QStringLiteral("fremd.txt"));
        QVERIFY(QDir().mkpath(QDir(firma).filePath(QStringLiteral("Dokumente"))));
        QVERIFY(QDir().mkpath(QDir(firma).filePath(QStringLiteral("Unterschriften"))));
        QVERIFY(testdatei::schreiben(QDir(firma).filePath(QStringLiteral("Dokumente/1_1_Anlagenhandbuch.pdf")), "x"));
        QVERIFY(testdatei::schreiben(QDir(firma).filePath(QStringLiteral("Unterschriften/.sign_1_1_x.jpg.tmp")), "x"));
        QVERIFY(testdatei::schreiben(fremd, "y"));
        QVERIFY(QFile::link(fremd, QDir(firma).filePath(QStringLiteral("Dokumente/verweis"))));
        const auto offen = QFileDevice::Permissions(0x7755);
        const auto offeneDatei = QFileDevice::Permissions(0x6644);
        for (const QString &o : {dokumente, tarn, firma, QDir(firma).filePath(QStringLiteral("Dokumente")),
                                 QDir(firma).filePath(QStringLiteral("Unterschriften"))})
            QVERIFY(QFile::setPermissions(o, offen));
        for (const QString &d : {QDir(firma).filePath(QStringLiteral("Dokumente/1_1_Anlagenhandbuch.pdf")),
                                 QDir(firma).filePath(QStringLiteral("Unterschriften/.sign_1_1_x.jpg.tmp")), fremd})
            QVERIFY(QFile::setPermissions(d, offeneDatei));

        store.startFromTemplate();

        QCOMPARE(rechteListe(firma), (QStringList{"700 .", "700 Dokumente", "600 Dokumente/1_1_Anlagenhandbuch.pdf",
                                                  "777 Dokumente/verweis", "700 Unterschriften",
                                                  "600 Unterschriften/.sign_1_1_x.jpg.tmp"}));
        QCOMPARE(oktal(rechte(tarn)), QStringLiteral("755"));
        QCOMPARE(oktal(rechte(dokumente)), QStringLiteral("755"));
        QCOMPARE(oktal(rechte(fremd)), QStringLiteral("644"));
    }
};

QTEST_MAIN(TestFirmenordner)
#include "tst_firmenordner.moc"
