// The launch parameter of the sibling apps against the cloud stand-in: a
// NAVELO login opens its record at once when it is stored locally, else
// after the run that brings it; a failed one opens nothing and leaves
// nothing waiting; KELD opens a local record by the caller's object. Any
// other text is refused without a crash, a message or a login, and the
// plain text never reaches a log.

#include "records/SorvantoListe.h"
#include "store/dm1.h"
#include "support/CloudFixture.h"
#include "support/LogCapture.h"
#include "support/MainFormFixture.h"
#include "tables/classMeineVerschluesselung.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int M = cloud::CloudStore::kDemoMandantID;
constexpr int kLaufMs = 60000; // a whole first run of the demo company
constexpr int kLoginMs = 15000;
const QString kNichtKorrekt = QStringLiteral("Die eingegebenen Daten sind nicht korrekt!");

QString verschluesselt(const QString &klartext)
{
    return TVerschluesseln::CreateWithStandart().Verschluesseln(klartext);
}

QString parameter(const QString &klartext)
{
    return QStringLiteral("sorvanto://") + verschluesselt(klartext);
}

QString navelo(const QString &userPW, const QString &ende)
{
    return QStringLiteral("NAVELO|14772|2palk|3Palk|4") + userPW + QStringLiteral("|58061|67190|76029") + ende;
}

// A data row of the demo company in the local store, as a run leaves it.
void lokalerDatensatz(MainFormFixture &fx, int pld, int obj, int par, const QString &text1, const QString &text2 = {})
{
    fx.store().exec(QStringLiteral("insert into QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, SUB_ID, Text1, "
                                   "Text2) values (:m, :p, :o, :par, 0, :t1, :t2)"),
                    {{QStringLiteral("m"), M},
                     {QStringLiteral("p"), pld},
                     {QStringLiteral("o"), obj},
                     {QStringLiteral("par"), par},
                     {QStringLiteral("t1"), text1},
                     {QStringLiteral("t2"), text2}});
}

bool zeigtDatensatz(TMainForm *f, int liste, int objekt)
{
    TSorvantoListe *l = f->Listenform();
    return l && l->ListenID == liste && l->ObjektID == objekt && !l->bListenAnsicht;
}

// The sample user of the demo company stored and remembered: the start view logs in.
void angemeldet(MainFormFixture &fx)
{
    fx.speichereLogin(4772, QStringLiteral("palk"), QStringLiteral("Palk"), QStringLiteral("palk"),
                      QStringLiteral("Palk Haustechnik GmbH"), QStringLiteral("Peter Palk"), M);
    fx.spiegeleUser(M, QStringLiteral("Palk"), QStringLiteral("palk"), 1, false);
    fx.merkeLetztenLogin(M, QStringLiteral("Palk"));
}

} // namespace

class TestAufruf : public QObject {
    Q_OBJECT

private slots:
    void naveloOeffnetLokalenDatensatzSofort()
    {
        CloudFixture cloud;
        QVERIFY(cloud.started());
        cloud.store().seedDemo(cloud::DemoOptions{});
        MainFormFixture fx(&cloud);
        lokalerDatensatz(fx, 1, 2, 0, QStringLiteral("Weingut Albrecht"));
        fx.tdm().InternalSchreibeBool(QStringLiteral("AnzeigeSplitten"), true);
        // A device that has loaded definitions before: the first download
        // of a device shows the list of lists afresh, whatever was opened.
        fx.tdm().InternalSchreibeBool(QStringLiteral("IstFirstLoad"), false);
        LogCapture log;
        // "At once" means before the run that the login starts has brought
        // anything: its definitions wait on the server until the record shows.
        cloud.server().holdStatementsContaining(QStringLiteral("QXU_ListenDef"));

        TMainForm *f = fx.zeige(parameter(navelo(QStringLiteral("palk"), QStringLiteral("|L1|O2"))));
        QTRY_VERIFY_WITH_TIMEOUT(!f->LoginLaeuft(), kLoginMs); // the server answers off the main thread

        QVERIFY(fx.dialogs().meldungen.isEmpty());
        QVERIFY(dm->session.LoginIstAngemeldet);
        QCOMPARE(dm->session.LoginMandantID, M);
        QVERIFY(zeigtDatensatz(f, 1, 2));
        QCOMPARE(dm->session.AufrufStartListenID, 0);
        QCOMPARE(dm->session.AufrufStartObjektID, 0);
        QVERIFY(!dm->session.LoginVonAufruferApp);
        QCOMPARE(dm->session.AufruferAppCode, QStringLiteral("NAVELO"));
        QCOMPARE(fx.tdm().GrundlagenLeseINT(M, QStringLiteral("Crypto2"), 0), 7190);
        QVERIFY(!fx.tdm().InternalLeseBool(QStringLiteral("AnzeigeSplitten"), true)); // single-list view
        QVERIFY(f->Button_RetourOben->isHidden());
        QVERIFY(!log.all().contains(QStringLiteral("NAVELO|")));
        QVERIFY(!log.all().contains(QStringLiteral("|4palk")));
        for (int i = 0; i < f->ListView_LOG->count(); ++i)
            QVERIFY(!f->ListView_LOG->item(i)->text().contains(QStringLiteral("palk")));
        cloud.server().releaseHeld();
    }

    void naveloOeffnetNachDemLaufDerIhnBringt()
    {
        CloudFixture cloud;
        QVERIFY(cloud.started());
        cloud.store().seedDemo(cloud::DemoOptions{});
        MainFormFixture fx(&cloud);

        TMainForm *f = fx.zeige(parameter(navelo(QStringLiteral("palk"), QStringLiteral("|L2|O3"))));
        QTRY_VERIFY_WITH_TIMEOUT(!f->LoginLaeuft(), kLoginMs); // the server answers off the main thread
        QVERIFY(dm->session.LoginIstAngemeldet);
        // Not stored yet: it waits for the run.
        QCOMPARE(dm->session.AufrufStartListenID, 2);
        QCOMPARE(dm->session.AufrufStartObjektID, 3);
        QVERIFY(!zeigtDatensatz(f, 2, 3));
        QTRY_VERIFY_WITH_TIMEOUT(zeigtDatensatz(f, 2, 3), kLaufMs);
        QCOMPARE(f->Listenform()->ParentID, 2); // the order's customer
        QCOMPARE(dm->session.AufrufStartListenID, 0);
        QCOMPARE(dm->session.AufrufStartObjektID, 0);
    }

    void naveloOhneDatensatzZeigtDieListen()
    {
        CloudFixture cloud;
        QVERIFY(cloud.started());
        cloud.store().seedDemo(cloud::DemoOptions{});
        MainFormFixture fx(&cloud);
        // Ids that are no numbers count as missing.
        TMainForm *f = fx.zeige(parameter(navelo(QStringLiteral("palk"), QStringLiteral("|Lzwei|O"))));
        QTRY_VERIFY_WITH_TIMEOUT(!f->LoginLaeuft(), kLoginMs); // the server answers off the main thread
        QVERIFY(dm->session.LoginIstAngemeldet);
        QVERIFY(f->Listenform());
        QVERIFY(f->Listenform()->bListenAnsicht);
        QCOMPARE(f->Listenform()->ListenID, 0);
        QCOMPARE(dm->session.AufrufStartListenID, 0);
        QCOMPARE(dm->session.AufrufStartObjektID, 0);
    }

    void naveloFalscheAnmeldungOeffnetNichts()
    {
        // Logged in already, with the record stored: a launch whose login
        // (to a second company) fails must not open it with the old login.
        CloudFixture cloud;
        QVERIFY(cloud.started());
        cloud.store().seedDemo(cloud::DemoOptions{});
        cloud::MandantInfo nord;
        nord.id = 2;
        nord.pin = 5150;
        nord.kennwort = QStringLiteral("nord");
        nord.firma = QStringLiteral("Nord Service AG");
        nord.serverVersion = 20;
        cloud.store().addMandant(nord);
        cloud.store().addUser(2, 1, QStringLiteral("Anna"), QStringLiteral("pw1"), QStringLiteral("Anna Berg"), 1, 201);
        MainFormFixture fx(&cloud);
        angemeldet(fx);
        lokalerDatensatz(fx, 1, 2, 0, QStringLiteral("Weingut Albrecht"));
        LogCapture log;

        const QString falsch = QStringLiteral("Falsch-Geheim-42");
        TMainForm *f = fx.zeige(
            parameter(QStringLiteral("NAVELO|15150|2nord|3Anna|4") + falsch + QStringLiteral("|51|62|73|L1|O2")));
        QTRY_VERIFY_WITH_TIMEOUT(!f->LoginLaeuft(), kLoginMs);

        QCOMPARE(fx.dialogs().meldungen, QStringList{kNichtKorrekt});
        QVERIFY(!zeigtDatensatz(f, 1, 2));
        QCOMPARE(dm->session.AufrufStartListenID, 0);
        QCOMPARE(dm->session.AufrufStartObjektID, 0);
        QVERIFY(!dm->session.LoginVonAufruferApp);
        QVERIFY(dm->session.AufruferAppCode.isEmpty());
        QVERIFY(!log.all().contains(falsch));
        for (int i = 0; i < f->ListView_LOG->count(); ++i)
            QVERIFY(!f->ListView_LOG->item(i)->text().contains(falsch));

        // The next login by hand is an ordinary one: the list of lists, no record.
        f->Edit_userKennwort->setText(QStringLiteral("pw1"));
        f->btn_EinloggenClick(f->btn_Einloggen);
        QTRY_VERIFY_WITH_TIMEOUT(!f->LoginLaeuft(), kLoginMs);
        QVERIFY(dm->session.LoginIstAngemeldet);
        QVERIFY(f->Listenform()->bListenAnsicht);
        QCOMPARE(f->Listenform()->ListenID, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.tdm().FThreadDatenAusCloud, kLaufMs);
        QVERIFY(!zeigtDatensatz(f, 1, 2));
    }

    void keldOeffnetDasObjektDesAufrufers()
    {
        MainFormFixture fx;
        angemeldet(fx);
        fx.store().exec(QStringLiteral("insert into QXU_ListenDef (MandantID, PLD_ID, PLD_Bezeichnung, "
                                       "PLD_KeldObjektTyp, PLD_KeldIDSpalte) values (1, 3, 'Geräte', 3, ' Text2 ')"));
        lokalerDatensatz(fx, 3, 9, 4, QStringLiteral("Tauchpumpe"), QStringLiteral("815"));
        lokalerDatensatz(fx, 3, 815, 0, QStringLiteral("nicht dieser"));

        // "sorvanto://" twice is removed both times.
        const QString v = verschluesselt(QStringLiteral("KELD|13|2815"));
        TMainForm *f = fx.zeige(QStringLiteral("sorvanto://") + v.left(6) + QStringLiteral("sorvanto://") + v.mid(6));
        QVERIFY(zeigtDatensatz(f, 3, 9));
        QCOMPARE(f->Listenform()->ParentID, 4);
        QCOMPARE(dm->session.AufruferAppCode, QStringLiteral("KELD"));
        QVERIFY(fx.dialogs().meldungen.isEmpty());
    }

    // A later start of the program hands its parameter to the running
    // window: it opens the caller's object as at a start, but never while an
    // edit is open, where it would take the user away from unsaved input.
    void spaetererStart_data()
    {
        QTest::addColumn<bool>("editOffen");
        QTest::newRow("nichts offen") << false;
        QTest::newRow("edit offen") << true;
    }

    void spaetererStart()
    {
        QFETCH(bool, editOffen);
        MainFormFixture fx;
        angemeldet(fx);
        fx.store().exec(QStringLiteral("insert into QXU_ListenDef (MandantID, PLD_ID, PLD_Bezeichnung, "
                                       "PLD_KeldObjektTyp, PLD_KeldIDSpalte) values (1, 3, 'Geräte', 3, 'Text2')"));
        lokalerDatensatz(fx, 3, 9, 4, QStringLiteral("Tauchpumpe"), QStringLiteral("815"));
        TMainForm *f = fx.zeige();
        QCOMPARE(f->AufrufParameterAnzahl(), 0);
        QVERIFY(!zeigtDatensatz(f, 3, 9));
        f->SetQXUSyncGesperrt(editOffen);

        f->ZweiterStart(QStringLiteral(" \t"));
        QCOMPARE(f->AufrufParameterAnzahl(), 0);
        f->ZweiterStart(parameter(QStringLiteral("KELD|13|2815")));
        QCOMPARE(f->AufrufParameterAnzahl(), editOffen ? 0 : 1);
        QCOMPARE(zeigtDatensatz(f, 3, 9), !editOffen);
        QVERIFY(f->isVisible());
        // A call left undone says so; the later start has ended already.
        QCOMPARE(fx.dialogs().meldungen.size(), editOffen ? 1 : 0);
        if (editOffen)
            QVERIFY(fx.dialogs().meldungen.first().startsWith(QStringLiteral("Der Aufruf wurde nicht ausgeführt")));
    }

    // KELD opens a record only for a user who is logged in, and a parameter
    // beyond the length limit is not read at all, even a well-formed one.
    void keldNurAngemeldetUndNichtZuLang_data()
    {
        QTest::addColumn<bool>("immerKennwort"); // the group asks for the password at every start
        QTest::addColumn<int>("fuellung");       // characters appended to the plain text
        QTest::addColumn<bool>("geoeffnet");

        QTest::newRow("angemeldet") << false << 0 << true;
        QTest::newRow("angemeldet, lang unter der grenze") << false << 1900 << true;
        QTest::newRow("kennwort bei jedem start verlangt") << true << 0 << false;
        QTest::newRow("ueber der laengengrenze") << false << 2100 << false;
    }

    void keldNurAngemeldetUndNichtZuLang()
    {
        QFETCH(bool, immerKennwort);
        QFETCH(int, fuellung);
        QFETCH(bool, geoeffnet);

        MainFormFixture fx;
        fx.speichereLogin(4772, QStringLiteral("palk"), QStringLiteral("Palk"), QStringLiteral("palk"),
                          QStringLiteral("Palk Haustechnik GmbH"), QStringLiteral("Peter Palk"), M);
        fx.spiegeleUser(M, QStringLiteral("Palk"), QStringLiteral("palk"), 1, immerKennwort);
        fx.merkeLetztenLogin(M, QStringLiteral("Palk"));
        fx.store().exec(QStringLiteral("insert into QXU_ListenDef (MandantID, PLD_ID, PLD_Bezeichnung, "
                                       "PLD_KeldObjektTyp, PLD_KeldIDSpalte) values (1, 3, 'Geräte', 3, 'Text2')"));
        lokalerDatensatz(fx, 3, 9, 4, QStringLiteral("Tauchpumpe"), QStringLiteral("815"));

        // Parts without a key character of their own change nothing.
        const QString argument = parameter(QStringLiteral("KELD|13|2815|") + QString(fuellung, QLatin1Char('x')));
        QCOMPARE(argument.size() > TMainForm::AufrufParameterMaxLaenge, fuellung > 2000);
        TMainForm *f = fx.zeige(argument);
        QCOMPARE(zeigtDatensatz(f, 3, 9), geoeffnet);
        QCOMPARE(dm->session.LoginIstAngemeldet, !immerKennwort);
        QVERIFY(fx.dialogs().meldungen.isEmpty());
    }

    void kaputteParameter_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("angemeldet"); // a stored login is active at start

        const QString gueltig = verschluesselt(navelo(QStringLiteral("palk"), QStringLiteral("|L1|O2")));
        const QString keld = verschluesselt(QStringLiteral("KELD|13|2815"));
        QTest::newRow("nur schema") << "sorvanto://" << false;
        QTest::newRow("leer nach schema") << "sorvanto://   " << false;
        QTest::newRow("kein hex") << "sorvanto://ZZ!?" << false;
        QTest::newRow("ungerade laenge") << "sorvanto://ABC" << false;
        QTest::newRow("abgeschnitten") << "sorvanto://" + gueltig.left(30) << false;
        QTest::newRow("riesig") << "sorvanto://" + gueltig.repeated(200) << false;
        QTest::newRow("schema gross") << "SORVANTO://" + gueltig << false;
        QTest::newRow("ohne schema klartext") << navelo(QStringLiteral("palk"), QStringLiteral("|L1|O2")) << false;
        QTest::newRow("steuerzeichen") << QStringLiteral("sorvanto://\u0001\uFFFF\u00e4") << false;
        QTest::newRow("navelo ohne kennwort") << parameter(QStringLiteral("NAVELO|14772|2palk|3Palk|4|L1|O2")) << false;
        QTest::newRow("navelo pin keine zahl") << parameter(QStringLiteral("NAVELO|1abc|2palk|3Palk|4palk")) << false;
        QTest::newRow("navelo nur code") << parameter(QStringLiteral("NAVELO")) << false;
        QTest::newRow("keld niemand angemeldet") << "sorvanto://" + keld << false;
        QTest::newRow("keld ids keine zahlen") << parameter(QStringLiteral("KELD|1drei|2")) << true;
        QTest::newRow("keld negative ids") << parameter(QStringLiteral("KELD|1-3|2-815")) << true;
        QTest::newRow("keld unbekanntes objekt") << parameter(QStringLiteral("KELD|13|29999")) << true;
        QTest::newRow("anderer code") << parameter(QStringLiteral("XYZW|13|2815")) << true;
    }

    void kaputteParameter()
    {
        QFETCH(QString, argument);
        QFETCH(bool, angemeldet);

        MainFormFixture fx; // no cloud: a login attempt would end in a message
        if (angemeldet)
            ::angemeldet(fx);
        lokalerDatensatz(fx, 1, 2, 0, QStringLiteral("Weingut Albrecht"));
        LogCapture log;

        TMainForm *f = fx.zeige(argument);

        QCOMPARE(f->AufrufParameterAnzahl(), argument.trimmed().isEmpty() ? 0 : 1);
        QVERIFY(fx.dialogs().meldungen.isEmpty());
        QVERIFY(!f->LoginLaeuft());
        QCOMPARE(dm->session.AufrufStartListenID, 0);
        QCOMPARE(dm->session.AufrufStartObjektID, 0);
        QVERIFY(!dm->session.LoginVonAufruferApp);
        QCOMPARE(dm->session.LoginIstAngemeldet, angemeldet);
        if (TSorvantoListe *l = f->Listenform())
            QVERIFY(l->bListenAnsicht);
        QVERIFY(!log.all().contains(QStringLiteral("NAVELO|")));
        QVERIFY(!log.all().contains(QStringLiteral("KELD|")));
        QVERIFY(!log.all().contains(QStringLiteral("|4palk")));
    }

    void schluesselWerte_data()
    {
        QTest::addColumn<QString>("klartext");
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("wert");
        QTest::newRow("einfach") << "KELD|13|2815"
                                 << "2"
                                 << "815";
        QTest::newRow("zweimal, der spaetere gilt") << "NAVELO|11111|14772"
                                                    << "1"
                                                    << "4772";
        QTest::newRow("nur der schluessel") << "NAVELO|1|2x"
                                            << "1"
                                            << "";
        QTest::newRow("fehlt") << "KELD|13"
                               << "2"
                               << "";
        QTest::newRow("leere teile") << "KELD||13||"
                                     << "1"
                                     << "3";
        QTest::newRow("code ist teil des ersten") << "NAVELO|Lx"
                                                  << "N"
                                                  << "AVELO";
        QTest::newRow("gross und klein") << "NAVELO|l5|L7"
                                         << "L"
                                         << "7";
    }

    void schluesselWerte()
    {
        QFETCH(QString, klartext);
        QFETCH(QString, schluessel);
        QFETCH(QString, wert);
        QCOMPARE(TMainForm::GibAufrufParameterWert(klartext.split(QLatin1Char('|')), schluessel), wert);
    }
};

QTEST_MAIN(TestAufruf)
#include "tst_aufruf.moc"
