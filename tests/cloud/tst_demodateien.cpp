// The stand-in program with --demo puts every registered document of both
// demo companies where the FTP server serves them, encrypted as the
// companies' settings say, the large one among them: a PDF of some
// megabytes, made at start (nothing of it is kept in the sources).

#include "cloud/CloudStore.h"
#include "platform/crypto.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kSchluessel = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
}

class TestDemoDateien : public QObject {
    Q_OBJECT

private slots:
    void dateienBeiDerFtpWurzel()
    {
        QTemporaryDir dir;
        QProcess server;
        server.setProgram(QStringLiteral(SORVANTO_CLOUD_PROGRAMM));
        server.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                             dir.filePath(QStringLiteral("cloud.sqlite")), QStringLiteral("--demo"),
                             QStringLiteral("--ftp-root"), dir.filePath(QStringLiteral("ftp")),
                             QStringLiteral("--ftp-aes-key"), kSchluessel});
        server.start();
        QVERIFY(server.waitForStarted());
        // The line it prints once it listens, after the files are written.
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine() || server.state() == QProcess::NotRunning, 30000);
        QVERIFY2(server.readLine().startsWith("cloud stand-in listening"), server.readAllStandardError().constData());
        server.terminate();
        QVERIFY(server.waitForFinished(10000));

        const QString gross = QLatin1String(cloud::CloudStore::kDemoGrossesDokument);
        for (const int pin : {cloud::CloudStore::kDemoPin, cloud::CloudStore::kDemoMonteurPin}) {
            const QDir ordner(dir.filePath(QStringLiteral("ftp/Sorvanto/%1").arg(pin)));
            QCOMPARE(ordner.entryList(QDir::Files).size(), 9);
            QFile f(ordner.filePath(QStringLiteral("1_1_") + gross));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            QByteArray pdf;
            QString fehler;
            QVERIFY2(platform::crypto::aesDecrypt(f.readAll(), kSchluessel, &pdf, &fehler), qPrintable(fehler));
            QVERIFY2(pdf.size() > 4 * 1024 * 1024, QByteArray::number(pdf.size()).constData());
            QVERIFY(pdf.startsWith("%PDF-1."));
            QVERIFY(pdf.endsWith("%%EOF\n"));
            QVERIFY(pdf.contains("/Subtype /Image"));
        }
    }
};

QTEST_MAIN(TestDemoDateien)
#include "tst_demodateien.moc"
