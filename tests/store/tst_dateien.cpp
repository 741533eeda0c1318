// The company file folder, the file wipe, dropping pending edits and the
// reset of a company's sync state.

#include "support/StoreFixture.h"

#include "store/DM_Sqlite1.h"

#include "platform/os.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThreadPool>
#include <QtTest>

namespace {
// Reads the first value of a one-value query as an int; a NULL or non-numeric result reads as 0.
int count(StoreFixture &env, const QString &sql)
{
    return env.value(sql).toInt();
}
} // namespace

// Each test builds its own StoreFixture and sets fields on the global dm->session, which the tdm
// methods read.
class TestDateien : public QObject {
    Q_OBJECT

private:
    // Writes a one-byte file. A failing QVERIFY here only returns from this helper, so the calling
    // test continues.
    static void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    // Stores login data that ties the PIN to the company id mandant; the reset tests look the
    // company up through this.
    static void storeLogin(StoreFixture &env, int pin, const QString &kurz, int mandant)
    {
        env.tdm().LoginDatenSpeichern(pin, QStringLiteral("pw"), kurz, QStringLiteral("AB"), QStringLiteral("F"),
                                      QStringLiteral("U"), mandant);
    }

private slots:
    void initTestCase()
    {
        // The documents folder must follow the temporary HOME.
        qunsetenv("XDG_CONFIG_HOME");
    }

    // The folder is <documents>/TARN_Files/Mandant_<PIN>, and GetDateienPfad creates it as a side
    // effect of being asked for the path.
    void companyFolderNamedByPin()
    {
        StoreFixture env;
        env.start();
        dm->session.LoginFirmaPin = QStringLiteral("4772");
        dm->session.LoginMandantID = 12; // the server's id does not name the folder
        const QString docs = platform::os::documentsFolder();
        // Because the documents folder lies inside the fixture's temporary folder, the test
        // creates nothing outside it.
        QVERIFY(docs.startsWith(env.folder()));
        const QString expected = docs + QStringLiteral("/TARN_Files/Mandant_4772");
        QCOMPARE(env.tdm().GetDateienPfad(), expected);
        QVERIFY(QDir(expected).exists());

        // Each call creates it again when it has gone.
        QVERIFY(QDir(expected).removeRecursively());
        QCOMPARE(env.tdm().GetDateienPfad(), expected);
        QVERIFY(QDir(expected).exists());
    }

    // Only plain files directly inside Unterschriften and Dokumente may go, including files
    // without an extension. Files in subfolders, hidden files and files in the base folder must
    // stay.
    void wipeDeletesPlainFilesOnly()
    {
        StoreFixture env;
        env.start();
        dm->session.LoginFirmaPin = QStringLiteral("1");
        const QString base = env.tdm().GetDateienPfad();
        const QString sig = base + QStringLiteral("/Unterschriften");
        const QString dok = base + QStringLiteral("/Dokumente");
        QVERIFY(QDir().mkpath(sig + QStringLiteral("/sub")));
        QVERIFY(QDir().mkpath(dok));
        touch(sig + QStringLiteral("/a.png"));
        touch(sig + QStringLiteral("/sub/keep.png"));
        touch(sig + QStringLiteral("/.hidden"));
        touch(dok + QStringLiteral("/b.jpg"));
        touch(dok + QStringLiteral("/noext"));
        touch(base + QStringLiteral("/outside.txt"));

        env.tdm().DateienDeleteAllFiles();
        // The wipe runs in the background. The test polls for up to 10 s until both visible files
        // are gone, then waits for the thread pool so the checks that follow do not race with it.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(dok).isEmpty(QDir::Files) && !QFile::exists(sig + QStringLiteral("/a.png")),
                                 10000);
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(QFile::exists(sig + QStringLiteral("/sub/keep.png")));
        QVERIFY(QFile::exists(sig + QStringLiteral("/.hidden")));
        QVERIFY(QFile::exists(base + QStringLiteral("/outside.txt")));
    }

    // With neither folder present, the wipe must not create any.
    void wipeWithoutFoldersDoesNothing()
    {
        StoreFixture env;
        env.start();
        dm->session.LoginFirmaPin = QStringLiteral("2");
        env.tdm().DateienDeleteAllFiles();
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!QDir(env.tdm().GetDateienPfad() + QStringLiteral("/Dokumente")).exists());
    }

    void wipeGoesOnPastAFileItCannotDelete()
    {
        StoreFixture env;
        env.start();
        dm->session.LoginFirmaPin = QStringLiteral("3");
        const QString base = env.tdm().GetDateienPfad();
        const QString sig = base + QStringLiteral("/Unterschriften");
        const QString dok = base + QStringLiteral("/Dokumente");
        QVERIFY(QDir().mkpath(sig));
        QVERIFY(QDir().mkpath(dok));
        const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        for (const QString &n : names) {
            touch(sig + u'/' + n);
            touch(dok + u'/' + n);
        }
        // The locked file is "b", so that other files on both sides of it in the folder still have
        // to be deleted.
        const QString locked = sig + QStringLiteral("/b");

        // An immutable file cannot be deleted, not even by root.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), locked}) != 0)
            QSKIP("cannot make a file undeletable here (chattr)");
        // Unlock clears the immutable flag when the scope ends, including after a QSKIP or a
        // failed check, so the temporary folder can be removed.
        struct Unlock {
            QString p;
            ~Unlock() { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), p}); }
        } unlock{locked};
        // If removal succeeds anyway, the file system ignored the flag and the test has nothing to
        // show.
        if (QFile::remove(locked))
            QSKIP("the file system ignores the immutable flag");

        env.tdm().DateienDeleteAllFiles();
        QTRY_VERIFY_WITH_TIMEOUT(QDir(dok).isEmpty(QDir::Files), 10000);
        QThreadPool::globalInstance()->waitForDone();
        // Only "b" remains, so the wipe carried on to "c" and "d" after failing on "b".
        QCOMPARE(QDir(sig).entryList(QDir::Files), QStringList{QStringLiteral("b")});
    }

    void qxuDateienOfTheCurrentCompanyOnly()
    {
        StoreFixture env;
        env.start();
        env.exec(
            QStringLiteral("INSERT INTO QXU_Dateien (MandantID, DAT_FileName) VALUES (7, 'a'), (7, 'b'), (8, 'c')"));
        // Only rows of the session's company (7) may be deleted; company 8 keeps its row.
        dm->session.LoginMandantID = 7;
        env.tdm().DateienDeleteQxuDateien();
        QCOMPARE(count(env, QStringLiteral("select count(*) from QXU_Dateien where MandantID = 7")), 0);
        QCOMPARE(count(env, QStringLiteral("select count(*) from QXU_Dateien where MandantID = 8")), 1);
    }

    // Both edit tables are emptied for every company, while the synced data table keeps its row.
    void editTablesEmptiedForAllCompanies()
    {
        StoreFixture env;
        env.start();
        env.exec(QStringLiteral("INSERT INTO QXU_Aenderungen (MandantID, PAT_GUID) VALUES (1, '{A}'), (2, '{B}')"));
        env.exec(QStringLiteral("INSERT INTO QXU_SyncTabelleEDIT (MandantID, EDITGUID) VALUES (1, '{C}'), (2, '{D}')"));
        env.exec(QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID) VALUES (1, 1, 1)"));
        env.tdm().EditDeleteFromEditTempTables();
        QCOMPARE(count(env, QStringLiteral("select count(*) from QXU_Aenderungen")), 0);
        QCOMPARE(count(env, QStringLiteral("select count(*) from QXU_SyncTabelleEDIT")), 0);
        QCOMPARE(count(env, QStringLiteral("select count(*) from QXU_SyncTabelle")), 1);
    }

    // PIN 4772 resolves to company 12 through the stored login, not through the session. The
    // session is set to 99 to show that the reset follows the PIN.
    void resetWritesBothKeysForTheCompanyOfThePin()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        storeLogin(env, 4772, QStringLiteral("Palk"), 12);
        d.InternalSchreibeBool(QStringLiteral("IstFirstLoad"), false);
        d.GrundlagenSchreibeBool(12, QStringLiteral("threadIstRestart"), true);
        d.GrundlagenSchreibeBool(99, QStringLiteral("threadIstRestart"), true);
        dm->session.LoginMandantID = 99; // the previous login's company must keep its flag
        dm->session.SyncIstRestart = true;

        const QDateTime before = QDateTime::currentDateTime();
        d.DBzuruecksetzen(4772);
        const QDateTime last = d.GrundlagenLeseDT(12, QStringLiteral("LastFullSyncDate"), {});
        QVERIFY(last.isValid());
        // 2400 hours back, allowing for the run time of the call.
        const qint64 hoursBack = last.secsTo(before) / 3600;
        QVERIFY2(hoursBack >= 2399 && hoursBack <= 2400, qPrintable(QString::number(hoursBack)));
        QCOMPARE(d.GrundlagenLeseBool(12, QStringLiteral("threadIstRestart"), true), false);
        QCOMPARE(d.GrundlagenLeseBool(99, QStringLiteral("threadIstRestart"), false), true);
        QCOMPARE(dm->session.SyncIstRestart, false);
        QCOMPARE(d.InternalLeseBool(QStringLiteral("IstFirstLoad"), false), true);
    }

    // For a PIN with no stored login, no QXU_Grundlagen row is written and the session flag stays
    // set; only IstFirstLoad changes.
    void resetOfUnknownPinOnlySetsFirstLoad()
    {
        StoreFixture env;
        env.start();
        Tdm &d = env.tdm();
        storeLogin(env, 4772, QStringLiteral("Palk"), 12);
        d.InternalSchreibeBool(QStringLiteral("IstFirstLoad"), false);
        dm->session.SyncIstRestart = true;
        const int rowsBefore = count(env, QStringLiteral("select count(*) from QXU_Grundlagen"));

        d.DBzuruecksetzen(1234);
        QCOMPARE(count(env, QStringLiteral("select count(*) from QXU_Grundlagen")), rowsBefore);
        QCOMPARE(dm->session.SyncIstRestart, true);
        QCOMPARE(d.InternalLeseBool(QStringLiteral("IstFirstLoad"), false), true);
    }
};

QTEST_GUILESS_MAIN(TestDateien)
#include "tst_dateien.moc"
