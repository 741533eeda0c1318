// The shared connection's turn-taking on the database file, the file's
// location and the date texts of the stores.

#include "support/StoreFixture.h"

#include "store/DM_Sqlite1.h"

#include "platform/sql.h"
#include "store/SQLiteTurnMarks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {
int count(StoreFixture &env, const QString &sql)
{
    return env.value(sql).toInt();
}

// Returns once the close pending now has had its turn: a timer of the same
// delay started after it fires after it.
bool schliessTerminVorbei()
{
    QObject ziel;
    bool dran = false;
    QTimer::singleShot(TDM_Sqlite::kCloseDelayMs, &ziel, [&dran] { dran = true; });
    return QTest::qWaitFor([&dran] { return dran; }, 10000);
}

// The rights of a file or folder as in ls -l (0700, 0644, ...); -1 when missing.
int rechte(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// A write that leaves SQLite's rollback journal on disk (as the program's
// exclusive connection does while it holds the file).
void schreibeMitJournal(const QString &path)
{
    platform::sql::Connection c(path);
    c.exec(QStringLiteral("PRAGMA journal_mode = PERSIST"));
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS probe (x integer); INSERT INTO probe VALUES (1);"));
}
} // namespace

using platform::sql::Connection;
using platform::sql::SqlError;

class TestConnection : public QObject {
    Q_OBJECT

private:
    // Tries a write on a second exclusive connection; true when it went through.
    static bool zweiteVerbindungKannSchreiben(const QString &path)
    {
        Connection other(path);
        other.setBusyTimeoutMs(0);
        try {
            other.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS probe (x integer); INSERT INTO probe VALUES (1);"));
        } catch (const SqlError &e) {
            if (!e.isBusy())
                throw;
            return false;
        }
        return true; // closing `other` releases the file again
    }

private slots:
    void delayedCloseKeepsOpenTransaction()
    {
        StoreFixture env;
        env.start();
        auto *con = TMeineFDConnection::getInstance();
        env.exec(QStringLiteral("create table tx_probe (v integer)"));
        QTRY_VERIFY_WITH_TIMEOUT(!con->connected(), 5000);

        con->startTransaction();
        {
            auto q = env.tdm().GetQueryInstance();
            q->setSql(QStringLiteral("insert into tx_probe values (1)"));
            q->execSql();
        }
        // The last query is gone, but closing now would roll the insert back:
        // the close and the one it schedules again leave the file open.
        QVERIFY(schliessTerminVorbei());
        QVERIFY(schliessTerminVorbei());
        QVERIFY(con->connected());
        QVERIFY(con->inTransaction());
        con->commit();
        QTRY_VERIFY_WITH_TIMEOUT(!con->connected(), 5000);
        QCOMPARE(count(env, QStringLiteral("select count(*) from tx_probe")), 1);
    }

    void delayedCloseReleasesFile()
    {
        StoreFixture env;
        env.start();
        auto *con = TMeineFDConnection::getInstance();
        QVERIFY(con);
        QTRY_VERIFY_WITH_TIMEOUT(!con->connected(), 5000);

        {
            auto q = env.tdm().GetQueryInstance();
            q->setSql(QStringLiteral("select count(*) from sqlite_master"));
            q->open();
            QVERIFY(con->connected());
            QCOMPARE(con->CountConnections(), 1);
            QVERIFY(!zweiteVerbindungKannSchreiben(env.dbPath()));
        }
        // Freed, but the close is still pending: the file stays held.
        QCOMPARE(con->CountConnections(), 0);
        QVERIFY(con->connected());
        QVERIFY(!zweiteVerbindungKannSchreiben(env.dbPath()));

        QTRY_VERIFY_WITH_TIMEOUT(!con->connected(), 5000);
        QVERIFY(zweiteVerbindungKannSchreiben(env.dbPath()));

        // The next query opens the file again by itself and sees the other side's row.
        QCOMPARE(count(env, QStringLiteral("select count(*) from probe")), 1);
    }

    void queryWithinDelayKeepsFileOpen()
    {
        StoreFixture env;
        env.start();
        auto *con = TMeineFDConnection::getInstance();
        QTRY_VERIFY_WITH_TIMEOUT(!con->connected(), 5000);

        auto q1 = env.tdm().GetQueryInstance();
        q1->setSql(QStringLiteral("select 1"));
        q1->open();
        q1.reset(); // schedules a close
        auto q2 = env.tdm().GetQueryInstance();
        QCOMPARE(con->CountConnections(), 1);

        // The pending close found a live query and did nothing.
        QVERIFY(schliessTerminVorbei());
        QVERIFY(con->connected());
        q2->setSql(QStringLiteral("select 2"));
        q2->open();
        QCOMPARE(q2->fields(0).asInteger(), 2);

        q2.reset(); // the next drop to 0 schedules a new close
        QTRY_VERIFY_WITH_TIMEOUT(!con->connected(), 5000);
    }

    void countNeverNegativeAndClosedConnectionStaysQuiet()
    {
        StoreFixture env;
        env.start();
        auto *con = TMeineFDConnection::getInstance();
        QTRY_VERIFY_WITH_TIMEOUT(!con->connected(), 5000);

        con->SetCountConnections(-3);
        QCOMPARE(con->CountConnections(), 0);

        auto q = env.tdm().GetQueryInstance();
        q->setSql(QStringLiteral("select 1"));
        q->open();
        QVERIFY(env.tdm().SQLiteVerbinden(false) == false);
        QVERIFY(!con->connected());
        q.reset(); // on a closed connection: nothing is scheduled
        QCOMPARE(con->CountConnections(), 0);

        // A query right after reopens the file; nothing closes it under its feet.
        auto q2 = env.tdm().GetQueryInstance();
        q2->setSql(QStringLiteral("select 1"));
        q2->open();
        QVERIFY(schliessTerminVorbei());
        QVERIFY(con->connected());
        QCOMPARE(con->CountConnections(), 1);

        QVERIFY(env.tdm().SQLiteVerbinden(true));
    }

    void pendingCloseAfterModuleDestroyed()
    {
        StoreFixture env;
        env.start();
        {
            auto q = env.tdm().GetQueryInstance();
            q->setSql(QStringLiteral("select 1"));
            q->open();
        }
        env.stop(); // a close is pending
        QVERIFY(TMeineFDConnection::getInstance() == nullptr);
        QVERIFY(schliessTerminVorbei());
        QVERIFY(TMeineFDConnection::getInstance() == nullptr);
    }

    void lockOutMarkOfRegisteredRun()
    {
        SQLiteTurnMarks run; // outlives the modules, which look at it when they close
        StoreFixture env;
        env.start();
        auto *con = TMeineFDConnection::getInstance();
        QTRY_VERIFY_WITH_TIMEOUT(!con->connected(), 5000);

        env.tdm().FThreadDatenAusCloud = &run;
        {
            auto q = env.tdm().GetQueryInstance();
            QVERIFY(run.bSQLiteGesperrt());
            q->setSql(QStringLiteral("select 1"));
            q->open();
        }
        QVERIFY(run.bSQLiteGesperrt()); // still held until the file is closed
        QTRY_VERIFY_WITH_TIMEOUT(!con->connected(), 5000);
        QVERIFY(!run.bSQLiteGesperrt());

        // An explicit close lifts it as well.
        auto q = env.tdm().GetQueryInstance();
        q->setSql(QStringLiteral("select 1"));
        q->open();
        QVERIFY(run.bSQLiteGesperrt());
        env.tdm().SQLiteVerbinden(false);
        QVERIFY(!run.bSQLiteGesperrt());
        env.tdm().FThreadDatenAusCloud = nullptr;
    }

    // A run that asks for the file gets it as soon as the last main-thread
    // query is freed, not after the close delay; never inside a transaction.
    void runRequestClosesAtOnce()
    {
        SQLiteTurnMarks run;
        StoreFixture env;
        env.start();
        auto *con = TMeineFDConnection::getInstance();
        QTRY_VERIFY_WITH_TIMEOUT(!con->connected(), 5000);
        env.tdm().FThreadDatenAusCloud = &run;

        run.setbSQLiteAngefordert(true);
        {
            auto q = env.tdm().GetQueryInstance();
            q->setSql(QStringLiteral("select count(*) from sqlite_master"));
            q->open();
            QVERIFY(con->connected());
        }
        QVERIFY(!con->connected());
        QVERIFY(!run.bSQLiteGesperrt());
        QVERIFY(zweiteVerbindungKannSchreiben(env.dbPath()));

        // Inside a transaction of the main connection the file stays open.
        con->startTransaction();
        {
            auto q = env.tdm().GetQueryInstance();
            q->setSql(QStringLiteral("insert into probe values (2)"));
            q->execSql();
        }
        QVERIFY(con->connected());
        QVERIFY(con->inTransaction());
        con->commit();
        QTRY_VERIFY_WITH_TIMEOUT(!con->connected(), 5000);
        QCOMPARE(count(env, QStringLiteral("select count(*) from probe")), 2);

        // Without the request the usual delay holds.
        run.setbSQLiteAngefordert(false);
        {
            auto q = env.tdm().GetQueryInstance();
            q->setSql(QStringLiteral("select 1"));
            q->open();
        }
        QVERIFY(con->connected());
        // An idle open connection is given up once the run asks.
        run.setbSQLiteAngefordert(true);
        QTRY_VERIFY_WITH_TIMEOUT(!con->connected(), 5000);
        env.tdm().FThreadDatenAusCloud = nullptr;
    }

    void newFileIsUtf16UnderAppData()
    {
        StoreFixture env; // modules not started: no file yet
        const QString appData = env.folder();
        Tdm probe;
        QVERIFY(!QDir(appData + QStringLiteral("/Sorvanto")).exists());

        const QString expected = appData + QStringLiteral("/Sorvanto/DB/DB_sorvanto.sqlite");
        QCOMPARE(probe.GetDBFilePathAndName(), expected);
        QVERIFY(QDir(appData + QStringLiteral("/Sorvanto/DB")).exists());
        QVERIFY(!QFile::exists(expected));
        // A second call creates nothing and gives the same path.
        QCOMPARE(probe.GetDBFilePathAndName(), expected);

        env.start();
        QCOMPARE(TMeineFDConnection::getInstance()->database(), expected);
        QCOMPARE(env.value(QStringLiteral("PRAGMA encoding")).toString(), QStringLiteral("UTF-16le"));
        QVERIFY(QFile::exists(expected));
    }

    // The stored logins carry both passwords: nobody but the user may read
    // the folder, the file or the journal SQLite writes beside it.
    void newDataFolderIsPrivate()
    {
        StoreFixture env;
        env.start();
        const QString db = env.dbPath();
        QCOMPARE(rechte(env.folder() + QStringLiteral("/Sorvanto")), 0700);
        QCOMPARE(rechte(QFileInfo(db).absolutePath()), 0700);
        QCOMPARE(rechte(db), 0600);
        env.stop();

        schreibeMitJournal(db);
        QCOMPARE(rechte(db + QStringLiteral("-journal")), 0600);
    }

    // A folder and files left open by an older version are tightened at the
    // next start, and the data in them stays.
    void olderOpenDataFolderIsTightened()
    {
        StoreFixture env;
        const QString dbFolder = env.folder() + QStringLiteral("/Sorvanto/DB");
        QVERIFY(QDir().mkpath(dbFolder));
        const QString db = env.dbPath();
        QCOMPARE(QFileInfo(db).absolutePath(), dbFolder);
        schreibeMitJournal(db);
        const auto offen = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                           | QFileDevice::WriteGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(dbFolder,
                                      offen | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        QVERIFY(QFile::setPermissions(db, offen));
        QVERIFY(QFile::setPermissions(db + QStringLiteral("-journal"), offen));
        QCOMPARE(rechte(dbFolder), 0775);
        QCOMPARE(rechte(db), 0664);

        env.start();
        QCOMPARE(rechte(dbFolder), 0700);
        QCOMPARE(rechte(db), 0600);
        QCOMPARE(rechte(db + QStringLiteral("-journal")), 0600);
        QCOMPARE(count(env, QStringLiteral("select count(*) from probe")), 1);
    }

    // Runs inside a copy of this program (see dbFolderBesideProgramWins).
    void probeDbPath()
    {
        const QString out = qEnvironmentVariable("LOGIN_TEST_PROBE_OUT");
        if (out.isEmpty())
            QSKIP("only run inside the program copy of dbFolderBesideProgramWins");
        Tdm d;
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(d.GetDBFilePathAndName().toUtf8());
    }

    void dbFolderBesideProgramWins()
    {
        QTemporaryDir tmp;
        const QString bin = tmp.path() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(bin + QStringLiteral("/db")));
        const QString copy = bin + QStringLiteral("/probe");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);

        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("APPDATA"), tmp.path() + QStringLiteral("/AppData"));
        e.insert(QStringLiteral("HOME"), tmp.path());
        e.insert(QStringLiteral("LOGIN_TEST_PROBE_OUT"), tmp.path() + QStringLiteral("/out.txt"));
        p.setProcessEnvironment(e);
        p.start(copy, {QStringLiteral("probeDbPath")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);

        QFile f(tmp.path() + QStringLiteral("/out.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), bin + QStringLiteral("/db/DB_sorvanto.sqlite"));
        QVERIFY(!QDir(tmp.path() + QStringLiteral("/AppData/Sorvanto")).exists());
    }

    void dateTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: the default comes back

        const QDateTime none;
        QTest::newRow("leap day with ms")
            << QStringLiteral("2024-02-29 13:05:09.007") << QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9, 7));
        QTest::newRow("separators not examined")
            << QStringLiteral("2024x02x29x13x05x09x007") << QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9, 7));
        QTest::newRow("empty") << QString() << none;
        QTest::newRow("22 chars") << QStringLiteral("2024-02-29 13:05:09.07") << none;
        QTest::newRow("24 chars") << QStringLiteral("2024-02-29 13:05:09.0070") << none;
        QTest::newRow("month 13") << QStringLiteral("2024-13-01 00:00:00.000") << none;
        QTest::newRow("no leap day") << QStringLiteral("2023-02-29 00:00:00.000") << none;
        QTest::newRow("hour 24") << QStringLiteral("2024-01-01 24:00:00.000") << none;
        QTest::newRow("letters") << QStringLiteral("2024-0a-01 00:00:00.000") << none;
        QTest::newRow("dash as placeholder") << QStringLiteral("-") << none;
    }

    void dateTexts()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime standard(QDate(1999, 12, 31), QTime(23, 59, 58, 1));
        const QDateTime got = Tdm::DTstringToDatetime(text, standard);
        QCOMPARE(got, expected.isValid() ? expected : standard);
    }

    void dateTextRoundTrip()
    {
        const QDateTime dt(QDate(2026, 1, 2), QTime(3, 4, 5, 678));
        QCOMPARE(Tdm::DTDatetimeToString(dt), QStringLiteral("2026-01-02 03:04:05.678"));
        QCOMPARE(Tdm::DTstringToDatetime(Tdm::DTDatetimeToString(dt), {}), dt);

        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(Tdm::DTstringToDatetime(Tdm::DTDatetimeToString(now), {}).toMSecsSinceEpoch(),
                 now.toMSecsSinceEpoch());
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
