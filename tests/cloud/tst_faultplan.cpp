// The stand-in's fault plan: which statement a fault hits, that a fault is
// used up by the statement it hits, and that reset() brings normal
// behaviour back.

#include "cloud/FaultPlan.h"

#include <QTest>

using cloud::FaultPlan;

class TestFaultPlan : public QObject {
    Q_OBJECT

private slots:
    void statementFaults()
    {
        FaultPlan plan;
        plan.failStatementNumber(3);
        plan.dropNextResponseAfterCommit(FaultPlan::DropMode::CloseConnection);
        // The drop hits the next statement; the failure waits for its number.
        FaultPlan::StatementFault f = plan.takeStatementFault(2);
        QVERIFY(!f.fail);
        QVERIFY(f.drop);
        QCOMPARE(f.dropMode, FaultPlan::DropMode::CloseConnection);
        f = plan.takeStatementFault(3);
        QVERIFY(f.fail);
        QVERIFY(!f.drop);
        // Both are used up.
        f = plan.takeStatementFault(3);
        QVERIFY(!f.fail && !f.drop);
        QVERIFY(!plan.takeStatementFault(4).drop);

        // A failing statement does not run, so a drop waits for the next one.
        plan.failStatementNumber(5);
        plan.dropNextResponseAfterCommit(FaultPlan::DropMode::ErrorStatus);
        f = plan.takeStatementFault(5);
        QVERIFY(f.fail && !f.drop);
        f = plan.takeStatementFault(6);
        QVERIFY(!f.fail && f.drop);
        QCOMPARE(f.dropMode, FaultPlan::DropMode::ErrorStatus);
    }

    void resetBringsNormalBehaviour()
    {
        FaultPlan plan;
        plan.setBasePathDown(QStringLiteral("version3A"), true);
        plan.setPingAnswer("NO");
        plan.setVersionEndpointFails(true);
        plan.failStatementNumber(1);
        plan.dropNextResponseAfterCommit(FaultPlan::DropMode::ErrorStatus);
        plan.setCompression(false);
        plan.setBinaryAnswers(false);
        QVERIFY(plan.pathDown("Version3a"));
        QVERIFY(!plan.pathDown("Version3b"));

        plan.reset();
        QVERIFY(!plan.pathDown("Version3a"));
        QCOMPARE(plan.pingAnswer(), QByteArray("OK"));
        QVERIFY(!plan.versionEndpointFails());
        const FaultPlan::StatementFault f = plan.takeStatementFault(1);
        QVERIFY(!f.fail && !f.drop);
        QVERIFY(plan.compression());
        QVERIFY(plan.binaryAnswers());
    }
};

QTEST_GUILESS_MAIN(TestFaultPlan)
#include "tst_faultplan.moc"
