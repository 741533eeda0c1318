#include "sync/Thread.MeinTimer.h"

#include <QtTest>

class TestMeinTimer : public QObject {
    Q_OBJECT
private slots:
    void einmaligRuftGenauEinmal();
    void endlosRuftWiederholtBisTerminate();
    void terminateWaehrendDerWartezeitRuftNicht();
    void ohneCallbackLaeuftDerTimer();
    void callbackLaeuftImHauptthread();
};

void TestMeinTimer::einmaligRuftGenauEinmal()
{
    int calls = 0;
    std::unique_ptr<TMeinTimer> t(TMeinTimer::CreateTimer(
        50, false, [&] { ++calls; }, this));
    t->start();
    QVERIFY(t->wait(5000));
    // The thread has ended: every call it made is posted by now, and no
    // other can follow.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
}

void TestMeinTimer::endlosRuftWiederholtBisTerminate()
{
    int calls = 0;
    std::unique_ptr<TMeinTimer> t(TMeinTimer::CreateTimer(
        20, true, [&] { ++calls; }, this));
    t->start();
    QTRY_VERIFY_WITH_TIMEOUT(calls >= 3, 5000);
    t->Terminate();
    // The endless loop ends: the thread is gone, so no call can follow.
    QVERIFY(t->wait(5000));
}

void TestMeinTimer::terminateWaehrendDerWartezeitRuftNicht()
{
    int calls = 0;
    std::unique_ptr<TMeinTimer> t(TMeinTimer::CreateTimer(
        30000, true, [&] { ++calls; }, this));
    t->start();
    QTest::qWait(50); // puts the stop into the 30 s wait, which nothing outside can see
    t->Terminate();
    // The 30 s wait is cut into 1 s slices, so the thread ends long before.
    QVERIFY(t->wait(5000));
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
}

void TestMeinTimer::ohneCallbackLaeuftDerTimer()
{
    std::unique_ptr<TMeinTimer> t(TMeinTimer::CreateTimer(10, false, {}, this));
    t->start();
    QVERIFY(t->wait(5000));
}

void TestMeinTimer::callbackLaeuftImHauptthread()
{
    QThread *seen = nullptr;
    std::unique_ptr<TMeinTimer> t(TMeinTimer::CreateTimer(
        10, false, [&] { seen = QThread::currentThread(); }, this));
    t->start();
    QTRY_VERIFY(seen != nullptr);
    QCOMPARE(seen, QThread::currentThread());
    t->wait();
}

QTEST_GUILESS_MAIN(TestMeinTimer)
#include "tst_meintimer.moc"
