// Errors that the store and the login check survive leave a line in their
// logging category, and the ignoring itself stays as it was; no failing
// login or cipher path writes a password, key or cipher number to the log.

#include "support/CloudFixture.h"
#include "support/LogCapture.h"
#include "support/StoreFixture.h"

#include "platform/config.h"
#include "store/DM_Sqlite1.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>

namespace {

// A company whose stored login, list, record and keys are in the file.
void fuelle(StoreFixture &env)
{
    Tdm &d = env.tdm();
    d.LoginDatenSpeichern(5150, QStringLiteral("nord"), QStringLiteral("Anna"),
                          Tdm::CryptoVerschluessleStandart(QStringLiteral("pw1")), QStringLiteral("Nord"),
                          QStringLiteral("Anna Berg"), 2);
    env.exec(QStringLiteral("INSERT INTO QXU_ListenDef (MandantID, PLD_ID, PLD_KeldObjektTyp) VALUES (2, 7, 3)"));
    env.exec(QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID) VALUES (2, 7, 70, 0)"));
    env.exec(QStringLiteral("INSERT INTO QXU_Dateien (MandantID, DAT_FileName) VALUES (2, 'a.jpg')"));
    dm->session.LoginMandantID = 2;
}

int anzahl(StoreFixture &env, const QString &tabelle)
{
    return env.value(QStringLiteral("select count(*) from ") + tabelle).toInt();
}

struct Fall {
    const char *name;
    // What breaks: a statement on the file, run before the action.
    QString kaputt;
    // The action; it must not throw, and checks that the ignoring still
    // gives what it gave before.
    std::function<void(StoreFixture &)> aktion;
    const char *kategorie;
    const char *zeile;
};

const QList<Fall> &faelle()
{
    static const QList<Fall> f = {
        {"company key write", QStringLiteral("DROP TABLE QXU_Grundlagen"),
         [](StoreFixture &env) { env.tdm().GrundlagenSchreibeINT(2, QStringLiteral("SyncVersion"), 5); },
         "sorvanto.store", "writing company key"},
        {"company key read", QStringLiteral("DROP TABLE QXU_Grundlagen"),
         [](StoreFixture &env) { QCOMPARE(env.tdm().GrundlagenLeseINT(2, QStringLiteral("SyncVersion"), 7), 7); },
         "sorvanto.store", "reading company key"},
        {"start lookup", QStringLiteral("DROP TABLE QXU_SyncTabelle"),
         [](StoreFixture &env) {
             QCOMPARE(env.tdm().GibStartExistiertDatensatz(2, 7, 70), -1);
             int pld = -1, obj = -1, par = -1;
             QVERIFY(!env.tdm().GibStartIDs(3, 70, pld, obj, par));
             QCOMPARE(pld, 7); // the list was found, the record lookup failed
         },
         "sorvanto.store", "GibStartIDs: record lookup"},
        {"maintenance statement", QStringLiteral("DROP TABLE QXU_Dateien"),
         [](StoreFixture &env) { env.tdm().DateienDeleteQxuDateien(); }, "sorvanto.store",
         "maintenance statement failed"},
        {"file folder", QString(),
         [](StoreFixture &env) {
             // Where the company folders go there is a file of that name.
             QVERIFY(QDir().mkpath(env.folder() + QStringLiteral("/Documents")));
             QFile f(env.folder() + QStringLiteral("/Documents/TARN_Files"));
             QVERIFY(f.open(QIODevice::WriteOnly));
             f.close();
             env.tdm().GetDateienPfad();
         },
         "sorvanto.store", "cannot create the file folder"},
        {"store a login", QStringLiteral("DROP TABLE MandantenLogIn"),
         [](StoreFixture &env) {
             env.tdm().LoginDatenSpeichern(4772, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"),
                                           QStringLiteral("F"), QStringLiteral("U"), 1);
         },
         "sorvanto.login", "LoginDatenSpeichern"},
        {"purge goes on past a table", QStringLiteral("DROP TABLE QXU_User"),
         [](StoreFixture &env) {
             env.tdm().LoginDatenAlleLoeschen(2);
             QCOMPARE(anzahl(env, QStringLiteral("QXU_ListenDef")), 0);
             QCOMPARE(anzahl(env, QStringLiteral("QXU_SyncTabelle")), 0);
         },
         "sorvanto.login", "emptying \"QXU_User\""},
        {"mirrored user unreadable", QStringLiteral("DROP TABLE QXU_User"),
         [](StoreFixture &env) {
             QVERIFY(
                 env.tdm().CheckUserKennwortMitMandantIDundUserKurz(2, QStringLiteral("Anna"), QStringLiteral("pw1")));
         },
         "sorvanto.login", "the stored login stands"},
        {"server not reached", QString(), [](StoreFixture &env) { QVERIFY(!env.tdm().RemoteDBverbinden(true)); },
         "sorvanto.login", "RemoteDBverbinden"},
        {"database not opened", QString(),
         [](StoreFixture &env) {
             auto *con = TMeineFDConnection::getInstance();
             const QString pfad = con->database();
             con->close();
             // A file in a folder that does not exist cannot be created.
             con->setDatabase(env.folder() + QStringLiteral("/fehlt/DB_sorvanto.sqlite"));
             const bool offen = env.tdm().SQLiteVerbinden(true);
             con->setDatabase(pfad);
             QVERIFY(!offen);
         },
         "sorvanto.store", "SQLiteVerbinden"},
    };
    return f;
}

} // namespace

class TestLogging : public QObject {
    Q_OBJECT

private slots:
    void init() { qputenv("SORVANTO_CLOUD", CloudFixture::deadBaseUrl().toUtf8()); }

    void ignoriertesFehlerSchreibtZeile_data()
    {
        QTest::addColumn<int>("nr");
        for (int i = 0; i < faelle().size(); ++i)
            QTest::newRow(faelle().at(i).name) << i;
    }

    // Each ignored error leaves a warning in its area's category, the action
    // goes on as before and throws nothing.
    void ignoriertesFehlerSchreibtZeile()
    {
        QFETCH(int, nr);
        const Fall &fall = faelle().at(nr);
        StoreFixture env;
        env.start();
        fuelle(env);
        if (!fall.kaputt.isEmpty())
            env.exec(fall.kaputt);

        LogCapture log;
        fall.aktion(env);
        if (QTest::currentTestFailed())
            return;

        const QStringList zeilen = log.texts(QString::fromLatin1(fall.kategorie));
        QVERIFY2(!zeilen.isEmpty(), qPrintable(log.all()));
        QVERIFY2(zeilen.join(u'\n').contains(QString::fromUtf8(fall.zeile)), qPrintable(log.all()));
        for (const LogCapture::Line &l : log.lines())
            if (l.category == QString::fromLatin1(fall.kategorie))
                QCOMPARE(l.type, QtWarningMsg);
    }

    // A schema step that finds its work already done goes on, and says so.
    void schemaSchrittGehtWeiter()
    {
        StoreFixture env;
        env.start(13);
        env.exec(QStringLiteral("ALTER TABLE QXU_ListenDef ADD COLUMN PLD_Searchtext text"));
        LogCapture log;
        env.restart();
        QCOMPARE(env.tdm().InternalLeseINT(Schluessel::DBVERSION, 0), DBVersionSoll);
        QVERIFY2(log.texts(QStringLiteral("sorvanto.store")).join(u'\n').contains(QStringLiteral("schema step 14")),
                 qPrintable(log.all()));
    }

    // The login check failing at every stage, and the cipher numbers failing
    // to be read and written: the log says what failed, but holds neither
    // password (plain or scrambled), nor the service account, nor a cipher
    // number.
    void loginUndSchluesselOhneGeheimnisse_data()
    {
        QTest::addColumn<int>("fehlerBei"); // server statement that fails; 0: the server is gone
        QTest::newRow("server gone") << 0;
        QTest::newRow("company lookup") << 1;
        QTest::newRow("company name") << 2;
        QTest::newRow("user lookup") << 3;
    }

    void loginUndSchluesselOhneGeheimnisse()
    {
        QFETCH(int, fehlerBei);
        const QString firmaPW = QStringLiteral("Firmen-Geheimnis-31");
        const QString userPW = QStringLiteral("User-Geheimnis-47");
        CloudFixture cloud;
        QVERIFY(cloud.started());
        cloud::MandantInfo mi;
        mi.id = 2;
        mi.pin = 5150;
        mi.kennwort = firmaPW;
        mi.firma = QStringLiteral("Nord Service AG");
        cloud.store().addMandant(mi);
        cloud.store().addUser(2, 1, QStringLiteral("Anna"), userPW, QStringLiteral("Anna Berg"), 1, 201);
        if (fehlerBei == 0)
            cloud.stop();
        else
            cloud.server().failStatementAt(fehlerBei);

        StoreFixture env;
        env.start();
        LogCapture log;
        QString firma, name;
        int lpe = 0, status = 0, mandant = 0;
        QVERIFY(!env.tdm().CheckUserdatenMitBerechtigungUndStatus(5150, firmaPW, QStringLiteral("Anna"), userPW, firma,
                                                                  name, lpe, status, mandant));
        QVERIFY2(!log.texts(QStringLiteral("sorvanto.login")).isEmpty(), qPrintable(log.all()));

        // The cipher numbers: reading and writing them fails.
        env.exec(QStringLiteral("DROP TABLE QXU_Grundlagen"));
        env.tdm().LoginDatenSetCrypto(5150, 2, QStringLiteral("123457"), QStringLiteral("234568"),
                                      QStringLiteral("345679"));
        QVERIFY2(log.texts(QStringLiteral("sorvanto.store")).join(u'\n').contains(QStringLiteral("Crypto1")),
                 qPrintable(log.all()));

        const QString alles = log.all();
        for (const QString &geheim : {firmaPW, userPW, Tdm::CryptoVerschluessleStandart(userPW),
                                      QString::fromLatin1(platform::config::kRemoteDbPassword),
                                      QString::fromLatin1(platform::config::kRemoteDbUser), QStringLiteral("123457"),
                                      QStringLiteral("234568"), QStringLiteral("345679")})
            QVERIFY2(!alles.contains(geheim), qPrintable(geheim + QStringLiteral(" in:\n") + alles));
    }
};

QTEST_MAIN(TestLogging)
#include "tst_logging.moc"
