// A run whose report cannot be handled because the program is shutting down
// gives the report up and ends, instead of waiting on a main thread that
// will never handle it again.

#include "support/UploadRunFixture.h"

#include <QtTest>

#include <atomic>

class tst_berichtende : public QObject {
    Q_OBJECT

private slots:
    void berichtBeimBeendenAufgegeben()
    {
        UploadRunFixture f;
        const QString basis = f.server().baseUrl();
        QObject empfaenger; // lives on this thread, which stops handling events
        std::atomic<int> berichte{0};
        auto lauf = TDatenAusCloudThread::CreateWithSync(
            TMeineFDConnection::getInstance()->clone(),
            {.RemoteDBURLa = basis + "/sorvanto/remotedb/Version3a/",
             .RemoteDBURLb = basis + "/sorvanto/remotedb/Version3b/",
             .RemoteSparkleURLa = basis + "/sorvanto/sparkle/Version3a/",
             .RemoteSparkleURLb = basis + "/sorvanto/sparkle/Version3b/",
             .MandantPin = UploadRunFixture::kPin,
             .MandantKennwort = "palk",
             .LPE_ID = UploadRunFixture::kLPE,
             .NotifyStatus = [&](QObject *, TSyncStatus, bool, int, int) { ++berichte; },
             .ReportReceiver = &empfaenger});
        lauf->SetDateienPfad(f.dateienPfad());
        UploadRunFixture::gibDateiFrei();
        lauf->start();
        // This thread handles no events, so the run's first report stays
        // posted and the run waits for it.
        QElapsedTimer t;
        t.start();
        while (!lauf->WartetAufBericht() && !lauf->isFinished() && t.elapsed() < 20000)
            QThread::msleep(5);
        QVERIFY(lauf->WartetAufBericht());
        QVERIFY(!lauf->isFinished());

        // What the program does when it quits.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        QVERIFY(lauf->wait(3000));
        QCoreApplication::processEvents(); // the posted report is dropped
        QCOMPARE(berichte.load(), 0);
        QVERIFY(!lauf->Abgeschlossen());
    }
};

QTEST_GUILESS_MAIN(tst_berichtende)
#include "tst_berichtende.moc"
