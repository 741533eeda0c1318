// The document FTP account read from the company settings rows.

#include "support/StoreFixture.h"
#include "tables/classMeineVerschluesselung.h"

#include <QtTest>

namespace {

// Snapshot of the FTP getters after DokumenteSetFTPDaten, so one test can check the whole account
// at once; the port is held as text, like the getter gives it.
struct Konto {
    bool eigener, aes, passive, ssh;
    QString server, user, kennwort, port, ordner, aesKey;
};

// Braced initialisation fills the fields in declaration order, so reordering Konto's fields would
// silently swap same-typed values, such as server and user.
Konto konto(const Tdm &d)
{
    return {d.FTP_EigenerFTP(), d.FTP_AESVerwenden(), d.FTP_Passive(), d.FTP_UseSSH(), d.FTP_Server(),
            d.FTP_User(),       d.FTP_Kennwort(),     d.FTP_Port(),    d.FTP_Ordner(), d.FTP_AESKey()};
}

// Gives the scrambled form in which the password and AES key rows are stored; the tests then
// expect DokumenteSetFTPDaten to hand back the plain text.
QString scrambled(const QString &plain)
{
    return TVerschluesseln::CreateWithStandart().Verschluesseln(plain);
}

} // namespace

// Each test builds a fresh store, sets the logged-in company, writes settings rows with setting()
// and only then calls DokumenteSetFTPDaten, whose result the getters read.
class TestFtpKonto : public QObject {
    Q_OBJECT

    int m_objId = 1;

    // Writes one settings row: the key goes to Text1, flags to Zahl1, texts to Memo1; callers pass
    // {} for the column they do not use.
    void setting(StoreFixture &env, int mandant, const QString &key, const QVariant &zahl, const QVariant &memo = {})
    {
        auto q = env.tdm().GetQueryInstance();
        q->setSql(QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, Text1, Zahl1, Memo1) "
                                 "VALUES (:m, 99995, :o, :k, :z, :t)"));
        q->setParam(QStringLiteral("m"), mandant);
        // The counter belongs to the test object, not the fixture, so OBJ_ID keeps rising across
        // tests and no two rows share one.
        q->setParam(QStringLiteral("o"), m_objId++);
        q->setParam(QStringLiteral("k"), key);
        q->setParam(QStringLiteral("z"), zahl);
        q->setParam(QStringLiteral("t"), memo);
        q->execSql();
    }

    // AES is left out on purpose: the default account can still carry the company's AES rows, as
    // defaultAccountStillEncrypts shows.
    void verifyDefaultAccount(const Konto &k)
    {
        QVERIFY(!k.eigener);
        QCOMPARE(k.server, QStringLiteral("ftp.default.test"));
        QCOMPARE(k.user, QStringLiteral("defaultuser"));
        QCOMPARE(k.kennwort, QStringLiteral("Tq7Wm2Kx@vnde41PR"));
        QCOMPARE(k.port, QStringLiteral("21"));
        QCOMPARE(k.ordner, QStringLiteral("TARN"));
        QVERIFY(k.passive);
        QVERIFY(!k.ssh);
    }

private slots:
    // Runs once before all tests, so the host and user of the default account are set before any
    // DokumenteSetFTPDaten call.
    void initTestCase()
    {
        qputenv("SORVANTO_FTP_HOST", "ftp.default.test");
        qputenv("SORVANTO_FTP_USER", "defaultuser");
    }

    void noSettingsGivesDefaultAccount()
    {
        StoreFixture env;
        env.start();
        dm->session.LoginMandantID = 5;
        // Another company's own server does not count.
        setting(env, 6, KeyFTPEigener, 1);
        setting(env, 6, KeyFTPServer, {}, QStringLiteral("ftp.six.test"));
        env.tdm().DokumenteSetFTPDaten();
        const Konto k = konto(env.tdm());
        verifyDefaultAccount(k);
        // Without rows of its own, company 5 gets AES off and an empty key.
        QVERIFY(!k.aes);
        QCOMPARE(k.aesKey, QString());
    }

    void ownServer()
    {
        StoreFixture env;
        env.start();
        dm->session.LoginMandantID = 5;
        setting(env, 5, KeyFTPEigener, 1);
        setting(env, 5, KeyFTPServer, {}, QStringLiteral("ftp.five.test"));
        setting(env, 5, KeyFTPUser, {}, QStringLiteral("fuenf"));
        // The password and AES key are stored scrambled; the plain-text checks below show they are
        // unscrambled on read, non-ASCII included.
        setting(env, 5, KeyFTPPassword, {}, scrambled(QStringLiteral("Pässwort!")));
        setting(env, 5, KeyFTPPort, {}, QStringLiteral("2121"));
        setting(env, 5, KeyFTPDirectory, {}, QStringLiteral("root/docs"));
        setting(env, 5, KeyFTPAESverwenden, 1);
        setting(env, 5, KeyFTPAESKey, {}, scrambled(QStringLiteral("aes-key-text")));
        // Passive off and SSH on are both the opposite of the default, so the checks prove these
        // flags come from the rows.
        setting(env, 5, KeyFTPPassive, 0);
        setting(env, 5, KeyFTPuseSSH, 1);
        env.tdm().DokumenteSetFTPDaten();

        const Konto k = konto(env.tdm());
        QVERIFY(k.eigener);
        QCOMPARE(k.server, QStringLiteral("ftp.five.test"));
        QCOMPARE(k.user, QStringLiteral("fuenf"));
        QCOMPARE(k.kennwort, QStringLiteral("Pässwort!"));
        QCOMPARE(k.port, QStringLiteral("2121"));
        QCOMPARE(k.ordner, QStringLiteral("root/docs"));
        QVERIFY(k.aes);
        QCOMPARE(k.aesKey, QStringLiteral("aes-key-text"));
        QVERIFY(!k.passive);
        QVERIFY(k.ssh);

        // The next company without settings gets the default account back.
        dm->session.LoginMandantID = 6;
        // A second call for another company must reset every field, AES included, not only those
        // that company sets.
        env.tdm().DokumenteSetFTPDaten();
        verifyDefaultAccount(konto(env.tdm()));
        QVERIFY(!env.tdm().FTP_AESVerwenden());
        QCOMPARE(env.tdm().FTP_AESKey(), QString());
    }

    void ownServerWithEmptyFieldsDoesNotFallBack()
    {
        StoreFixture env;
        env.start();
        dm->session.LoginMandantID = 5;
        // A Zahl1 of 2 also counts as an own server, not only 1.
        setting(env, 5, KeyFTPEigener, 2);
        setting(env, 5, KeyFTPPassword, {}, QStringLiteral("not hex!"));
        env.tdm().DokumenteSetFTPDaten();
        const Konto k = konto(env.tdm());
        QVERIFY(k.eigener);
        QCOMPARE(k.server, QString());
        QCOMPARE(k.user, QString());
        QCOMPARE(k.kennwort, QString()); // not a scrambled text
        QCOMPARE(k.port, QString());
        QCOMPARE(k.ordner, QString());
        // With no passive or SSH rows the flags keep their defaults, while the server fields stay
        // empty instead of falling back.
        QVERIFY(k.passive);
        QVERIFY(!k.ssh);
    }

    void defaultAccountStillEncrypts()
    {
        StoreFixture env;
        env.start();
        dm->session.LoginMandantID = 5;
        // Zahl1 0 selects the default account, so the server and passive rows are ignored, but the
        // AES rows below still apply.
        setting(env, 5, KeyFTPEigener, 0);
        setting(env, 5, KeyFTPServer, {}, QStringLiteral("ignored.test"));
        setting(env, 5, KeyFTPPassive, 0);
        setting(env, 5, KeyFTPAESverwenden, 1);
        setting(env, 5, KeyFTPAESKey, {}, scrambled(QStringLiteral("k3y")));
        env.tdm().DokumenteSetFTPDaten();
        const Konto k = konto(env.tdm());
        verifyDefaultAccount(k);
        QVERIFY(k.aes);
        QCOMPARE(k.aesKey, QStringLiteral("k3y"));
    }
};

QTEST_GUILESS_MAIN(TestFtpKonto)
#include "tst_ftpkonto.moc"
