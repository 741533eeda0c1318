// The login on the settings page, end to end: the window, the real database
// file and the cloud stand-in in-process. Every attempt ends with the remote
// connection closed.

#include "support/CloudFixture.h"
#include "support/LogCapture.h"
#include "support/MainFormFixture.h"
#include "support/StummerHost.h"
#include "support/TlsHost.h"
#include "support/Zeitgrenze.h"

#include "app/ToggleSwitch.h"
#include "sync/Thread.DatenAusCloud.h"
#include "tables/classMeineVerschluesselung.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kFelderLeer = QStringLiteral("Bitte alle Felder ausfüllen");
const QString kNichtKorrekt = QStringLiteral("Die eingegebenen Daten sind nicht korrekt!");
const QString kNichtErreichbar =
    QStringLiteral("Der Server ist nicht erreichbar. Bitte die Internetverbindung prüfen.");

// Counts the paint events a widget receives.
class PaintZaehler : public QObject {
public:
    explicit PaintZaehler(QWidget *w) { w->installEventFilter(this); }
    int anzahl = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++anzahl;
        return false;
    }
};

// A second company beside the demo one: PIN 5150, password "nord", user Anna/pw1.
void zweiteFirma(CloudFixture &cloud)
{
    cloud::MandantInfo mi;
    mi.id = 2;
    mi.pin = 5150;
    mi.kennwort = QStringLiteral("nord");
    mi.firma = QStringLiteral("Nord Service AG");
    mi.serverVersion = 20;
    mi.status = 3;
    cloud.store().addMandant(mi);
    cloud.store().addUser(2, 1, QStringLiteral("Anna"), QStringLiteral("pw1"), QStringLiteral("Anna Berg"), 1, 201);
}

void fuelle(TMainForm *f, const QString &pin, const QString &firmaPW, const QString &user, const QString &userPW,
            const QStringList &keys = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
{
    f->Edit_FirmaPin->setText(pin);
    f->Edit_FirmaKennwort->setText(firmaPW);
    f->Edit_userKurz->setText(user);
    f->Edit_userKennwort->setText(userPW);
    f->Edit_Crypto1->setText(keys.value(0));
    f->Edit_Crypto2->setText(keys.value(1));
    f->Edit_Crypto3->setText(keys.value(2));
}

// "OK" and wait until the login has ended (the server is asked on a
// worker thread).
void einloggen(TMainForm *f, bool maus = false)
{
    if (maus)
        QTest::mouseClick(f->btn_Einloggen, Qt::LeftButton);
    else
        f->btn_Einloggen->click();
    QTRY_VERIFY_WITH_TIMEOUT(!f->LoginLaeuft(), 15000);
}

int gespeicherteLogins(MainFormFixture &fx)
{
    return fx.store().value(QStringLiteral("select count(*) from MandantenLogIn")).toInt();
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

private slots:
    void anmeldung_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("firmaPW");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("userPW");
        QTest::addColumn<QString>("meldung"); // empty: the login succeeds
        QTest::addColumn<bool>("serverGefragt");
        QTest::addColumn<int>("mandant"); // tenant of a successful login

        const QString pinKeineZahl = TMainForm::MeldungPinKeineZahl;
        QTest::newRow("pin leer") << ""
                                  << "nord"
                                  << "Anna"
                                  << "pw1" << kFelderLeer << false << 0;
        QTest::newRow("firmenkennwort leer") << "5150"
                                             << ""
                                             << "Anna"
                                             << "pw1" << kFelderLeer << false << 0;
        QTest::newRow("user leer") << "5150"
                                   << "nord"
                                   << ""
                                   << "pw1" << kFelderLeer << false << 0;
        QTest::newRow("userkennwort leer geht zum server") << "5150"
                                                           << "nord"
                                                           << "Anna"
                                                           << "" << kNichtKorrekt << true << 0;
        QTest::newRow("falsches kennwort") << "5150"
                                           << "nord"
                                           << "Anna"
                                           << "falsch" << kNichtKorrekt << true << 0;
        QTest::newRow("kurzname anders geschrieben") << "5150"
                                                     << "nord"
                                                     << "anna"
                                                     << "pw1" << kNichtKorrekt << true << 0;
        QTest::newRow("pin keine zahl") << "51x0"
                                        << "nord"
                                        << "Anna"
                                        << "pw1" << pinKeineZahl << false << 0;
        QTest::newRow("pin zu gross") << "99999999999"
                                      << "nord"
                                      << "Anna"
                                      << "pw1" << pinKeineZahl << false << 0;
        QTest::newRow("richtig") << "5150"
                                 << "nord"
                                 << "Anna"
                                 << "pw1"
                                 << "" << true << 2;
        QTest::newRow("beispielkonto per name") << "pAlK"
                                                << ""
                                                << ""
                                                << ""
                                                << "" << true << 1;
        QTest::newRow("beispielkonto ersetzt felder") << "4772"
                                                      << "x"
                                                      << "y"
                                                      << "z"
                                                      << "" << true << 1;
    }

    void anmeldung()
    {
        QFETCH(QString, pin);
        QFETCH(QString, firmaPW);
        QFETCH(QString, user);
        QFETCH(QString, userPW);
        QFETCH(QString, meldung);
        QFETCH(bool, serverGefragt);
        QFETCH(int, mandant);

        CloudFixture cloud;
        MainFormFixture fx(&cloud);
        QVERIFY(cloud.started());
        cloud.store().seedDemo(cloud::DemoOptions{});
        zweiteFirma(cloud);
        TMainForm *f = fx.zeige();
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);

        fuelle(f, pin, firmaPW, user, userPW);
        cloud.server().resetStatementCount();
        einloggen(f, true);

        QCOMPARE(fx.dialogs().meldungen, meldung.isEmpty() ? QStringList() : QStringList{meldung});
        QCOMPARE(cloud.server().statementCount() > 0, serverGefragt);
        QVERIFY(!fx.tdm().RemoteDBDatabase1.connected());
        QVERIFY(!f->LoginLaeuft());
        QVERIFY(f->btn_Einloggen->isEnabled());

        if (meldung.isEmpty()) {
            QVERIFY(dm->session.LoginIstAngemeldet);
            QCOMPARE(dm->session.LoginMandantID, mandant);
            QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_QXU);
            QVERIFY(!f->ToolBar_Settings->isVisible());
            QVERIFY(fx.tdm().FThreadDatenAusCloud);
            QCOMPARE(gespeicherteLogins(fx), 1);
            if (mandant == 1) {
                // The complete sample account, keys included.
                QCOMPARE(f->Edit_FirmaPin->text(), QStringLiteral("4772"));
                QCOMPARE(f->Edit_FirmaKennwort->text(), QStringLiteral("palk"));
                QCOMPARE(f->Edit_userKurz->text(), QStringLiteral("Palk"));
                QCOMPARE(f->Edit_userKennwort->text(), QStringLiteral("palk"));
                QCOMPARE(fx.tdm().GrundlagenLeseINT(1, QStringLiteral("Crypto1"), 0), 8061);
                QCOMPARE(fx.tdm().GrundlagenLeseINT(1, QStringLiteral("Crypto3"), 0), 6029);
            }
        } else {
            QVERIFY(!dm->session.LoginIstAngemeldet);
            QVERIFY(!f->Image_Synch->isVisible());
            QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
            QVERIFY(!fx.tdm().FThreadDatenAusCloud);
            QCOMPARE(gespeicherteLogins(fx), 0);
            QVERIFY(!fx.tdm().InternalVorhanden(QStringLiteral("User_Kurz")));
            QCOMPARE(fx.tdm().GrundlagenLeseBool(2, QStringLiteral("User_Anmeldung_OK"), false), false);
            if (!serverGefragt)
                QVERIFY(!fx.tdm().InternalVorhanden(QStringLiteral("Mandant_ID")));
        }
    }

    // What a successful login leaves in the stores.
    void richtigesLoginSchreibt()
    {
        CloudFixture cloud;
        MainFormFixture fx(&cloud);
        zweiteFirma(cloud);
        TMainForm *f = fx.zeige();
        fuelle(f, QStringLiteral("5150"), QStringLiteral("nord"), QStringLiteral("Anna"), QStringLiteral("pw1"),
               {QStringLiteral("11"), QStringLiteral("22"), QStringLiteral("x")});
        einloggen(f);
        QVERIFY(fx.dialogs().meldungen.isEmpty());

        Tdm &d = fx.tdm();
        QCOMPARE(d.InternalLeseTXT(QStringLiteral("User_Kurz"), {}), QStringLiteral("Anna"));
        QCOMPARE(d.InternalLeseINT(QStringLiteral("Mandant_ID"), 0), 2);
        QCOMPARE(d.GrundlagenLeseINT(2, QStringLiteral("MandantStatus"), -1), 3);
        QCOMPARE(d.GrundlagenLeseINT(2, QStringLiteral("PersonalID"), -1), 201);
        QCOMPARE(d.GrundlagenLeseINT(2, QStringLiteral("SyncVersion"), -1), 0);
        QCOMPARE(d.GrundlagenLeseBool(2, QStringLiteral("User_Anmeldung_OK"), false), true);
        // No user mirrored yet: the company's first load is still to come.
        QCOMPARE(d.GrundlagenLeseBool(2, QStringLiteral("IstFirstLoad"), false), true);
        // A key that is no number is stored as 0.
        QCOMPARE(d.GrundlagenLeseINT(2, QStringLiteral("Crypto1"), -1), 11);
        QCOMPARE(d.GrundlagenLeseINT(2, QStringLiteral("Crypto2"), -1), 22);
        QCOMPARE(d.GrundlagenLeseINT(2, QStringLiteral("Crypto3"), -1), 0);

        const auto zeilen = fx.store().rows(QStringLiteral(
            "select FirmaPin, FirmaPW, UserKurz, UserPW, FirmaName, UserName, MandantID from MandantenLogIn"));
        QCOMPARE(zeilen.size(), 1);
        QCOMPARE(zeilen[0][0].toInt(), 5150);
        QCOMPARE(zeilen[0][1].toString(), QStringLiteral("nord"));
        QCOMPARE(zeilen[0][2].toString(), QStringLiteral("Anna"));
        QCOMPARE(zeilen[0][3].toString(), Tdm::CryptoVerschluessleStandart(QStringLiteral("pw1")));
        QCOMPARE(zeilen[0][4].toString(), QStringLiteral("Nord Service AG"));
        QCOMPARE(zeilen[0][5].toString(), QStringLiteral("Anna Berg"));
        QCOMPARE(zeilen[0][6].toInt(), 2);

        QCOMPARE(dm->session.LoginFirmaPin, QStringLiteral("5150"));
        QCOMPARE(dm->session.LoginUserKurz, QStringLiteral("Anna"));
        QCOMPARE(dm->session.LoginPersonalID, 201);
        QCOMPARE(f->label_Firmaname->text(), QStringLiteral("Nord Service AG"));
        QCOMPARE(f->Label_UserName->text(), QStringLiteral("Anna Berg"));
        QVERIFY(!fx.tdm().RemoteDBDatabase1.connected());

        // The same login works offline afterwards.
        cloud.server().setBasePathDown(QStringLiteral("Version3b"), true);
        cloud.server().setBasePathDown(QStringLiteral("Version3a"), true);
        f->Image_SettingsButton->click();
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
        QVERIFY(!fx.tdm().FThreadDatenAusCloud);
        QCOMPARE(f->Edit_Crypto1->text(), QStringLiteral("11"));
        f->Edit_Crypto3->setText(QStringLiteral("0"));
        einloggen(f);
        QVERIFY(fx.dialogs().meldungen.isEmpty());
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_QXU);
    }

    // Other keys than the stored ones reset the company; the same keys do not.
    void geaenderteSchluesselSetzenZurueck()
    {
        CloudFixture cloud;
        MainFormFixture fx(&cloud);
        zweiteFirma(cloud);
        TMainForm *f = fx.zeige();
        const QStringList keys{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
        fuelle(f, QStringLiteral("5150"), QStringLiteral("nord"), QStringLiteral("Anna"), QStringLiteral("pw1"), keys);
        einloggen(f);
        QCOMPARE(fx.tdm().GrundlagenLeseINT(2, QStringLiteral("Crypto3"), -1), 7);

        // Every login starts a run. The run of the previous login is let
        // finish before the keys are set, and the new run is kept from the
        // file (a live query holds the main connection and its lock) until
        // the test has read what the login left: the run would otherwise
        // begin the full resynchronisation at once, and on a loaded machine
        // sometimes before the reads.
        std::unique_ptr<TMeineFDQuery> halter;
        auto laufVorbei = [] {
            auto *l = dm ? dynamic_cast<TDatenAusCloudThread *>(dm->FThreadDatenAusCloud) : nullptr;
            return !l || l->isFinished();
        };
        auto nochmal = [&](const QStringList &k) {
            halter.reset();
            QTRY_VERIFY_WITH_TIMEOUT(laufVorbei(), 30000);
            Tdm &d = fx.tdm();
            halter = d.GetQueryInstance();
            d.InternalSchreibeBool(QStringLiteral("IstFirstLoad"), false);
            d.GrundlagenSchreibeDT(2, QStringLiteral("LastFullSyncDate"), QDateTime::currentDateTime());
            f->Image_SettingsButton->click();
            QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
            f->Edit_Crypto1->setText(k.value(0));
            f->Edit_Crypto2->setText(k.value(1));
            f->Edit_Crypto3->setText(k.value(2));
            einloggen(f);
            QVERIFY(fx.dialogs().meldungen.isEmpty());
            QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_QXU);
        };

        nochmal(keys);
        QCOMPARE(fx.tdm().InternalLeseBool(QStringLiteral("IstFirstLoad"), true), false);

        // A query kept open holds the file for the main thread, so the run the
        // login starts cannot finish its full reload (and date it) before the
        // reset is looked at.
        auto haltDieDatei = fx.tdm().GetQueryInstance();
        haltDieDatei->setSql(QStringLiteral("select 1"));
        haltDieDatei->open();
        nochmal({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("8")});
        QCOMPARE(fx.tdm().InternalLeseBool(QStringLiteral("IstFirstLoad"), false), true);
        const QDateTime voll = fx.tdm().GrundlagenLeseDT(2, QStringLiteral("LastFullSyncDate"), QDateTime());
        haltDieDatei.reset();
        QVERIFY(voll < QDateTime::currentDateTime().addDays(-99));
        QCOMPARE(fx.tdm().GrundlagenLeseINT(2, QStringLiteral("Crypto3"), -1), 8);
        QVERIFY(!fx.tdm().RemoteDBDatabase1.connected());
        halter.reset();
    }

    // A click on "OK" while a login is under way (here: from inside the
    // message box) does nothing.
    void zweiterKlickWaehrendLogin()
    {
        CloudFixture cloud;
        MainFormFixture fx(&cloud);
        zweiteFirma(cloud);
        TMainForm *f = fx.zeige();
        fuelle(f, QStringLiteral("5150"), QStringLiteral("nord"), QStringLiteral("Anna"), QStringLiteral("falsch"));
        int innen = 0;
        fx.dialogs().beiMeldung = [&](const QString &) {
            ++innen;
            QVERIFY(f->LoginLaeuft());
            f->Edit_userKennwort->setText(QStringLiteral("pw1"));
            f->btn_EinloggenClick(f->btn_Einloggen);
            QTest::mouseClick(f->btn_Einloggen, Qt::LeftButton);
        };
        einloggen(f);
        QCOMPARE(innen, 1);
        QCOMPARE(fx.dialogs().meldungen, QStringList{kNichtKorrekt});
        QVERIFY(!dm->session.LoginIstAngemeldet);
        QCOMPARE(gespeicherteLogins(fx), 0);
        QVERIFY(!f->LoginLaeuft());
    }

    // Against a host that accepts and never answers, the window goes on
    // living while the server is asked (up to both connect time-outs): the
    // click returns at once, timers fire, the page repaints, the indicator
    // shows, and a second "OK" starts nothing. Then the user learns that the
    // server was not reached, not that the data were wrong.
    void fensterBleibtBedienbarWaehrendDerPruefung()
    {
        MainFormFixture fx;
        TMainForm *f = fx.zeige();
        StummerHost stumm;
        QVERIFY(stumm.ok());
        UmgebungsVariable cloud("SORVANTO_CLOUD", stumm.baseUrl().toUtf8());
        // Two connect time-outs of 2 s instead of 5 s: the check still takes 4 s.
        Tdm::RemoteDBTimeoutMs = 2000;
        struct Zurueck {
            ~Zurueck() { Tdm::RemoteDBTimeoutMs = 5000; }
        } zurueck;
        fuelle(f, QStringLiteral("5150"), QStringLiteral("nord"), QStringLiteral("Anna"), QStringLiteral("pw1"));

        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] {
            QVERIFY(QThread::currentThread() == qApp->thread());
            ++ticks;
        });
        timer.start(20);
        PaintZaehler paints(f->TabItem_Settings);
        QThread *mainThread = QThread::currentThread();
        fx.dialogs().beiMeldung = [&](const QString &) { QVERIFY(QThread::currentThread() == mainThread); };

        QElapsedTimer uhr;
        uhr.start();
        f->btn_Einloggen->click();
        QVERIFY2(uhr.elapsed() < zeitGrenzeMs(1000), qPrintable(QString::number(uhr.elapsed())));
        QVERIFY(f->LoginLaeuft());
        QVERIFY(f->LoginServerPruefungLaeuft());
        QVERIFY(f->Image_Synch->isVisible());
        QVERIFY(!f->btn_Einloggen->isEnabled());

        // The window's timer keeps ticking while the check is still under way.
        QTRY_VERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QVERIFY(f->LoginLaeuft());
        const int paintsVorher = paints.anzahl;
        f->TabItem_Settings->update();
        QTRY_VERIFY(paints.anzahl > paintsVorher);

        // A second "OK" (and a direct call, as from a message box) does nothing.
        QThread *pruefung = f->LoginPruefungThread();
        f->btn_EinloggenClick(f->btn_Einloggen);
        QTest::mouseClick(f->btn_Einloggen, Qt::LeftButton);
        QCOMPARE(f->LoginPruefungThread(), pruefung);
        QVERIFY(fx.dialogs().meldungen.isEmpty());
        QVERIFY(f->LoginLaeuft());

        QTRY_VERIFY_WITH_TIMEOUT(!f->LoginLaeuft(), 15000);
        QVERIFY2(uhr.elapsed() >= 3500, qPrintable(QString::number(uhr.elapsed())));
        QVERIFY2(ticks > 80, qPrintable(QString::number(ticks)));
        QCOMPARE(fx.dialogs().meldungen, QStringList{kNichtErreichbar});
        QCOMPARE(stumm.verbindungen(), 2); // both base paths were tried once
        QVERIFY(!dm->session.LoginIstAngemeldet);
        QVERIFY(!f->Image_Synch->isVisible());
        QVERIFY(f->btn_Einloggen->isEnabled());
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
        QCOMPARE(gespeicherteLogins(fx), 0);
        QVERIFY(!fx.tdm().InternalVorhanden(QStringLiteral("Mandant_ID")));
    }

    // "Not reachable" only when the server did not answer; a refusal stays
    // "wrong data", and a stored login works without the server.
    void serverNichtErreichbar_data()
    {
        QTest::addColumn<QString>("server");   // "tot", "503", "laeuft"
        QTest::addColumn<bool>("gespeichert"); // the login is stored on the device
        QTest::addColumn<QString>("userPW");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("nichts lauscht") << "tot" << false << "pw1" << kNichtErreichbar;
        QTest::newRow("beide pfade 503") << "503" << false << "pw1" << kNichtErreichbar;
        QTest::newRow("abgelehnt") << "laeuft" << false << "falsch" << kNichtKorrekt;
        QTest::newRow("gespeichert, server tot") << "tot" << true << "pw1"
                                                 << "";
        QTest::newRow("gespeichert, falsches kennwort, server tot") << "tot" << true << "falsch" << kNichtErreichbar;
    }

    void serverNichtErreichbar()
    {
        QFETCH(QString, server);
        QFETCH(bool, gespeichert);
        QFETCH(QString, userPW);
        QFETCH(QString, meldung);
        CloudFixture cloud(server != u"tot");
        MainFormFixture fx(server == u"tot" ? nullptr : &cloud);
        if (server != u"tot")
            zweiteFirma(cloud);
        if (server == u"503") {
            cloud.server().setBasePathDown(QStringLiteral("Version3b"), true);
            cloud.server().setBasePathDown(QStringLiteral("Version3a"), true);
        }
        if (gespeichert)
            fx.speichereLogin(5150, QStringLiteral("nord"), QStringLiteral("Anna"), QStringLiteral("pw1"),
                              QStringLiteral("Nord Service AG"), QStringLiteral("Anna Berg"), 2);
        TMainForm *f = fx.zeige();
        fuelle(f, QStringLiteral("5150"), QStringLiteral("nord"), QStringLiteral("Anna"), userPW);
        einloggen(f);
        QCOMPARE(fx.dialogs().meldungen, meldung.isEmpty() ? QStringList() : QStringList{meldung});
        QCOMPARE(dm->session.LoginIstAngemeldet, meldung.isEmpty());
        QCOMPARE(f->TabControl1->ActiveTab(), meldung.isEmpty() ? f->TabItem_QXU : f->TabItem_Settings);
    }

    // A host whose certificate is refused has been reached: the message
    // says the certificate was not accepted and names SORVANTO_CA_FILE where
    // one is set; a CA file that cannot be read is logged at start already.
    void zertifikatAbgelehnt_data()
    {
        QTest::addColumn<bool>("caDateiFehlt");
        QTest::newRow("nicht vertraut") << false;
        QTest::newRow("CA-Datei fehlt") << true;
    }
    void zertifikatAbgelehnt()
    {
        QFETCH(bool, caDateiFehlt);
        TlsHost tls;
        QVERIFY2(tls.ok(), qPrintable(tls.fehler()));
        QTemporaryDir ort;
        const QString ca = caDateiFehlt ? ort.filePath(QStringLiteral("fehlt.pem")) : QString();
        UmgebungsVariable caVar("SORVANTO_CA_FILE", ca.toUtf8());
        LogCapture log;
        MainFormFixture fx;
        const QStringList start = log.texts(QStringLiteral("sorvanto.http"));
        QCOMPARE(start.size(), caDateiFehlt ? 1 : 0);
        if (caDateiFehlt)
            QVERIFY2(start.first().contains(ca) && start.first().contains(QStringLiteral("cannot be read")),
                     qPrintable(start.first()));

        TMainForm *f = fx.zeige();
        UmgebungsVariable cloud("SORVANTO_CLOUD", tls.baseUrl().toUtf8());
        fuelle(f, QStringLiteral("5150"), QStringLiteral("nord"), QStringLiteral("Anna"), QStringLiteral("pw1"));
        einloggen(f);
        const QString erwartet =
            QStringLiteral("Das Zertifikat des Servers wurde nicht akzeptiert; die Verbindung wurde deshalb nicht "
                           "aufgebaut.")
            + (caDateiFehlt
                   ? QStringLiteral("\nDie Zertifikatsdatei „%1“ (SORVANTO_CA_FILE) kann nicht gelesen werden.").arg(ca)
                   : QString());
        QCOMPARE(fx.dialogs().meldungen, QStringList{erwartet});
        QVERIFY(!dm->session.LoginIstAngemeldet);
        QCOMPARE(gespeicherteLogins(fx), 0);
        // The cause is in the log too, by address.
        QVERIFY2(log.all().contains(tls.baseUrl() + QStringLiteral("/sorvanto/remotedb/"))
                     && log.all().contains(QStringLiteral("certificate was not accepted")),
                 qPrintable(log.all()));
        if (const QString bilder = qEnvironmentVariable("SORVANTO_SCREENSHOTS"); !bilder.isEmpty()) {
            // The message as the window's dialogs show it.
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("TARN"), erwartet, QMessageBox::Ok, f);
            box.show();
            box.grab().save(bilder
                            + (caDateiFehlt ? QStringLiteral("/zertifikat_ca_datei_fehlt.png")
                                            : QStringLiteral("/zertifikat_nicht_akzeptiert.png")));
        }
    }

    // Closing the window while the server check waits on a silent host is
    // quick, drops the answer and leaves no thread behind.
    void schliessenWaehrendDerPruefung()
    {
        MainFormFixture fx;
        TMainForm *f = fx.zeige();
        StummerHost stumm;
        UmgebungsVariable cloud("SORVANTO_CLOUD", stumm.baseUrl().toUtf8());
        fuelle(f, QStringLiteral("5150"), QStringLiteral("nord"), QStringLiteral("Anna"), QStringLiteral("pw1"));
        f->btn_Einloggen->click();
        QPointer<QThread> pruefung = f->LoginPruefungThread();
        QVERIFY(pruefung);
        QTRY_VERIFY(stumm.verbindungen() >= 1); // the check waits on the silent host
        QVERIFY(pruefung && pruefung->isRunning());

        QElapsedTimer uhr;
        uhr.start();
        fx.schliesse();
        QVERIFY2(uhr.elapsed() < zeitGrenzeMs(3000), qPrintable(QString::number(uhr.elapsed())));
        QVERIFY(!pruefung || pruefung->isFinished());
        QCoreApplication::processEvents(); // whatever the check posted is handled now
        QVERIFY(fx.dialogs().meldungen.isEmpty());
        QVERIFY(!dm->session.LoginIstAngemeldet);
        QCOMPARE(gespeicherteLogins(fx), 0);
    }

    // With the log page shown, a login writes no password to the log.
    void keinKennwortImLog()
    {
        CloudFixture cloud;
        MainFormFixture fx(&cloud);
        zweiteFirma(cloud);
        TMainForm *f = fx.zeige();
        f->TabControl1->SetTabVisible(f->TabItem_log, true);
        fuelle(f, QStringLiteral("5150"), QStringLiteral("nord"), QStringLiteral("Anna"), QStringLiteral("Geheim7"));
        einloggen(f);
        fuelle(f, QStringLiteral("5150"), QStringLiteral("nord"), QStringLiteral("Anna"), QStringLiteral("pw1"));
        einloggen(f);
        f->Image_SettingsButton->click();
        QVERIFY(f->ListView_LOG->count() > 0);
        const QString scrambled = Tdm::CryptoVerschluessleStandart(QStringLiteral("pw1"));
        for (int i = 0; i < f->ListView_LOG->count(); ++i) {
            const QString zeile = f->ListView_LOG->item(i)->text();
            for (const QString &geheim :
                 {QStringLiteral("Geheim7"), QStringLiteral("pw1"), QStringLiteral("nord"), scrambled})
                QVERIFY2(!zeile.contains(geheim), qPrintable(zeile));
        }
    }

    // "Temporäre Daten jetzt aufräumen" empties the edit journal and the file
    // rows at a typed login and switches itself off; a caller login leaves both.
    void aufraeumen_data()
    {
        QTest::addColumn<bool>("vonAufrufer");
        QTest::newRow("getippt") << false;
        QTest::newRow("aufrufer") << true;
    }

    void aufraeumen()
    {
        QFETCH(bool, vonAufrufer);
        CloudFixture cloud;
        MainFormFixture fx(&cloud);
        zweiteFirma(cloud);
        TMainForm *f = fx.zeige();
        fx.store().exec(QStringLiteral("INSERT INTO QXU_SyncTabelleEDIT (MandantID, EDITGUID, EDITstatus) "
                                       "VALUES (2, '{A}', 2)"));
        fx.store().exec(QStringLiteral("INSERT INTO QXU_Aenderungen (MandantID, PAT_GUID) VALUES (2, '{A}')"));
        fx.store().exec(
            QStringLiteral("INSERT INTO QXU_Dateien (MandantID, DAT_GUID, DAT_FileName) VALUES (2, '{B}', 'a.jpg')"));
        f->Switch_DateienLoeschen->setChecked(true);
        dm->session.LoginVonAufruferApp = vonAufrufer;
        fuelle(f, QStringLiteral("5150"), QStringLiteral("nord"), QStringLiteral("Anna"), QStringLiteral("pw1"));
        // A run's start is a debug line.
        QLoggingCategory::setFilterRules(QStringLiteral("sorvanto.sync.debug=true"));
        LogCapture log;
        einloggen(f);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(dm->session.LoginIstAngemeldet);
        QVERIFY(!dm->session.LoginVonAufruferApp);

        // The clean-up empties what the run reads: it comes before the run starts.
        int aufgeraeumt = -1, laufStart = -1;
        const QList<LogCapture::Line> zeilen = log.lines();
        for (int i = 0; i < zeilen.size(); ++i) {
            if (aufgeraeumt < 0 && zeilen[i].text.contains(QLatin1String("clean-up at login")))
                aufgeraeumt = i;
            if (laufStart < 0 && zeilen[i].text.contains(QLatin1String("sync run starts")))
                laufStart = i;
        }
        QVERIFY(laufStart >= 0);
        if (vonAufrufer)
            QCOMPARE(aufgeraeumt, -1);
        else
            QVERIFY2(aufgeraeumt >= 0 && aufgeraeumt < laufStart, qPrintable(log.all()));

        const int rest = fx.store()
                             .value(QStringLiteral("select (select count(*) from QXU_SyncTabelleEDIT) + "
                                                   "(select count(*) from QXU_Aenderungen) + "
                                                   "(select count(*) from QXU_Dateien)"))
                             .toInt();
        QCOMPARE(rest, vonAufrufer ? 3 : 0);
        QCOMPARE(f->Switch_DateienLoeschen->isChecked(), vonAufrufer);
    }

    // A step after the accepted check fails (the device store is gone): the
    // user is told, nobody counts as logged in, and the button works again.
    void fehlerNachDerPruefung()
    {
        MainFormFixture fx;
        fx.speichereLogin(5150, QStringLiteral("nord"), QStringLiteral("Anna"), QStringLiteral("pw1"),
                          QStringLiteral("Nord Service AG"), QStringLiteral("Anna Berg"), 2);
        TMainForm *f = fx.zeige();
        fx.store().exec(QStringLiteral("DROP TABLE INTERNAL"));
        fuelle(f, QStringLiteral("5150"), QStringLiteral("nord"), QStringLiteral("Anna"), QStringLiteral("pw1"));

        einloggen(f);

        QCOMPARE(fx.dialogs().meldungen.size(), 1);
        QVERIFY(fx.dialogs().meldungen.first().startsWith(TMainForm::MeldungAktionFehlgeschlagen));
        QVERIFY(!dm->session.LoginIstAngemeldet);
        QVERIFY(!f->LoginLaeuft());
        QVERIFY(f->btn_Einloggen->isEnabled());
        QVERIFY(f->Image_Synch->isHidden());
        QVERIFY(!fx.tdm().FThreadDatenAusCloud);
        QVERIFY(!fx.tdm().RemoteDBDatabase1.connected());
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
