// A sync process killed with SIGKILL in the middle of its data download and
// started again ends with every row exactly once, resuming where the
// committed state stood instead of starting over.

#include "cloud/CloudServer.h"
#include "support/KindToeten.h"
#include "support/MassenMandant.h"
#include "support/StoreFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The company on both sides; the child's last argument is derived from it as 5000 + MM, here 5009.
constexpr int MM = 9;
// The kill threshold of 6500 rows falls well inside this download, so the first child dies with
// part of the rows committed.
constexpr int kZeilen = 15000;

} // namespace

class tst_abbruch : public QObject {
    Q_OBJECT

private slots:
    void killNeunImDatendownload()
    {
        QTemporaryDir cloudDir, ordner;
        cloud::CloudServer wolke(cloudDir.filePath("cloud.sqlite"));
        QVERIFY(wolke.start());
        MassenMandantInCloud(wolke, MM, kZeilen);

        {
            StoreFixture store(ordner.path());
            store.start();
            MassenMandantInStore(store, MM);
        }

        const QString kind = QCoreApplication::applicationDirPath() + QStringLiteral("/sync_kind");
        const QStringList args{ordner.path(), wolke.baseUrl(), QString::number(MM), QString::number(5000 + MM)};

        QProcess erster;
        erster.start(kind, args);
        QVERIFY2(erster.waitForStarted(10000), qPrintable(erster.errorString()));
        // Kills the child at its first output line of the form "ZEILEN n" with n of at least 6500;
        // for "ZEILEN 6500", mid(7) yields "6500".
        const bool getoetet = toeteBeiZeile(erster, [](const QByteArray &zeile) {
            return zeile.startsWith("ZEILEN ") && zeile.mid(7).toInt() >= 6500;
        });
        QVERIFY2(getoetet, "the child was not caught in its data download");
        QVERIFY(erster.waitForFinished(10000));
        // CrashExit shows the child was killed rather than ending by itself.
        QCOMPARE(erster.exitStatus(), QProcess::CrashExit);

        QProcess zweiter;
        zweiter.start(kind, args);
        QVERIFY(zweiter.waitForFinished(90000));
        QCOMPARE(zweiter.exitCode(), 0);
        const QList<QByteArray> ausgabe = zweiter.readAllStandardOutput().split('\n');
        // Stays -1 when no "FERTIG" line appears, which the check that follows rejects.
        int nachgeholt = -1;
        for (const QByteArray &z : ausgabe)
            if (z.startsWith("FERTIG "))
                nachgeholt = z.mid(7).toInt();
        QVERIFY(nachgeholt > 0);
        // The second child reports the rows it fetched; a count below 15000 means it continued
        // from the committed state.
        QVERIFY2(nachgeholt < kZeilen, "the second process started over instead of resuming");

        StoreFixture store(ordner.path());
        store.start();
        // The total count and the distinct OBJ_ID count must both be 15000: no row is lost and
        // none is doubled.
        QCOMPARE(store.value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m", {{"m", MM}}).toInt(),
                 kZeilen);
        QCOMPARE(
            store.value("SELECT count(DISTINCT OBJ_ID) FROM QXU_SyncTabelle WHERE MandantID = :m", {{"m", MM}}).toInt(),
            kZeilen);
        // The stored watermark is kept as text and must equal the server's highest MUTZahl.
        QCOMPARE(store
                     .value("SELECT TXTVALUE FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = "
                            "'LastSyncTimeStamp'",
                            {{"m", MM}})
                     .toString()
                     .toLongLong(),
                 wolke.store().maxMUTZahl());
        // A finished run leaves no pending restart flag.
        QCOMPARE(store
                     .value("SELECT INTVALUE FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = "
                            "'threadIstRestart'",
                            {{"m", MM}})
                     .toInt(),
                 0);
    }
};

QTEST_GUILESS_MAIN(tst_abbruch)
#include "tst_abbruch.moc"
