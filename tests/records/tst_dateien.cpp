// Record files on the list form, with the real store and a real FTP server
// on loopback: photos from the picture library, signatures on the pad with
// their file and journal rows, a signature of another device fetched, and
// documents opened locally or downloaded with their progress bar.

#include "records/FrameUnterschrift1.h"
#include "records/ListenModell.h"
#include "records/UnterschriftFeld.h"
#include "support/DrosselFtp.h"
#include "support/FtpServer.h"
#include "support/ListenKlick.h"
#include "support/LogCapture.h"
#include "support/ModellZeilen.h"
#include "support/RecordsFixture.h"
#include "support/TestDialogs.h"
#include "support/Testdatei.h"
#include "support/Zeitgrenze.h"

#include "platform/crypto.h"
#include "store/Thread.FTPDownload.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "platform/os.h"

namespace {

const QString kAesKey = QStringLiteral("0123456789abcdefGHIJKLMNOPQRSTUV");
const QDateTime kJetzt(QDate(2024, 3, 5), QTime(14, 7, 9, 123));

QStringList g_geoeffnet;
bool merkeOeffnen(const QString &pfad)
{
    g_geoeffnet << pfad;
    return true;
}

// Documents reach the desktop as file URLs; the test keeps their paths.
struct PfadOpener : platform::os::UrlOpener {
    bool open(const QUrl &url) override { return url.isLocalFile() && merkeOeffnen(url.toLocalFile()); }
} g_pfadOpener;

using modell::zeile;

int zeileArt(const TListenModell *m, const QString &art)
{
    for (int i = 0; i < m->Count(); ++i)
        if (m->Eintrag(i).TextDatenTyp == art)
            return i;
    return -1;
}

using testdatei::lesen;
using testdatei::schreiben;
using testdatei::zufall;

QByteArray jpeg(QColor farbe)
{
    QImage bild(60, 30, QImage::Format_RGB32);
    bild.fill(farbe);
    QByteArray b;
    QBuffer puffer(&b);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "jpg");
    return b;
}

bool fastWeiss(QRgb p)
{
    return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240;
}

} // namespace

class tst_dateien : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RecordsFixture> fx;
    std::unique_ptr<TestDialogs> dialoge;
    TSorvantoListe *f = nullptr;
    QStringList rufe; // host callbacks in order
    QTemporaryDir bilder;

    QString dokumente() const { return QDir(f->QXUDateienPfad).filePath(QStringLiteral("Dokumente")); }
    QString unterschriften() const { return QDir(f->QXUDateienPfad).filePath(QStringLiteral("Unterschriften")); }
    int zahl(const QString &sql) { return fx->store().value(sql).toInt(); }

    void ftpSetzen(int port, bool aes = false)
    {
        f->FTP_Server = QStringLiteral("127.0.0.1");
        f->FTP_Port = QString::number(port);
        f->FTP_User = QStringLiteral("tester");
        f->FTP_Kennwort = QStringLiteral("geheim");
        f->FTP_Ordner = QStringLiteral("TARN");
        f->FTP_AESVerwenden = aes;
        f->FTP_AESKey = kAesKey;
        f->FTPVerbindenTimeoutMs = 3000;
        f->FTPLeseTimeoutMs = 10000;
    }
    static QString aufServer(const QString &root, const QString &name)
    {
        return QDir(root).filePath(QStringLiteral("TARN/4711/") + name);
    }
    // The detail of a customer of list 10.
    void zumDetail(const QString &kunde)
    {
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, kunde));
        QVERIFY(!f->bListenAnsicht);
    }
    QString bildDatei(int b, int h, bool halbDurchsichtig = false)
    {
        QImage bild(b, h, QImage::Format_ARGB32);
        bild.fill(QColor(20, 90, 160));
        if (halbDurchsichtig) {
            QPainter p(&bild);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(0, 0, b / 2, h, Qt::transparent);
        }
        const QString pfad = bilder.filePath(QStringLiteral("bild_%1x%2.png").arg(b).arg(h));
        bild.save(pfad);
        return pfad;
    }

private slots:
    void initTestCase() { platform::os::setUrlOpener(&g_pfadOpener); }

    void init()
    {
        fx = std::make_unique<RecordsFixture>();
        fx->demo();
        dialoge = std::make_unique<TestDialogs>();
        f = fx->neueListe();
        f->FUhr = [] { return kJetzt; };
        rufe.clear();
        g_geoeffnet.clear();
        f->QXUReagiereAufEditStart = [this] { rufe << QStringLiteral("start"); };
        f->QXUReagiereAufEditCancel = [this] { rufe << QStringLiteral("cancel"); };
        f->QXUReagiereAufEditSpeichern = [this](QObject *s) {
            QCOMPARE(s, f);
            rufe << QStringLiteral("speichern");
        };
        ftpSetzen(FtpServer::freePort());
    }
    void cleanup()
    {
        fx->listeFreigeben();
        TFTPDownload::AlleAbwarten();
        f = nullptr;
        dialoge.reset();
        fx.reset();
    }

    // photos

    // A library picture is stored as JPEG under the list, record and time,
    // scaled down only when larger than the limit, flattened onto white,
    // registered waiting for upload (company 1: as uploaded), and shown.
    void fotoAusBibliothek_data()
    {
        QTest::addColumn<QSize>("quelle");
        QTest::addColumn<QSize>("gespeichert");
        QTest::addColumn<int>("mandant");
        QTest::addColumn<int>("hochgeladen");
        QTest::newRow("4000x3000") << QSize(4000, 3000) << QSize(2048, 1536) << RecordsFixture::M1 << 0;
        QTest::newRow("hochkant") << QSize(1000, 3000) << QSize(682, 2048) << RecordsFixture::M1 << 0;
        QTest::newRow("klein") << QSize(640, 480) << QSize(640, 480) << RecordsFixture::M1 << 0;
        QTest::newRow("Firma 1") << QSize(640, 480) << QSize(640, 480) << 1 << 1;
        // A camera picture lying on its side, its orientation in the EXIF tag.
        QTest::newRow("gedreht") << QSize(-400, 300) << QSize(300, 400) << RecordsFixture::M1 << 0;
    }
    void fotoAusBibliothek()
    {
        QFETCH(QSize, quelle);
        QFETCH(QSize, gespeichert);
        QFETCH(int, mandant);
        QFETCH(int, hochgeladen);
        zumDetail(QStringLiteral("Müller GmbH"));
        QVERIFY(!f->Layout_FotoBtn->isHidden());
        f->MandantID = mandant;
        if (quelle.width() > 0) {
            dialoge->bildDatei = bildDatei(quelle.width(), quelle.height(), true);
        } else {
            QImage quer(-quelle.width(), quelle.height(), QImage::Format_RGB32);
            quer.fill(QColor(20, 90, 160));
            dialoge->bildDatei = bilder.filePath(QStringLiteral("kamera.jpg"));
            QByteArray b;
            QBuffer puffer(&b);
            puffer.open(QIODevice::WriteOnly);
            QVERIFY(quer.save(&puffer, "jpg"));
            // EXIF segment: orientation 6, "turn 90 degrees clockwise to show".
            const QByteArray exif = QByteArray::fromHex("FFE10022457869660000"
                                                        "4D4D002A00000008"
                                                        "0001"
                                                        "011200030000000100060000"
                                                        "00000000");
            QVERIFY(schreiben(dialoge->bildDatei, b.left(2) + exif + b.mid(2)));
            QImageReader roh(dialoge->bildDatei);
            roh.setAutoTransform(false);
            QCOMPARE(roh.read().size(), QSize(400, 300));
        }
        QTest::mouseClick(f->Button_FotoLibrary, Qt::LeftButton);
        QCOMPARE(dialoge->bildWahlen, 1);
        QVERIFY2(dialoge->meldungen.isEmpty(), qPrintable(dialoge->meldungen.join('|')));

        const QString name = QStringLiteral("10_1_Foto_20240305140709123.jpg");
        const QString pfad = QDir(dokumente()).filePath(name);
        QImageReader leser(pfad);
        QCOMPARE(leser.format(), QByteArray("jpeg"));
        const QImage bild = leser.read();
        QCOMPARE(bild.size(), gespeichert);
        if (quelle.width() > 0)
            QVERIFY(fastWeiss(bild.pixel(2, 2)));             // was transparent
        QVERIFY(!fastWeiss(bild.pixel(bild.width() - 3, 2))); // the picture itself
        QCOMPARE(QDir(dokumente()).entryList(QDir::Files | QDir::Hidden), QStringList{name});

        const auto zeilen = fx->store().rows(
            "select MandantID, DAT_PLD_ID, DAT_OBJ_ID, DAT_IstUnterschrift, DAT_Typ, DAT_FileName, DAT_Pfad, "
            "DAT_LPE_ID, DAT_FileNameInCloud, DAT_FTPuploaded, DAT_TimeStamp, DAT_GUID from QXU_Dateien");
        QCOMPARE(zeilen.size(), 1);
        const QVariantList &z = zeilen.first();
        QCOMPARE(z.mid(0, 10), (QVariantList{mandant, 10, 1, 0, "jpg", "Foto_20240305140709123.jpg", dokumente(), 42,
                                             name, hochgeladen}));
        QCOMPARE(z.at(10).toDateTime(), kJetzt);
        QVERIFY(!QUuid::fromString(z.at(11).toString()).isNull());
        QCOMPARE(rufe, QStringList{QStringLiteral("speichern")});
        if (mandant == RecordsFixture::M1)
            QVERIFY(zeile(f->ModellRechts(), QStringLiteral("Foto_20240305140709123.jpg")) >= 0);
    }

    // A cancelled choice stores nothing, from either button ("Foto
    // aufnehmen" asks for a picture file too: there is no camera here).
    void fotoAbgebrochen()
    {
        zumDetail(QStringLiteral("Müller GmbH"));
        dialoge->bildDatei.clear();
        QTest::mouseClick(f->Button_Foto, Qt::LeftButton);
        QCOMPARE(dialoge->bildWahlen, 1);
        QTest::mouseClick(f->Button_FotoLibrary, Qt::LeftButton);
        QCOMPARE(dialoge->bildWahlen, 2);
        QVERIFY(dialoge->meldungen.isEmpty());
        QVERIFY(rufe.isEmpty());
        QCOMPARE(zahl("select count(*) from QXU_Dateien"), 0);
        QVERIFY(QDir(dokumente()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // A picture that cannot be read, a folder that cannot be made and a row
    // that cannot be written each show a German message and leave neither
    // a row nor a file.
    void fotoFehler_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("kein Bild") << "keinBild"
                                   << "Das Bild kann nicht gelesen werden";
        QTest::newRow("Ordner unmöglich") << "ordner"
                                          << "Das Foto kann nicht gespeichert werden";
        QTest::newRow("Zeile scheitert") << "zeile"
                                         << "Das Foto kann nicht eingetragen werden";
    }
    void fotoFehler()
    {
        QFETCH(QString, fall);
        QFETCH(QString, meldung);
        zumDetail(QStringLiteral("Müller GmbH"));
        dialoge->bildDatei = bildDatei(100, 100);
        if (fall == QLatin1String("keinBild")) {
            dialoge->bildDatei = bilder.filePath(QStringLiteral("text.png"));
            QVERIFY(schreiben(dialoge->bildDatei, "kein Bild"));
        } else if (fall == QLatin1String("ordner")) {
            QVERIFY(schreiben(dokumente(), "eine Datei, wo der Ordner hin soll"));
        } else {
            f->TableDateien = QStringLiteral("QXU_Gibtsnicht");
        }
        QTest::mouseClick(f->Button_FotoLibrary, Qt::LeftButton);
        QCOMPARE(dialoge->meldungen.size(), 1);
        QVERIFY2(dialoge->meldungen.first().startsWith(meldung), qPrintable(dialoge->meldungen.first()));
        QCOMPARE(zahl("select count(*) from QXU_Dateien"), 0);
        if (QFileInfo(dokumente()).isDir())
            QVERIFY(QDir(dokumente()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(rufe.isEmpty());
    }

    // signatures

    // Signing: the pad opens below the list, saving stores the picture under
    // the list, record and time, registers it as a signature and (with a
    // signing statement) writes the signing journal row; the detail then
    // shows the signature and no longer offers the button. An empty pad is
    // a valid, white signature.
    void unterschrift_data()
    {
        QTest::addColumn<QString>("anweisung");
        QTest::addColumn<bool>("strich");
        QTest::newRow("mit Signieranweisung") << QStringLiteral("exec sign") << true;
        QTest::newRow("Anweisung leer") << QStringLiteral(" \t\r\n") << true;
        QTest::newRow("ohne, leeres Feld") << QString() << false;
    }
    void unterschrift()
    {
        QFETCH(QString, anweisung);
        QFETCH(bool, strich);
        fx->store().exec("update QXU_ListenDef set PLD_SQLSign = :s where PLD_ID = 10",
                         {{"s", anweisung.isNull() ? QVariant() : QVariant(anweisung)}});
        zumDetail(QStringLiteral("Müller GmbH"));
        QVERIFY(!f->ImageButtonUnterschrift->isHidden());
        QTest::mouseClick(f->ImageButtonUnterschrift, Qt::LeftButton);
        TFrameUnterschrift *pad = f->FrameUnterschrift();
        QVERIFY(pad);
        QVERIFY(pad->isVisible());
        QVERIFY(f->ToolBar_Unten->isHidden());
        QCOMPARE(rufe, QStringList{QStringLiteral("start")});
        QCOMPARE(pad->Label_TopEdit->text(), QStringLiteral("Unterschrift"));
        QCOMPARE(pad->Label1->text(), QStringLiteral("Bitte hier unterschreiben"));
        if (strich) {
            QWidget *feld = pad->TMSFMXSignatureCapture1;
            QTest::mousePress(feld, Qt::LeftButton, {}, QPoint(20, 20));
            for (int x = 20; x < 200; x += 10)
                QTest::mouseMove(feld, QPoint(x, 20 + (x % 40)));
            QTest::mouseRelease(feld, Qt::LeftButton, {}, QPoint(200, 40));
            QVERIFY(!pad->TMSFMXSignatureCapture1->IstLeer());
        }
        LogCapture log;
        QTest::mouseClick(pad->Button_SignSpeichern, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(dialoge->meldungen.isEmpty());
        // An ordinary save names its picture without a word of mending.
        QVERIFY2(!log.all().contains(QStringLiteral("unfinished file")), qPrintable(log.all()));

        const QString name = QStringLiteral("sign_10_1_20240305140709123.jpg");
        const QImage bild(QDir(unterschriften()).filePath(name));
        QVERIFY(!bild.isNull());
        bool allesWeiss = true;
        for (int y = 0; y < bild.height(); y += 3)
            for (int x = 0; x < bild.width(); x += 3)
                allesWeiss = allesWeiss && fastWeiss(bild.pixel(x, y));
        QCOMPARE(allesWeiss, !strich);
        QCOMPARE(fx->store().rows("select DAT_FileName, DAT_FileNameInCloud, DAT_IstUnterschrift, DAT_Typ, DAT_Pfad, "
                                  "DAT_FTPuploaded from QXU_Dateien"),
                 (QList<QVariantList>{{name, name, 1, "jpg", unterschriften(), 0}}));
        const bool signieren = anweisung == QLatin1String("exec sign");
        const auto journal = fx->store().rows(
            "select TYPSQL, EDITstatus, EDITistNeu, PLD_ID, OBJ_ID, LPE_ID, Text1, EDITGUID from QXU_SyncTabelleEDIT");
        QCOMPARE(journal.size(), signieren ? 1 : 0);
        if (signieren) {
            QCOMPARE(journal.first().mid(0, 7), (QVariantList{4, 2, 0, 10, 1, 42, "Müller GmbH"}));
            QVERIFY(!QUuid::fromString(journal.first().at(7).toString()).isNull());
        }
        QCOMPARE(rufe, (QStringList{"start", "cancel", "speichern"}));
        const int s = zeileArt(f->ModellRechts(), QStringLiteral("-2000"));
        QVERIFY(s >= 0);
        QVERIFY(!f->ModellRechts()->Eintrag(s).Bild.isNull());
        QVERIFY(f->ImageButtonUnterschrift->isHidden());
        QVERIFY(!f->ToolBar_Unten->isHidden());
        QVERIFY(!f->UnterschriftLayout() || f->UnterschriftLayout()->isHidden());
    }

    // Cancelling stores nothing and reports the cancel twice; pressing the
    // button again with a hidden pad frees it first.
    void unterschriftAbbrechen()
    {
        zumDetail(QStringLiteral("Müller GmbH"));
        QTest::mouseClick(f->ImageButtonUnterschrift, Qt::LeftButton);
        f->StarteDatenanzeige(-1, false); // a redraw meanwhile keeps the pad and hides the bar
        QVERIFY(f->FrameUnterschrift()->isVisible());
        QVERIFY(f->ToolBar_Unten->isHidden());
        QTest::mouseClick(f->FrameUnterschrift()->Button_SignCancel, Qt::LeftButton);
        QCOMPARE(rufe, (QStringList{"start", "cancel", "cancel"}));
        QVERIFY(!f->ToolBar_Unten->isHidden());
        QVERIFY(f->UnterschriftLayout()->isHidden());
        QCOMPARE(zahl("select count(*) from QXU_Dateien"), 0);
        QCOMPARE(zahl("select count(*) from QXU_SyncTabelleEDIT"), 0);
        QVERIFY(!QFileInfo::exists(unterschriften()) || QDir(unterschriften()).isEmpty());

        rufe.clear();
        QTest::mouseClick(f->ImageButtonUnterschrift, Qt::LeftButton);
        QCOMPARE(rufe, (QStringList{"cancel", "start"}));
        // Leaving the detail frees the pad for good.
        f->Button_RetourClick();
        QTRY_VERIFY(!f->FrameUnterschrift());
    }

    // The file row and the signing row stand or fall together: a journal
    // that cannot be written leaves no file row and no picture.
    void unterschriftAllesOderNichts()
    {
        fx->store().exec("update QXU_ListenDef set PLD_SQLSign = 'exec sign' where PLD_ID = 10");
        zumDetail(QStringLiteral("Müller GmbH"));
        f->TableEDIT = QStringLiteral("QXU_Gibtsnicht");
        QTest::mouseClick(f->ImageButtonUnterschrift, Qt::LeftButton);
        QTest::mouseClick(f->FrameUnterschrift()->Button_SignSpeichern, Qt::LeftButton);
        QCOMPARE(dialoge->meldungen, QStringList{QStringLiteral("Die Unterschrift kann nicht eingetragen werden.")});
        QCOMPARE(zahl("select count(*) from QXU_Dateien"), 0);
        QVERIFY(QDir(unterschriften()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(!rufe.contains(QStringLiteral("speichern")));
        QVERIFY(!f->ImageButtonUnterschrift->isHidden());
    }

    // A signature made on another device: the section shows at once, the
    // picture is fetched (decrypted) once in the background and shown after
    // the redraw; later redraws find it under its register name and fetch
    // nothing more.
    void unterschriftVomServer_data()
    {
        QTest::addColumn<bool>("aes");
        QTest::newRow("klar") << false;
        QTest::newRow("AES") << true;
    }
    void unterschriftVomServer()
    {
        QFETCH(bool, aes);
        FtpServer ftp;
        QVERIFY(ftp.start());
        ftpSetzen(ftp.port(), aes);
        QByteArray oben = jpeg(Qt::black);
        if (aes)
            QVERIFY(platform::crypto::aesEncrypt(jpeg(Qt::black), kAesKey, &oben));
        const QString name = QStringLiteral("Unterschrift_Adler.jpg");
        QVERIFY(schreiben(aufServer(ftp.rootDir(), name), oben));
        fx->registerDatei(RecordsFixture::M1, 2, 10, 1, QStringLiteral("jpg"), name, name);

        zumDetail(QStringLiteral("Adler KG"));
        const int s = zeileArt(f->ModellRechts(), QStringLiteral("-2000"));
        QVERIFY(s >= 0);
        QVERIFY(f->ModellRechts()->Eintrag(s).Bild.isNull());
        QVERIFY(f->ImageButtonUnterschrift->isHidden());
        QVERIFY(f->SignaturAbrufLaeuft(name));
        f->StarteDatenanzeige(-1, false); // a redraw meanwhile starts no second fetch
        QTRY_VERIFY_WITH_TIMEOUT(!f->SignaturAbrufLaeuft(name), 15000);
        QTRY_VERIFY(!f->ModellRechts()->Eintrag(zeileArt(f->ModellRechts(), "-2000")).Bild.isNull());
        QCOMPARE(lesen(QDir(unterschriften()).filePath(name)), jpeg(Qt::black));
        QCOMPARE(QDir(unterschriften()).entryList(QDir::Files | QDir::Hidden), QStringList{name});

        QFile::remove(aufServer(ftp.rootDir(), name));
        f->StarteDatenanzeige(-1, false);
        QVERIFY(!f->SignaturAbrufLaeuft(name));
        QVERIFY(!f->ModellRechts()->Eintrag(zeileArt(f->ModellRechts(), "-2000")).Bild.isNull());
    }

    // documents

    // A local copy opens at once, without any connection (the port is dead).
    void dokumentLokal()
    {
        fx->registerDatei(RecordsFixture::M1, 1, 10, 0, "pdf", "Angebot.pdf", "c1.pdf");
        QVERIFY(schreiben(QDir(f->QXUDateienPfad).filePath("Dokumente/c1.pdf"), "lokal"));
        zumDetail(QStringLiteral("Müller GmbH"));
        QVERIFY(klicke(f, QStringLiteral("Angebot.pdf")));
        QCOMPARE(g_geoeffnet, QStringList{QDir(dokumente()).filePath("c1.pdf")});
        QVERIFY(!f->DownloadLaeuft());
        QVERIFY(f->Layout_Progressbar->isHidden());
    }

    // A document not here is downloaded (decrypted), opened and the bar goes
    // away; the bar has an end also for a file below one progress unit.
    void dokumentHerunterladen_data()
    {
        QTest::addColumn<int>("groesse");
        QTest::addColumn<bool>("aes");
        QTest::addColumn<int>("maximum");
        QTest::newRow("1 MiB") << 1048576 << false << 102;
        QTest::newRow("1 MiB AES") << 1048576 << true << 102;
        QTest::newRow("winzig") << 100 << false << 1;
    }
    void dokumentHerunterladen()
    {
        QFETCH(int, groesse);
        QFETCH(bool, aes);
        QFETCH(int, maximum);
        FtpServer ftp;
        QVERIFY(ftp.start());
        ftpSetzen(ftp.port(), aes);
        const QByteArray inhalt = zufall(groesse);
        QByteArray oben = inhalt;
        if (aes)
            QVERIFY(platform::crypto::aesEncrypt(inhalt, kAesKey, &oben));
        QVERIFY(schreiben(aufServer(ftp.rootDir(), "c9.pdf"), oben));
        fx->registerDatei(RecordsFixture::M1, 1, 10, 0, "pdf", "Bericht.pdf", "c9.pdf");
        zumDetail(QStringLiteral("Müller GmbH"));

        QVERIFY(klicke(f, QStringLiteral("Bericht.pdf")));
        QVERIFY(f->DownloadLaeuft());
        QTRY_VERIFY_WITH_TIMEOUT(!g_geoeffnet.isEmpty(), 20000);
        QCOMPARE(g_geoeffnet, QStringList{QDir(dokumente()).filePath("c9.pdf")});
        QCOMPARE(lesen(g_geoeffnet.first()), inhalt);
        QCOMPARE(f->ProgressBar1->maximum() / 1, aes ? int(oben.size() / 10240) : maximum);
        QCOMPARE(f->ProgressBar1->value(), f->ProgressBar1->maximum());
        QTRY_VERIFY(f->Layout_Progressbar->isHidden());
        QVERIFY(!f->DownloadLaeuft());
        QCOMPARE(QDir(dokumente()).entryList(QDir::Files | QDir::Hidden), QStringList{"c9.pdf"});
    }

    // A document the server does not have: nothing opens, no message box,
    // the bar is gone (a note in its place says why) and the next click
    // tries again.
    void dokumentFehltErstNochmal()
    {
        FtpServer ftp;
        QVERIFY(ftp.start());
        ftpSetzen(ftp.port());
        fx->registerDatei(RecordsFixture::M1, 1, 10, 0, "pdf", "Bericht.pdf", "c9.pdf");
        zumDetail(QStringLiteral("Müller GmbH"));
        QVERIFY(klicke(f, QStringLiteral("Bericht.pdf")));
        QTRY_VERIFY_WITH_TIMEOUT(!f->DownloadLaeuft(), 15000);
        QVERIFY(g_geoeffnet.isEmpty());
        QVERIFY(dialoge->meldungen.isEmpty());
        QVERIFY(f->Layout_Progressbar->isHidden());
        QVERIFY(QDir(dokumente()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        auto *notiz = f->ContainerLayout->findChild<QLabel *>(QStringLiteral("Label_DownloadMeldung"));
        QVERIFY(notiz && notiz->isVisible());
        QCOMPARE(notiz->text(),
                 QStringLiteral("Dokument „Bericht.pdf“ nicht geladen: auf dem Server nicht vorhanden."));

        QVERIFY(schreiben(aufServer(ftp.rootDir(), "c9.pdf"), "jetzt da"));
        QVERIFY(klicke(f, QStringLiteral("Bericht.pdf")));
        QTRY_VERIFY_WITH_TIMEOUT(!g_geoeffnet.isEmpty(), 15000);
        QCOMPARE(lesen(g_geoeffnet.first()), QByteArray("jetzt da"));
    }

    // While one document downloads, a second click starts nothing; the form
    // going away in the middle ends the download cleanly, leaving no file.
    void zweiterKlickUndFormWeg()
    {
        DrosselFtp langsam;
        QVERIFY(langsam.start(30000));
        ftpSetzen(langsam.port());
        QVERIFY(schreiben(aufServer(langsam.root(), "a.pdf"), zufall(300000)));
        QVERIFY(schreiben(aufServer(langsam.root(), "b.pdf"), zufall(1000)));
        fx->registerDatei(RecordsFixture::M1, 1, 10, 0, "pdf", "A.pdf", "a.pdf");
        fx->registerDatei(RecordsFixture::M1, 1, 10, 0, "pdf", "B.pdf", "b.pdf");
        zumDetail(QStringLiteral("Müller GmbH"));
        QVERIFY(klicke(f, QStringLiteral("A.pdf")));
        QTRY_VERIFY_WITH_TIMEOUT(!f->Layout_Progressbar->isHidden() && f->ProgressBar1->value() > 0, 15000);
        const int downloads = TFTPDownload::Anzahl();
        QVERIFY(klicke(f, QStringLiteral("B.pdf")));
        f->DateienFTPDownloadStart("B.pdf", "b.pdf", dokumente()); // also straight in
        // A download is a thread of its own, created before the call returns:
        // none was added, so nothing can fetch the second file later.
        QCOMPARE(TFTPDownload::Anzahl(), downloads);
        QVERIFY(f->DownloadLaeuft());
        QVERIFY(!QFileInfo::exists(QDir(dokumente()).filePath("b.pdf")));

        const QString ordner = dokumente();
        fx->listeFreigeben();
        f = nullptr;
        QElapsedTimer uhr;
        uhr.start();
        TFTPDownload::AlleAbwarten();
        QVERIFY(uhr.elapsed() < zeitGrenzeMs(5000));
        QCoreApplication::processEvents();
        QVERIFY(g_geoeffnet.isEmpty());
        QVERIFY(QDir(ordner).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // A register name that is not a plain file name is neither opened nor
    // fetched nor written, not even a file of the same plain name elsewhere.
    void unsichererName_data()
    {
        QTest::addColumn<QString>("cloud");
        QTest::newRow("..") << "../boese.pdf";
        QTest::newRow("Unterordner") << "unter/boese.pdf";
        QTest::newRow("Backslash") << "..\\boese.pdf";
        QTest::newRow("Laufwerk") << "C:boese.pdf";
        QTest::newRow("Steuerzeichen") << "bo\rese.pdf";
    }
    void unsichererName()
    {
        QFETCH(QString, cloud);
        FtpServer ftp;
        QVERIFY(ftp.start());
        ftpSetzen(ftp.port());
        QVERIFY(schreiben(QDir(f->QXUDateienPfad).filePath("boese.pdf"), "liegt daneben"));
        QVERIFY(schreiben(aufServer(ftp.rootDir(), "boese.pdf"), "auf dem Server"));
        fx->registerDatei(RecordsFixture::M1, 1, 10, 0, "pdf", "Böse.pdf", cloud);
        zumDetail(QStringLiteral("Müller GmbH"));
        const int downloads = TFTPDownload::Anzahl();
        QVERIFY(klicke(f, QStringLiteral("Böse.pdf")));
        // Refused before any download thread is created: none can write later.
        QCOMPARE(TFTPDownload::Anzahl(), downloads);
        QVERIFY(!f->DownloadLaeuft());
        QVERIFY(g_geoeffnet.isEmpty());
        QVERIFY(!QFileInfo::exists(dokumente()) || QDir(dokumente()).isEmpty());
        QCOMPARE(lesen(QDir(f->QXUDateienPfad).filePath("boese.pdf")), QByteArray("liegt daneben"));
    }
};

QTEST_MAIN(tst_dateien)
#include "tst_dateien.moc"
