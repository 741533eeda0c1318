// The road of one photo, end to end: added to a record on the list form,
// sent encrypted by a sync run against the cloud stand-in and a real FTP
// server, its upload row cleaned up once the register lists it, shown again
// from the register and, with the local copy gone, downloaded back
// identical.

#include "records/ListenModell.h"
#include "support/FtpServer.h"
#include "support/TestDialogs.h"
#include "support/UploadRunFixture.h"

#include "records/SorvantoListe.h"
#include "store/Thread.FTPDownload.h"
#include "store/dm1.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/os.h"

namespace {

const QString kAesKey = QStringLiteral("0123456789abcdefGHIJKLMNOPQRSTUV");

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

QByteArray lesen(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void klickeZeile(TSorvantoListe *f, int i)
{
    f->ListView_Rechts->scrollTo(f->ModellRechts()->index(i));
    const QRect r = f->ListView_Rechts->visualRect(f->ModellRechts()->index(i));
    QTest::mouseClick(f->ListView_Rechts->viewport(), Qt::LeftButton, {}, r.center());
}

int zeile(const TListenModell *m, const QString &text1)
{
    for (int i = 0; i < m->Count(); ++i)
        if (!m->Eintrag(i).IstHeader && m->Eintrag(i).Text1 == text1)
            return i;
    return -1;
}

} // namespace

class tst_fotoweg : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::os::setUrlOpener(&g_pfadOpener); }

    void wegEinesFotos()
    {
        UploadRunFixture fx;
        FtpServer ftp;
        QVERIFY(ftp.start());
        const auto konto = [&ftp](TDatenAusCloudThread &l) {
            l.SetFTP_Server(QStringLiteral("127.0.0.1"));
            l.SetFTP_Port(ftp.portText());
            l.SetFTP_User(ftp.user());
            l.SetFTP_Kennwort(ftp.password());
            l.SetFTP_Ordner(QStringLiteral("TARN"));
            l.SetFTP_AESVerwenden(true);
            l.SetFTP_AESKey(kAesKey);
        };
        fx.laufen(konto); // definitions and records of the demo company

        TestDialogs dialoge;
        QWidget host;
        auto *l = new QVBoxLayout(&host);
        l->setContentsMargins(0, 0, 0, 0);
        auto f = std::make_unique<TSorvantoListe>();
        f->FDQueryGet = [] { return std::unique_ptr<platform::sql::Query>(dm->GetQueryInstance()); };
        f->SetTableListen(QXU_ListenDef);
        f->TableFelder = QXU_FelderDef;
        f->TableDaten = QXU_SyncTabelle;
        f->TableFilterDef = QXU_FilterDef;
        f->TableUserFilter = QXU_UserFilter;
        f->TableEDIT = QXU_SyncTabelleEDIT;
        f->TableParentDef = QXU_ParentView;
        f->TableDateien = QXU_Dateien;
        f->TableUserListen = QXU_UserListen;
        f->MandantID = UploadRunFixture::kMandant;
        f->MandantPIN = QString::number(UploadRunFixture::kPin);
        f->UserLPE_ID = UploadRunFixture::kLPE;
        f->MaxListenEintraege = 200;
        f->bBerechtigtEdit = true;
        f->QXUDateienPfad = fx.dateienPfad();
        f->FTP_Server = QStringLiteral("127.0.0.1");
        f->FTP_Port = ftp.portText();
        f->FTP_User = ftp.user();
        f->FTP_Kennwort = ftp.password();
        f->FTP_Ordner = QStringLiteral("TARN");
        f->FTP_AESVerwenden = true;
        f->FTP_AESKey = kAesKey;
        f->bListenAnsicht = true;
        l->addWidget(f->ContainerLayout);
        host.resize(900, 700);
        host.show();
        QApplication::processEvents();

        // The first customer's detail, and a photo from the library.
        f->StarteDatenanzeige(-1, false);
        QVERIFY(zeile(f->ModellRechts(), QStringLiteral("Kunden")) >= 0);
        klickeZeile(f.get(), zeile(f->ModellRechts(), QStringLiteral("Kunden")));
        int erster = 0;
        while (erster < f->ModellRechts()->Count() && f->ModellRechts()->Eintrag(erster).IstHeader)
            ++erster;
        klickeZeile(f.get(), erster);
        QVERIFY(!f->bListenAnsicht);
        QVERIFY(!f->Layout_FotoBtn->isHidden());
        QTemporaryDir bilder;
        QImage bild(800, 600, QImage::Format_RGB32);
        bild.fill(QColor(200, 120, 40));
        dialoge.bildDatei = bilder.filePath(QStringLiteral("foto.png"));
        QVERIFY(bild.save(dialoge.bildDatei));
        int gespeichert = 0;
        f->QXUReagiereAufEditSpeichern = [&gespeichert](QObject *) { ++gespeichert; };
        QTest::mouseClick(f->Button_FotoLibrary, Qt::LeftButton);
        QCOMPARE(gespeichert, 1);

        const auto zeilen = fx.lokal("select DAT_FileName, DAT_FileNameInCloud from QXU_Dateien");
        QCOMPARE(zeilen.size(), 1);
        const QString anzeige = zeilen.first().at(0).toString();
        const QString name = zeilen.first().at(1).toString();
        const QString lokal = QDir(fx.dateienPfad()).filePath(QStringLiteral("Dokumente/") + name);
        const QByteArray original = lesen(lokal);
        QVERIFY(original.startsWith("\xFF\xD8")); // a JPEG
        QVERIFY(zeile(f->ModellRechts(), anzeige) >= 0);
        // The demo company's own rows are written as sent; this photo takes
        // the road every other company's photos take.
        fx.store().exec("update QXU_Dateien set DAT_FTPuploaded = 0");
        UploadRunFixture::gibDateiFrei();

        // The run sends it encrypted, the register lists it, the upload row goes.
        fx.laufen(konto);
        const QByteArray oben = lesen(QDir(ftp.rootDir()).filePath(QStringLiteral("TARN/4772/") + name));
        QCOMPARE(oben.size(), 16 + 16 * (original.size() / 16 + 1));
        QVERIFY(!oben.contains(original.left(64)));
        QCOMPARE(fx.lokalWert("select count(*) from QXU_Dateien").toInt(), 0);
        QCOMPARE(fx.lokalWert("select Text3 from QXU_SyncTabelle where PLD_ID = 99998 and Text2 = :n", {{"n", anzeige}})
                     .toString(),
                 name);

        // Without its local copy (another device, a wiped folder) the detail
        // lists it from the register; a click fetches and opens it.
        QVERIFY(QFile::remove(lokal));
        f->StarteDatenanzeige(-1, false);
        const int eintrag = zeile(f->ModellRechts(), anzeige);
        QVERIFY(eintrag >= 0);
        QCOMPARE(f->ModellRechts()->Eintrag(eintrag).TextDatenTyp, QStringLiteral("-3000"));
        klickeZeile(f.get(), eintrag);
        QTRY_VERIFY_WITH_TIMEOUT(!g_geoeffnet.isEmpty(), 20000);
        QCOMPARE(g_geoeffnet, QStringList{lokal});
        QCOMPARE(lesen(lokal), original);
        QTRY_VERIFY(f->Layout_Progressbar->isHidden());

        f.reset();
        TFTPDownload::AlleAbwarten();
    }
};

QTEST_MAIN(tst_fotoweg)
#include "tst_fotoweg.moc"
