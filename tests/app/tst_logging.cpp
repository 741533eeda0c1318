// Errors that the main window survives leave a line in their area's logging
// category, whether or not the log page is shown; a failing login writes no
// password, key or cipher number there.

#include "support/CloudFixture.h"
#include "support/LogCapture.h"
#include "support/MainFormFixture.h"

#include "app/LiveUpdate.h"
#include "platform/config.h"

#include <httplib.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/os.h"

namespace {

// Serves one text under every path on a free loopback port.
class TextServer {
public:
    // The route ".*" matches any path, so the path in url() can be anything. The URL is handed
    // straight to UpdateVerfuegbar.
    explicit TextServer(std::string body) : m_body(std::move(body))
    {
        m_server.Get(
            ".*", [this](const httplib::Request &, httplib::Response &res) { res.set_content(m_body, "text/plain"); });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits up to 500 × 2 ms until the server is running. The destructor's stop() only ends a
        // server that has begun to listen, so join() would otherwise wait for ever.
        for (int i = 0; i < 500 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~TextServer()
    {
        m_server.stop();
        m_thread.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/update.inf").arg(m_port); }

private:
    std::string m_body;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// One row of the table. name becomes the data tag, aktion brings about the error, kategorie is the
// logging category it must write to, and zeile is a substring expected in that category.
struct Fall {
    const char *name;
    std::function<void(MainFormFixture &, TMainForm *)> aktion;
    const char *kategorie;
    const char *zeile;
};

// A function-local static, built on first call. The data function and the test both index into it,
// so the rows keep their order between the two.
const QList<Fall> &faelle()
{
    static const QList<Fall> f = {
        {"guarded handler",
         [](MainFormFixture &fx, TMainForm *f) {
             // The handler throws, so Abgesichert must catch the exception and show exactly one
             // message instead of letting it escape.
             f->Abgesichert(QStringLiteral("Testaktion"), [] { throw std::runtime_error("kaputt"); });
             QCOMPARE(fx.dialogs().meldungen.size(), 1);
         },
         "sorvanto.ui", "Testaktion failed: kaputt"},
        {"web site not opened",
         [](MainFormFixture &, TMainForm *f) {
             // This opener refuses every URL. It is reset to nullptr afterwards so that later rows
             // open URLs as usual.
             struct Verweigert : platform::os::UrlOpener {
                 bool open(const QUrl &) override { return false; }
             } verweigert;
             platform::os::setUrlOpener(&verweigert);
             f->Image2Click(f->Image2);
             platform::os::setUrlOpener(nullptr);
         },
         "sorvanto.ui", "cannot open"},
        {"timer setting unreadable",
         [](MainFormFixture &fx, TMainForm *f) {
             // Without the INTERNAL table the timer setting cannot be read. The QVERIFY shows that
             // the timer starts anyway.
             fx.store().exec(QStringLiteral("DROP TABLE INTERNAL"));
             f->ThreadMeinTimerStarten();
             QVERIFY(fx.tdm().FMeinTimer); // the timer runs, as with the setting on
         },
         "sorvanto.sync", "AktualisiereAlle30Sekunden"},
        {"stored logins unreadable",
         [](MainFormFixture &fx, TMainForm *f) {
             // With the stored-login table gone, the choice list must stay empty instead of
             // failing.
             fx.store().exec(QStringLiteral("DROP TABLE MandantenLogIn"));
             f->AuswahlAktualisieren(TAuswahlTyp::awtLogIn, true, 0, QString());
             QCOMPARE(f->ListView_Auswahl->count(), 0);
         },
         "sorvanto.login", "AuswahlAktualisieren"},
        {"reset fails",
         [](MainFormFixture &fx, TMainForm *f) {
             fx.store().exec(QStringLiteral("DROP TABLE MandantenLogIn"));
             // The answer is yes, so the reset is really attempted after its one question.
             fx.dialogs().antwort = true;
             f->Button_NeuLadenClick(f->Button_NeuLaden);
             QCOMPARE(fx.dialogs().fragen.size(), 1);
         },
         "sorvanto.store", "DBzuruecksetzen failed"},
        {"offered version unreadable",
         [](MainFormFixture &, TMainForm *) {
             // A version that is not numeric makes the check fail. UpdateVerfuegbar must return
             // false and write its line.
             TextServer server("[file1]\nnewversion=zwei.null\n");
             QVERIFY(!LiveUpdate::UpdateVerfuegbar(server.url(), 5000));
         },
         "sorvanto.update", "update check failed"},
    };
    return f;
}

} // namespace

class TestLogging : public QObject {
    Q_OBJECT

private slots:
    void ignoriertesFehlerSchreibtZeile_data()
    {
        // A row carries only the index into faelle(), since the table entries hold a
        // std::function.
        QTest::addColumn<int>("nr");
        for (int i = 0; i < faelle().size(); ++i)
            QTest::newRow(faelle().at(i).name) << i;
    }

    // The log page stays hidden (its list takes no line), the category gets one.
    void ignoriertesFehlerSchreibtZeile()
    {
        QFETCH(int, nr);
        const Fall &fall = faelle().at(nr);
        MainFormFixture fx;
        TMainForm *f = fx.zeige();
        LogCapture log;
        fall.aktion(fx, f);
        // QCOMPARE and QVERIFY inside aktion only return from the lambda. currentTestFailed stops
        // the test here so the log checks do not run after a failure.
        if (QTest::currentTestFailed())
            return;
        const QString zeilen = log.texts(QString::fromLatin1(fall.kategorie)).join(u'\n');
        QVERIFY2(zeilen.contains(QString::fromUtf8(fall.zeile)), qPrintable(log.all()));
        // The log page is hidden, so its list must stay empty even though the category got a line.
        QCOMPARE(f->ListView_LOG->count(), 0);
    }

    // A login that fails on the way (server statement, unreachable server,
    // the local table of stored logins gone) with the log page shown: the
    // user gets a message, and neither the log list nor the categories hold
    // a password, the service account or a cipher number.
    void loginFehlerOhneGeheimnisse_data()
    {
        // "statement" makes the server's first statement fail, "server" stops the cloud, and
        // "lokal" drops the local table of stored logins.
        QTest::addColumn<QString>("fehler");
        QTest::newRow("server statement") << QStringLiteral("statement");
        QTest::newRow("server gone") << QStringLiteral("server");
        QTest::newRow("stored logins gone") << QStringLiteral("lokal");
    }

    void loginFehlerOhneGeheimnisse()
    {
        QFETCH(QString, fehler);
        // The secrets are distinctive strings, so finding one in the log cannot be a coincidence.
        const QString firmaPW = QStringLiteral("Firmen-Geheimnis-31");
        const QString userPW = QStringLiteral("User-Geheimnis-47");
        const QStringList schluessel = {QStringLiteral("123457"), QStringLiteral("234568"), QStringLiteral("345679")};

        CloudFixture cloud;
        QVERIFY(cloud.started());
        cloud::MandantInfo mi;
        mi.id = 2;
        mi.pin = 5150;
        mi.kennwort = firmaPW;
        mi.firma = QStringLiteral("Nord Service AG");
        cloud.store().addMandant(mi);
        cloud.store().addUser(2, 1, QStringLiteral("Anna"), userPW, QStringLiteral("Anna Berg"), 1, 201);
        MainFormFixture fx(&cloud);
        TMainForm *f = fx.zeige();
        // The log page is shown here, so its list takes lines and is searched as well as the
        // categories.
        f->TabControl1->SetTabVisible(f->TabItem_log, true);
        f->TabControl1->SetActiveTab(f->TabItem_log);
        if (fehler == QLatin1String("statement"))
            cloud.server().failStatementAt(1);
        else if (fehler == QLatin1String("server"))
            cloud.stop();
        else
            fx.store().exec(QStringLiteral("DROP TABLE MandantenLogIn"));

        // Capture begins after the setup, so only lines written during the login are searched.
        LogCapture log;
        f->Edit_FirmaPin->setText(QStringLiteral("5150"));
        f->Edit_FirmaKennwort->setText(firmaPW);
        f->Edit_userKurz->setText(QStringLiteral("Anna"));
        f->Edit_userKennwort->setText(userPW);
        f->Edit_Crypto1->setText(schluessel.at(0));
        f->Edit_Crypto2->setText(schluessel.at(1));
        f->Edit_Crypto3->setText(schluessel.at(2));
        f->btn_Einloggen->click();
        // The login runs on a worker thread. The test waits for the single message and for the
        // button to be enabled again.
        QTRY_COMPARE_WITH_TIMEOUT(fx.dialogs().meldungen.size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(f->btn_Einloggen->isEnabled(), 20000);
        QVERIFY(!dm->session.LoginIstAngemeldet);
        QVERIFY2(!log.texts(QStringLiteral("sorvanto.login")).isEmpty(), qPrintable(log.all()));

        // The captured categories and every line of the log list are joined into one text. Each
        // secret is searched there, including the scrambled user password and the remote
        // database's user and password.
        QString alles = log.all();
        for (int i = 0; i < f->ListView_LOG->count(); ++i)
            alles += f->ListView_LOG->item(i)->text() + u'\n';
        for (const QString &geheim : QStringList{firmaPW, userPW, Tdm::CryptoVerschluessleStandart(userPW),
                                                 QString::fromLatin1(platform::config::kRemoteDbPassword),
                                                 QString::fromLatin1(platform::config::kRemoteDbUser)}
                                         + schluessel)
            QVERIFY2(!alles.contains(geheim), qPrintable(geheim + QStringLiteral(" in:\n") + alles));
    }
};

QTEST_MAIN(TestLogging)
#include "tst_logging.moc"
