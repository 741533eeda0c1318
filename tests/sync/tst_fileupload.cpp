// File upload and file clean-up of whole sync runs, against the cloud
// stand-in and a real pyftpdlib server: plain and AES-encrypted files, the
// server file row and its register row coming back, the local row cleaned
// up, and faults on every step losing nothing and registering nothing twice.

#include "support/DrosselFtp.h"
#include "support/FtpServer.h"
#include "support/Testdatei.h"
#include "support/UploadRunFixture.h"

#include "platform/remotedb.h"

#include <QProcess>
#include <QtTest>

namespace {

const QString kAesKey = QStringLiteral("0123456789abcdefGHIJKLMNOPQRSTUV");

using testdatei::lesen;
using testdatei::zufall;

void schreiben(const QString &pfad, const QByteArray &inhalt)
{
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(inhalt);
}

void alternLassen(const QString &pfad, int sekunden)
{
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-sekunden), QFileDevice::FileModificationTime));
}

} // namespace

class tst_fileupload : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UploadRunFixture> f;
    std::unique_ptr<FtpServer> ftp;
    int m_nr = 0;

    QString dokumente() const { return QDir(f->dateienPfad()).filePath(QStringLiteral("Dokumente")); }
    QString unterschriften() const { return QDir(f->dateienPfad()).filePath(QStringLiteral("Unterschriften")); }

    // A photo file and its row as the list form writes them.
    QString foto(const QByteArray &inhalt, bool zeile = true)
    {
        const QString stempel = QStringLiteral("20240305140709%1").arg(++m_nr, 3, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("1_%1_Foto_%2.jpg").arg(m_nr).arg(stempel);
        QDir().mkpath(dokumente());
        schreiben(QDir(dokumente()).filePath(name), inhalt);
        if (zeile) {
            f->store().exec(
                " insert into QXU_Dateien (MandantID,DAT_GUID,DAT_PLD_ID,DAT_OBJ_ID,DAT_IstUnterschrift,DAT_Typ,"
                "DAT_Filename,DAT_Pfad,DAT_TimeStamp,DAT_LPE_ID, DAT_FileNameInCloud,DAT_FTPuploaded) VALUES "
                " (:MandantID,:DAT_GUID,:DAT_PLD_ID,:DAT_OBJ_ID,:DAT_IstUnterschrift,:DAT_Typ,:DAT_Filename,:DAT_Pfad,"
                ":DAT_TimeStamp,:DAT_LPE_ID, :DAT_FileNameInCloud,:DAT_FTPuploaded)",
                {{"MandantID", 1},
                 {"DAT_GUID", QUuid::createUuid()},
                 {"DAT_PLD_ID", 1},
                 {"DAT_OBJ_ID", m_nr},
                 {"DAT_IstUnterschrift", 0},
                 {"DAT_Typ", "jpg"},
                 {"DAT_Filename", "Foto_" + stempel + ".jpg"},
                 {"DAT_Pfad", dokumente()},
                 {"DAT_TimeStamp", QDateTime::currentDateTime()},
                 {"DAT_LPE_ID", UploadRunFixture::kLPE},
                 {"DAT_FileNameInCloud", name},
                 {"DAT_FTPuploaded", 0}});
            UploadRunFixture::gibDateiFrei();
        }
        return name;
    }

    std::function<void(TDatenAusCloudThread &)> konto(int port, bool aes = false, const QString &key = kAesKey)
    {
        return [port, aes, key](TDatenAusCloudThread &l) {
            l.SetFTP_Server(QStringLiteral("127.0.0.1"));
            l.SetFTP_Port(QString::number(port));
            l.SetFTP_User(QStringLiteral("tester"));
            l.SetFTP_Kennwort(QStringLiteral("geheim"));
            l.SetFTP_Ordner(QStringLiteral("TARN"));
            l.SetFTP_AESVerwenden(aes);
            l.SetFTP_AESKey(key);
        };
    }

    int serverZeilen(const QString &name)
    {
        return f->cloud()
            .select("SELECT count(*) AS n FROM QXU_Dateien WHERE DAT_FileNameInCloud = :n", {{"n", name}})
            .value(0)
            .value("n")
            .toInt();
    }
    int lokaleZeilen(const QString &name, int hochgeladen)
    {
        return f
            ->lokalWert("select count(*) from QXU_Dateien where DAT_FileNameInCloud = :n and DAT_FTPuploaded = :u",
                        {{"n", name}, {"u", hochgeladen}})
            .toInt();
    }
    bool imRegister(const QString &name)
    {
        return f->lokalWert(
                    "select count(*) from QXU_SyncTabelle where MandantID = 1 and PLD_ID = 99998 and Text3 = :n",
                    {{"n", name}})
                   .toInt()
               == 1;
    }
    // A file in the company folder of an FTP root, under its cloud name.
    static QString aufServer(const QString &root, const QString &name)
    {
        return QDir(root).filePath(QStringLiteral("TARN/4772/") + name);
    }
    // The whole way done: on the server once, registered, local row gone.
    void istAngekommen(const QString &name)
    {
        QCOMPARE(serverZeilen(name), 1);
        QVERIFY(imRegister(name));
        QCOMPARE(f->lokalWert("select count(*) from QXU_Dateien where DAT_FileNameInCloud = :n", {{"n", name}}).toInt(),
                 0);
    }
    // Still waiting, and nothing of it registered. A cut transfer may leave
    // a part under the cloud name (stored with a plain STOR); it is never whole.
    void istOffen(const QString &name, const QString &root, qint64 ganzeGroesse = -1)
    {
        QCOMPARE(lokaleZeilen(name, 0), 1);
        QCOMPARE(serverZeilen(name), 0);
        if (ganzeGroesse < 0)
            QVERIFY(!QFileInfo::exists(aufServer(root, name)));
        else
            QVERIFY(QFileInfo(aufServer(root, name)).size() < ganzeGroesse);
        QVERIFY(!QFileInfo::exists(QDir(dokumente()).filePath(name + QStringLiteral("_temp"))));
        QVERIFY(QFileInfo::exists(QDir(dokumente()).filePath(name)));
    }

private slots:
    void init()
    {
        f = std::make_unique<UploadRunFixture>();
        ftp = std::make_unique<FtpServer>();
        QString fehler;
        QVERIFY2(ftp->start(&fehler), qPrintable(fehler));
    }
    void cleanup()
    {
        ftp.reset();
        f.reset();
    }

    // Files of 0, 16 and 17 bytes, plain and encrypted: on the FTP server in
    // the company folder, a server file row each, the register rows come
    // back, the local rows are cleaned up and the local files stay.
    void hochladen_data()
    {
        QTest::addColumn<bool>("aes");
        QTest::newRow("klar") << false;
        QTest::newRow("AES") << true;
    }
    void hochladen()
    {
        QFETCH(bool, aes);
        QList<QPair<QString, QByteArray>> dateien;
        for (int n : {0, 16, 17}) {
            const QByteArray inhalt = zufall(n);
            dateien << qMakePair(foto(inhalt), inhalt);
        }
        f->laufen(konto(ftp->port(), aes));

        const auto anzahl = f->anzahlMeldungen();
        QCOMPARE(std::vector<int>(anzahl.begin(), anzahl.begin() + 4), (std::vector<int>{3, 2, 1, 0}));
        QCOMPARE(f->uploadMeldungen().back().first, 3);

        for (const auto &[name, inhalt] : dateien) {
            istAngekommen(name);
            QVERIFY(QFileInfo::exists(QDir(dokumente()).filePath(name)));
            QVERIFY(!QFileInfo::exists(QDir(dokumente()).filePath(name + "_temp")));
            const QByteArray oben = lesen(aufServer(ftp->rootDir(), name));
            if (!aes) {
                QCOMPARE(oben, inhalt);
                continue;
            }
            QCOMPARE(oben.size(), 16 + 16 * (inhalt.size() / 16 + 1));
            // openssl reads the format: the IV first, then the ciphertext.
            QTemporaryDir tmp;
            schreiben(tmp.filePath("c"), oben.mid(16));
            QProcess p;
            p.start("openssl",
                    {"enc", "-d", "-aes-256-cbc", "-K", QString::fromLatin1(kAesKey.toLatin1().toHex()), "-iv",
                     QString::fromLatin1(oben.left(16).toHex()), "-in", tmp.filePath("c"), "-out", tmp.filePath("p")});
            QVERIFY(p.waitForFinished(10000));
            QCOMPARE(p.exitCode(), 0);
            QCOMPARE(lesen(tmp.filePath("p")), inhalt);
        }
        const auto zeile =
            f->cloud().select("SELECT * FROM QXU_Dateien WHERE DAT_FileNameInCloud = :n", {{"n", dateien[2].first}});
        QCOMPARE(zeile.value(0).value("DAT_LPE_ID").toInt(), UploadRunFixture::kLPE);
        QCOMPARE(zeile.value(0).value("DAT_Typ").toString(), QStringLiteral("jpg"));
        QCOMPARE(zeile.value(0).value("MandantID").toInt(), 1);
    }

    // A row whose file is gone is dropped; a row whose file cannot be sent
    // stays pending, and the pass is not repeated for it.
    void fehlendeDatei()
    {
        const QString weg = foto("x");
        QFile::remove(QDir(dokumente()).filePath(weg));
        const QString bleibt = foto("abc");
        ftp->stop();
        f->laufen(konto(FtpServer::freePort()));
        QCOMPARE(f->lokalWert("select count(*) from QXU_Dateien where DAT_FileNameInCloud = :n", {{"n", weg}}).toInt(),
                 0);
        istOffen(bleibt, ftp->rootDir());
        QCOMPARE(f->anzahlMeldungen(), (std::vector<int>{2, 1, 0})); // one pass only
    }

    // Faults before, during and after the transfer: the file stays pending
    // (or is only marked when the server has it already), and the next run
    // brings it to the server exactly once.
    void fehlerVerlierenNichts_data()
    {
        QTest::addColumn<QString>("fehler");
        QTest::newRow("AES-Schluessel mit 31 Zeichen") << "key31";
        QTest::newRow("FTP nicht erreichbar") << "ftpweg";
        QTest::newRow("Server-Eintrag scheitert") << "einfuegen";
        QTest::newRow("Antwort nach Eintrag verloren") << "antwort";
        QTest::newRow("FTP-Verbindung mitten in der Datei weg") << "abgerissen";
        QTest::newRow("Lauf mitten im Hochladen beendet") << "beendet";
    }
    void fehlerVerlierenNichts()
    {
        QFETCH(QString, fehler);
        const QByteArray gross = zufall(300 * 1024);
        const QString name = foto(gross);

        DrosselFtp langsam;
        if (fehler == "abgerissen" || fehler == "beendet")
            QVERIFY(langsam.start(64 * 1024, DrosselFtp::Upload));

        cloud::CloudServer &server = f->server();
        std::vector<int> meldungen;
        f->laufen([&](TDatenAusCloudThread &l) {
            TDatenAusCloudThread *lauf = &l;
            if (fehler == "key31")
                konto(ftp->port(), true, kAesKey.left(31))(l);
            else if (fehler == "ftpweg")
                konto(FtpServer::freePort())(l);
            else if (fehler == "abgerissen" || fehler == "beendet")
                konto(langsam.port(), fehler == "beendet")(l);
            else
                konto(ftp->port())(l);
            l.SetNotifyFileUpload([&, lauf](int status, qint64 bytes) {
                meldungen.push_back(status);
                if (status == 2 && bytes > 0 && fehler == "abgerissen")
                    langsam.toeten();
                if (status == 2 && bytes > 0 && fehler == "beendet")
                    lauf->Terminate();
            });
            l.SetStatementHook([&](const QString &sql, bool remote) {
                // The register must not clear the row in this run: the next
                // run has to find out by itself what the server holds.
                if (remote && fehler == "antwort" && sql.contains("SF_TARN_GibDatenSynctabelle"))
                    throw platform::remotedb::RemoteError("Seite verloren");
                if (!remote || !sql.trimmed().startsWith("INSERT INTO QXU_Dateien", Qt::CaseInsensitive))
                    return;
                if (fehler == "einfuegen")
                    server.failStatementAt(1);
                if (fehler == "antwort")
                    server.dropNextResponseAfterCommit();
            });
        });
        server.resetSwitches();
        if (fehler == "abgerissen" || fehler == "beendet") // it was cut while bytes flowed
            QVERIFY(std::find(meldungen.begin(), meldungen.end(), 2) != meldungen.end());
        if (fehler == "beendet")
            QCOMPARE(std::vector<int>(meldungen.end() - 2, meldungen.end()), (std::vector<int>{4, 3}));
        else if (!meldungen.empty())
            QCOMPARE(meldungen.back(), 3);

        if (fehler == "antwort") {
            QCOMPARE(serverZeilen(name), 1); // there, but the device does not know it
            QCOMPARE(lokaleZeilen(name, 0), 1);
            QFile::remove(aufServer(ftp->rootDir(), name)); // a second transfer would show up
        } else if (fehler == "einfuegen") {
            QCOMPARE(serverZeilen(name), 0); // sent, but not registered: it goes again
            QCOMPARE(lokaleZeilen(name, 0), 1);
        } else {
            const bool geschnitten = fehler == "abgerissen" || fehler == "beendet";
            istOffen(name, geschnitten ? langsam.root() : ftp->rootDir(), geschnitten ? gross.size() : -1);
        }

        f->laufen(konto(ftp->port()));
        istAngekommen(name);
        if (fehler == "antwort")
            QVERIFY(!QFileInfo::exists(aufServer(ftp->rootDir(), name))); // only marked, not sent again
        else
            QCOMPARE(lesen(aufServer(ftp->rootDir(), name)), gross);
    }

    // An account that may only change folders, list, make folders and store
    // (no rename, no delete) takes the files under their cloud names, and a
    // file that is already there is replaced; nothing else is left behind.
    void eingeschraenktesKonto()
    {
        ftp = std::make_unique<FtpServer>();
        ftp->setPermissions(QStringLiteral("elmw"));
        QString fehler;
        QVERIFY2(ftp->start(&fehler), qPrintable(fehler));
        const QByteArray a = zufall(20000), b = zufall(5000);
        const QString erste = foto(a), zweite = foto(b);
        // A part of the second file from an earlier, cut transfer.
        QDir().mkpath(QDir(ftp->rootDir()).filePath("TARN/4772"));
        schreiben(aufServer(ftp->rootDir(), zweite), b.left(100));
        f->laufen(konto(ftp->port()));
        istAngekommen(erste);
        istAngekommen(zweite);
        QCOMPARE(lesen(aufServer(ftp->rootDir(), erste)), a);
        QCOMPARE(lesen(aufServer(ftp->rootDir(), zweite)), b);
        QCOMPARE(QDir(ftp->localPath("TARN/4772")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                 2);
    }

    // A host that cannot be reached is asked once per run, not once per
    // file: after the first failed connection the other files stay pending.
    void toterHostEinVersuch()
    {
        const QString n1 = foto("1"), n2 = foto("2"), n3 = foto("3");
        ftp->stop();
        int versuche = 0;
        f->laufen([&](TDatenAusCloudThread &l) {
            konto(FtpServer::freePort())(l);
            l.SetNotifyFileUpload([&](int status, qint64) {
                if (status == 3)
                    ++versuche;
            });
        });
        QCOMPARE(versuche, 1);
        for (const QString &n : {n1, n2, n3})
            istOffen(n, ftp->rootDir());
        QVERIFY(ftp->start());
        f->laufen(konto(ftp->port()));
        for (const QString &n : {n1, n2, n3})
            istAngekommen(n);
    }

    // The clean-up removes old files that nothing names; it keeps files the
    // register lists, files of rows still waiting for upload, and young files.
    void aufraeumen()
    {
        const QString pending = foto("wartet");
        const QString register_ = foto("registriert", false);
        const QString fremd = foto("fremd", false);
        const QString jung = foto("jung", false);
        QDir().mkpath(unterschriften());
        const QString sign = QDir(unterschriften()).filePath("sign_1_1_20240101000000000.jpg");
        const QString signJung = QDir(unterschriften()).filePath("sign_1_2_20240101000000000.jpg");
        schreiben(sign, "s");
        schreiben(signJung, "s");
        for (const QString &n : {pending, register_, fremd})
            alternLassen(QDir(dokumente()).filePath(n), 361);
        alternLassen(sign, 301);
        alternLassen(signJung, 290);
        f->cloud().putDataRow(1, 99998, 900, {{"Text3", register_}, {"Text2", "registriert.jpg"}});

        ftp->stop(); // the pending file cannot go up in this run
        f->laufen(konto(FtpServer::freePort()));

        QVERIFY(imRegister(register_));
        QVERIFY(QFileInfo::exists(QDir(dokumente()).filePath(pending)));
        QVERIFY(QFileInfo::exists(QDir(dokumente()).filePath(register_)));
        QVERIFY(QFileInfo::exists(QDir(dokumente()).filePath(jung)));
        QVERIFY(!QFileInfo::exists(QDir(dokumente()).filePath(fremd)));
        QVERIFY(!QFileInfo::exists(sign));
        QVERIFY(QFileInfo::exists(signJung));
        QCOMPARE(lokaleZeilen(pending, 0), 1);
    }

    // A signature save cut after its commit leaves its picture under the
    // hidden name beside its committed row. The upload names and sends it
    // instead of dropping the row; the clean-up names an old hidden picture
    // whose name the register lists and removes one that nothing names.
    void unfertigeDateien()
    {
        QDir().mkpath(unterschriften());
        const QDir dir(unterschriften());
        const QString offen = QStringLiteral("sign_1_1_20240305140709001.jpg");
        const QString registriert = QStringLiteral("sign_1_2_20240305140709002.jpg");
        const QString fremd = QStringLiteral("sign_1_3_20240305140709003.jpg");
        const QByteArray inhalt = zufall(40);
        for (const QString &n : {offen, registriert, fremd}) {
            schreiben(dir.filePath("." + n + ".neu"), inhalt);
            alternLassen(dir.filePath("." + n + ".neu"), 301);
        }
        f->store().exec(
            " insert into QXU_Dateien (MandantID,DAT_GUID,DAT_PLD_ID,DAT_OBJ_ID,DAT_IstUnterschrift,DAT_Typ,"
            "DAT_Filename,DAT_Pfad,DAT_TimeStamp,DAT_LPE_ID, DAT_FileNameInCloud,DAT_FTPuploaded) VALUES "
            " (1,:g,1,1,1,'jpg',:n,:p,:t,:l,:n,0)",
            {{"g", QUuid::createUuid()},
             {"n", offen},
             {"p", unterschriften()},
             {"t", QDateTime::currentDateTime()},
             {"l", UploadRunFixture::kLPE}});
        UploadRunFixture::gibDateiFrei();
        f->cloud().putDataRow(1, 99998, 901, {{"Text3", registriert}, {"Text2", registriert}});

        f->laufen(konto(ftp->port()));

        istAngekommen(offen);
        QCOMPARE(lesen(aufServer(ftp->rootDir(), offen)), inhalt);
        for (const QString &n : {offen, registriert}) {
            QCOMPARE(lesen(dir.filePath(n)), inhalt);
            QVERIFY(!QFileInfo::exists(dir.filePath("." + n + ".neu")));
        }
        QVERIFY(!QFileInfo::exists(dir.filePath("." + fremd + ".neu")));
        QVERIFY(!QFileInfo::exists(dir.filePath(fremd)));
    }

    // A run without a completed data download deletes no file.
    void keinAufraeumenOhneDownload()
    {
        const QString fremd = foto("fremd", false);
        alternLassen(QDir(dokumente()).filePath(fremd), 3600);
        f->laufen([&](TDatenAusCloudThread &l) {
            konto(ftp->port())(l);
            l.SetStatementHook([](const QString &sql, bool remote) {
                if (remote && sql.contains("SF_TARN_GibDatenSynctabelle"))
                    throw platform::remotedb::RemoteError("Seite verloren");
            });
        });
        QVERIFY(QFileInfo::exists(QDir(dokumente()).filePath(fremd)));
    }
};

QTEST_GUILESS_MAIN(tst_fileupload)
#include "tst_fileupload.moc"
