// The document download thread against a real FTP server on loopback: the
// reports in order, a file byte for byte, an encrypted file decrypted, and
// every way a download can fail (missing, unsafe name, bad ciphertext,
// cancel, cut connection) leaving no file and no temporary file behind.

#include "support/DrosselFtp.h"
#include "support/FtpServer.h"
#include "support/Testdatei.h"
#include "support/Zeitgrenze.h"

#include "platform/crypto.h"
#include "store/Thread.FTPDownload.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kAesKey = QStringLiteral("0123456789abcdefGHIJKLMNOPQRSTUV");
const QString kPin = QStringLiteral("4711");

using testdatei::lesen;
using testdatei::schreiben;
using testdatei::zufall;

// What one download reported, in order: "1:<n>", "2:<n>", "fertig", "3", "4".
struct Protokoll : QObject {
    QStringList ereignisse;
    QList<qint64> fortschritt;
    bool beendet() const { return ereignisse.contains(QStringLiteral("3")); }
};

} // namespace

class tst_ftpdownload : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FtpServer> ftp;
    std::unique_ptr<QTemporaryDir> ziel;

    TFTPZugang zugang(int port, bool aes = false) const
    {
        TFTPZugang z;
        z.Konto.Server = QStringLiteral("127.0.0.1");
        z.Konto.Port = QString::number(port);
        z.Konto.User = QStringLiteral("tester");
        z.Konto.Kennwort = QStringLiteral("geheim");
        z.Konto.Ordner = QStringLiteral("TARN");
        z.MandantVerzeichnis = kPin;
        z.Konto.AESVerwenden = aes;
        z.Konto.AESKey = kAesKey;
        z.VerbindenTimeoutMs = 5000;
        z.LeseTimeoutMs = 10000;
        return z;
    }
    static QString aufServer(const QString &root, const QString &name)
    {
        return QDir(root).filePath(QStringLiteral("TARN/") + kPin + QLatin1Char('/') + name);
    }
    // Starts a download into the target folder; the reports land in p.
    TFTPDownload *starten(Protokoll &p, const std::shared_ptr<TMeldeWache> &wache, const TFTPZugang &z,
                          const QString &name)
    {
        TFTPDownload *t = TFTPDownload::CreateFTP(
            name, ziel->path(), name,
            [this, &p, name](int s, qint64 n, const QString &pfad) {
                QCOMPARE(pfad, QDir(ziel->path()).filePath(name));
                if (s == 1 || s == 2)
                    p.ereignisse << QStringLiteral("%1:%2").arg(s).arg(n);
                else
                    p.ereignisse << QString::number(s);
                if (s == 2)
                    p.fortschritt << n;
            },
            [&p] { p.ereignisse << QStringLiteral("fertig"); }, wache);
        t->Zugang = z;
        t->start();
        return t;
    }
    // Nothing but the files named in the target folder (hidden ones included).
    void nurDiese(const QStringList &namen)
    {
        QStringList da = QDir(ziel->path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        QStringList soll = namen;
        soll.sort();
        QCOMPARE(da, soll);
    }

private slots:
    void init()
    {
        ftp = std::make_unique<FtpServer>();
        QString fehler;
        QVERIFY2(ftp->start(&fehler), qPrintable(fehler));
        ziel = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        TFTPDownload::AlleAbwarten();
        ftp.reset();
        ziel.reset();
    }

    // 1 MiB arrives byte for byte: report 1 with the size, progress in steps
    // of at least 10240 bytes, the callback, then 3; with encryption the
    // ciphertext on the server turns back into the original. Only the file
    // remains in the folder.
    void ganzeDatei_data()
    {
        QTest::addColumn<bool>("aes");
        QTest::addColumn<QString>("name");
        QTest::newRow("klar") << false << QStringLiteral("Bericht.pdf");
        QTest::newRow("AES") << true << QStringLiteral("Bericht.pdf");
        // Characters that mean something in a URL travel percent-encoded.
        QTest::newRow("Sonderzeichen") << false << QStringLiteral("Bericht 100% #1 ?x=ä;.pdf");
    }
    void ganzeDatei()
    {
        QFETCH(bool, aes);
        QFETCH(QString, name);
        const QByteArray inhalt = zufall(1024 * 1024);
        QByteArray oben = inhalt;
        if (aes)
            QVERIFY(platform::crypto::aesEncrypt(inhalt, kAesKey, &oben));
        QVERIFY(schreiben(aufServer(ftp->rootDir(), name), oben));
        // An old copy of the same name is replaced.
        QVERIFY(schreiben(QDir(ziel->path()).filePath(name), "alt"));

        Protokoll p;
        auto wache = std::make_shared<TMeldeWache>(&p);
        starten(p, wache, zugang(ftp->port(), aes), name);
        QTRY_VERIFY_WITH_TIMEOUT(p.beendet(), 20000);

        QCOMPARE(p.ereignisse.first(), QStringLiteral("1:%1").arg(oben.size()));
        QCOMPARE(p.ereignisse.mid(p.ereignisse.size() - 2),
                 (QStringList{QStringLiteral("fertig"), QStringLiteral("3")}));
        QCOMPARE(p.ereignisse.size(), p.fortschritt.size() + 3);
        QVERIFY(!p.fortschritt.isEmpty());
        qint64 vorher = 0;
        for (qint64 n : p.fortschritt) {
            QVERIFY(n >= vorher + 10240);
            vorher = n;
        }
        QVERIFY(vorher <= oben.size());
        QCOMPARE(lesen(QDir(ziel->path()).filePath(name)), inhalt);
        nurDiese({name});
    }

    // Failures end with report 3 alone (after 1 where the file was found),
    // never call back and leave the folder as it was.
    void scheitertOhneSpur_data()
    {
        QTest::addColumn<QString>("aufDemServer");
        QTest::addColumn<QByteArray>("oben");
        QTest::addColumn<QString>("gesucht");
        QTest::addColumn<bool>("aes");
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<bool>("gefunden");
        const QByteArray klar = zufall(30000);
        const QString falsch = QStringLiteral("X123456789abcdefGHIJKLMNOPQRSTUV");
        // A wrong key fails on the padding almost always; pick a content for which it does.
        QByteArray verschl, probe;
        do {
            QVERIFY(platform::crypto::aesEncrypt(zufall(30000), kAesKey, &verschl));
        } while (platform::crypto::aesDecrypt(verschl, falsch, &probe));
        QTest::newRow("fehlt") << "da.pdf" << klar << "weg.pdf" << false << kAesKey << false;
        QTest::newRow("gross/klein") << "Bericht.PDF" << klar << "Bericht.pdf" << false << kAesKey << false;
        QTest::newRow("kein Chiffrat") << "b.pdf" << klar << "b.pdf" << true << kAesKey << true;
        QTest::newRow("abgeschnitten") << "b.pdf" << verschl.left(verschl.size() - 16) << "b.pdf" << true << kAesKey
                                       << true;
        QTest::newRow("falscher Schlüssel") << "c.pdf" << verschl << "c.pdf" << true << falsch << true;
        QTest::newRow("Schlüssel zu kurz") << "d.pdf" << verschl << "d.pdf" << true << QStringLiteral("kurz") << true;
    }
    void scheitertOhneSpur()
    {
        QFETCH(QString, aufDemServer);
        QFETCH(QByteArray, oben);
        QFETCH(QString, gesucht);
        QFETCH(bool, aes);
        QFETCH(QString, schluessel);
        QFETCH(bool, gefunden);
        QVERIFY(schreiben(aufServer(ftp->rootDir(), aufDemServer), oben));
        Protokoll p;
        auto wache = std::make_shared<TMeldeWache>(&p);
        TFTPZugang z = zugang(ftp->port(), aes);
        z.Konto.AESKey = schluessel;
        starten(p, wache, z, gesucht);
        QTRY_VERIFY_WITH_TIMEOUT(p.beendet(), 20000);
        if (gefunden)
            QCOMPARE(p.ereignisse.first(), QStringLiteral("1:%1").arg(oben.size()));
        else
            QCOMPARE(p.ereignisse, QStringList{QStringLiteral("3")});
        QCOMPARE(p.ereignisse.last(), QStringLiteral("3"));
        QVERIFY(!p.ereignisse.contains(QStringLiteral("fertig")));
        QVERIFY(!p.ereignisse.contains(QStringLiteral("4")));
        nurDiese({});
    }

    // A server folder and company folder that are missing are created; the
    // file is then not there, and the run ends with 3 alone.
    void ordnerWerdenAngelegt()
    {
        Protokoll p;
        auto wache = std::make_shared<TMeldeWache>(&p);
        starten(p, wache, zugang(ftp->port()), QStringLiteral("x.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(p.beendet(), 20000);
        QCOMPARE(p.ereignisse, QStringList{QStringLiteral("3")});
        QVERIFY(QFileInfo(QDir(ftp->rootDir()).filePath(QStringLiteral("TARN/4711"))).isDir());
    }

    // Names from a register row or the server that are not plain names
    // touch nothing: no connection (the port is dead), no file anywhere.
    void unsichereNamen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pin");
        for (const char *n :
             {"../boese.pdf", "a/b.pdf", "a\\b.pdf", "C:boese.pdf", ".", "..", "zeile\nzwei.pdf", "tab\t.pdf", ""})
            QTest::newRow(n) << QString::fromUtf8(n) << kPin;
        QTest::newRow("Firmenordner ..") << QStringLiteral("gut.pdf") << QStringLiteral("..");
        QTest::newRow("Firmenordner a/b") << QStringLiteral("gut.pdf") << QStringLiteral("a/b");
    }
    void unsichereNamen()
    {
        QFETCH(QString, name);
        QFETCH(QString, pin);
        QVERIFY(!TFTPDownload::IstSchlichterDateiname(name) || !TFTPDownload::IstSchlichterDateiname(pin));
        TFTPZugang z = zugang(ftp->port());
        z.MandantVerzeichnis = pin;
        std::atomic<bool> nie{false};
        bool groesse = false;
        const auto e = TFTPDownload::DateiHolen(z, name, ziel->path(), name, nie, [&](qint64) { groesse = true; });
        QCOMPARE(int(e), int(TFTPDownload::TErgebnis::Fehler));
        QVERIFY(!groesse);
        nurDiese({});
        QVERIFY(QDir(ftp->rootDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(!QFileInfo::exists(QDir(ziel->path()).filePath(QStringLiteral("../boese.pdf"))));
    }

    // A cancel during the transfer reports 4 and then 3; a connection cut
    // in the middle reports 3. Neither calls back nor leaves a file, and
    // the next try gets the whole file.
    void abbruchUndAbriss_data()
    {
        QTest::addColumn<bool>("abriss");
        QTest::addColumn<bool>("aes");
        QTest::newRow("Abbruch") << false << false;
        QTest::newRow("Abbruch AES") << false << true;
        QTest::newRow("Abriss") << true << false;
        QTest::newRow("Abriss AES") << true << true;
    }
    void abbruchUndAbriss()
    {
        QFETCH(bool, abriss);
        QFETCH(bool, aes);
        DrosselFtp langsam;
        QVERIFY(langsam.start(40000));
        const QByteArray inhalt = zufall(400000);
        QByteArray oben = inhalt;
        if (aes)
            QVERIFY(platform::crypto::aesEncrypt(inhalt, kAesKey, &oben));
        QVERIFY(schreiben(aufServer(langsam.root(), QStringLiteral("gross.pdf")), oben));

        Protokoll p;
        auto wache = std::make_shared<TMeldeWache>(&p);
        TFTPDownload *t = starten(p, wache, zugang(langsam.port(), aes), QStringLiteral("gross.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(p.fortschritt.size() >= 2, 20000);
        if (abriss)
            langsam.toeten();
        else
            t->SetCancelDownload(true);
        QTRY_VERIFY_WITH_TIMEOUT(p.beendet(), 20000);
        QVERIFY(!p.ereignisse.contains(QStringLiteral("fertig")));
        QCOMPARE(p.ereignisse.last(), QStringLiteral("3"));
        if (!abriss)
            QCOMPARE(p.ereignisse.at(p.ereignisse.size() - 2), QStringLiteral("4"));
        nurDiese({});

        // The next click tries again and gets it whole.
        QVERIFY(schreiben(aufServer(ftp->rootDir(), QStringLiteral("gross.pdf")), oben));
        Protokoll p2;
        auto wache2 = std::make_shared<TMeldeWache>(&p2);
        starten(p2, wache2, zugang(ftp->port(), aes), QStringLiteral("gross.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(p2.beendet(), 20000);
        QVERIFY(p2.ereignisse.contains(QStringLiteral("fertig")));
        QCOMPARE(lesen(QDir(ziel->path()).filePath(QStringLiteral("gross.pdf"))), inhalt);
        nurDiese({QStringLiteral("gross.pdf")});
    }

    // The temporary name beside the target is the target's name with a
    // suffix, whatever the name holds: "%1" and "%2" in it stay as they are.
    void zwischenname_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *n : {"Bericht.pdf", "a%1b%2.pdf", "%2%1", "%L1 %3.pdf", "100%.pdf"})
            QTest::newRow(n) << QString::fromUtf8(n);
    }
    void zwischenname()
    {
        QFETCH(QString, name);
        const QString a = TFTPDownload::ZwischenDateiname(name);
        const QString b = TFTPDownload::ZwischenDateiname(name);
        QVERIFY2(a.startsWith(QLatin1Char('.') + name + QLatin1Char('.')), qPrintable(a));
        QVERIFY2(a.endsWith(QLatin1String("_downtemp")), qPrintable(a));
        QVERIFY(a.size() > name.size() + 11);
        QVERIFY(a != b);
        QVERIFY(TFTPDownload::IstSchlichterDateiname(a));
    }

    // A receiver that goes away mid-transfer stops the download; nothing is
    // delivered to it afterwards, and the exit wait ends at once.
    void empfaengerWeg()
    {
        DrosselFtp langsam;
        QVERIFY(langsam.start(40000));
        QVERIFY(schreiben(aufServer(langsam.root(), QStringLiteral("gross.pdf")), zufall(400000)));
        auto p = std::make_unique<Protokoll>();
        auto wache = std::make_shared<TMeldeWache>(p.get());
        starten(*p, wache, zugang(langsam.port()), QStringLiteral("gross.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(!p->fortschritt.isEmpty(), 20000);
        wache->Abmelden();
        p.reset();
        QElapsedTimer uhr;
        uhr.start();
        TFTPDownload::AlleAbwarten();
        QVERIFY(uhr.elapsed() < zeitGrenzeMs(5000));
        QCoreApplication::processEvents();
        nurDiese({});
    }
};

QTEST_GUILESS_MAIN(tst_ftpdownload)
#include "tst_ftpdownload.moc"
