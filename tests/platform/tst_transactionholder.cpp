// The one transaction holder: joining a transaction that is already open,
// the statement hook at BEGIN and COMMIT, and the short BEGIN that hands the
// file over instead of waiting while the caller keeps its lock.

#include "platform/TransactionHolder.h"
#include "support/Zeitgrenze.h"

#include <QTemporaryDir>
#include <QtTest>

using platform::sql::Connection;
using platform::sql::Query;
using platform::sql::SqlError;
using platform::sql::TransactionHolder;

namespace {

int wert(Connection &c)
{
    Query q(&c);
    q.setSql(QStringLiteral("select v from t"));
    q.open();
    return q.fields(0).asInteger();
}

void setze(Connection &c, int v)
{
    c.exec(QStringLiteral("update t set v = %1").arg(v));
}

} // namespace

class tst_transactionholder : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        a = std::make_unique<Connection>(dir->filePath(QStringLiteral("t.sqlite")));
        a->exec(QStringLiteral("create table t (v integer); insert into t values (1)"));
    }
    void cleanup()
    {
        a.reset();
        dir.reset();
    }

    // Inside an open transaction the holder only joins: its commit leaves
    // the decision to the owner, whose rollback takes the write back.
    void joinOpen()
    {
        platform::sql::Transaction aussen(*a);
        {
            TransactionHolder tr(std::make_unique<Query>(a.get()), {.joinOpen = true});
            QVERIFY(tr.joined());
            setze(*a, 2);
            tr.commit();
        }
        QVERIFY(a->inTransaction());
        aussen.rollback();
        QCOMPARE(wert(*a), 1);
    }

    // The hook sees BEGIN and COMMIT; a COMMIT it stops leaves the
    // transaction to be rolled back when the holder goes.
    void hookStopptCommit()
    {
        QStringList gesehen;
        {
            TransactionHolder tr(std::make_unique<Query>(a.get()), {.hook = [&](const QString &sql) {
                                     gesehen << sql;
                                     if (sql == QLatin1String("COMMIT"))
                                         throw SqlError(QStringLiteral("disk I/O error"), 10);
                                 }});
            setze(*a, 2);
            QVERIFY_THROWS_EXCEPTION(SqlError, tr.commit());
        }
        QCOMPARE(gesehen, (QStringList{"BEGIN IMMEDIATE", "COMMIT"}));
        QVERIFY(!a->inTransaction());
        QCOMPARE(wert(*a), 1);
    }

    // Another connection holds the write lock: BEGIN gives up at once, the
    // hand-over lets the other side finish, and BEGIN goes through; a caller
    // that gives up gets the busy error without waiting out the timeout.
    void kurzesBegin_data()
    {
        QTest::addColumn<bool>("aufgeben");
        QTest::newRow("uebergeben") << false;
        QTest::newRow("aufgeben") << true;
    }
    void kurzesBegin()
    {
        QFETCH(bool, aufgeben);
        a->close();
        a->setBusyTimeoutMs(60000);
        Connection b(a->database());
        b.setExclusiveLocking(false);
        b.startTransaction();
        setze(b, 5);

        int uebergaben = 0, begonnen = 0;
        TransactionHolder::Options o;
        // The caller lets go of its read lock, which the other side's
        // COMMIT waits for, and the other side finishes.
        o.handOver = [&] {
            ++uebergaben;
            a->releaseLock();
            if (b.inTransaction())
                b.commit();
        };
        o.giveUp = [&] { return aufgeben; };
        o.begun = [&] { ++begonnen; };
        QElapsedTimer zeit;
        zeit.start();
        if (aufgeben) {
            try {
                TransactionHolder tr(std::make_unique<Query>(a.get()), o);
                QFAIL("BEGIN went through while the file was taken");
            } catch (const SqlError &e) {
                QVERIFY(e.isBusy());
            }
            QCOMPARE(uebergaben, 0);
            QCOMPARE(begonnen, 0);
            b.rollback();
        } else {
            TransactionHolder tr(std::make_unique<Query>(a.get()), o);
            setze(*a, wert(*a) + 1);
            tr.commit();
            QCOMPARE(uebergaben, 1);
            QCOMPARE(begonnen, 1);
            QCOMPARE(wert(*a), 6);
        }
        // Far below the busy timeout, which a waiting BEGIN would wait out.
        QVERIFY(zeit.elapsed() < zeitGrenzeMs(10000));
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Connection> a;
};

QTEST_GUILESS_MAIN(tst_transactionholder)
#include "tst_transactionholder.moc"
