// The MQTT wrapper against a real broker on loopback (Debian's mosquitto,
// started here): connect, a text sent as "<client id>!<text>" reaches a
// plain subscriber and, on the main thread, the other devices but not the
// sender; reconnect after the broker restarts; a clean stop also while the
// broker is away; and the main window's three operations.

#include "app/MainForm1.h"
#include "support/MainFormFixture.h"
#include "support/MqttBroker.h"
#include "sync/MyMQTT1.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <mosquitto.h>

#include <memory>
#include <mutex>

namespace {

const QString kKanal = QStringLiteral("sorvanto/test");
constexpr int kVerbindenMs = 20000; // reconnects come every 5 seconds

// A plain MQTT subscriber that records every payload on the channel.
class Mithoerer {
public:
    explicit Mithoerer(int port)
    {
        mosquitto_lib_init();
        m = mosquitto_new(nullptr, true, this);
        mosquitto_connect_callback_set(m, [](mosquitto *mq, void *, int rc) {
            if (rc == 0)
                mosquitto_subscribe(mq, nullptr, "sorvanto/test", 0);
        });
        mosquitto_subscribe_callback_set(m, [](mosquitto *, void *self, int, int, const int *) {
            static_cast<Mithoerer *>(self)->abonniert = true;
        });
        mosquitto_message_callback_set(m, [](mosquitto *, void *self, const mosquitto_message *msg) {
            auto *h = static_cast<Mithoerer *>(self);
            std::lock_guard<std::mutex> lock(h->mutex);
            h->nachrichten << QString::fromUtf8(static_cast<const char *>(msg->payload), msg->payloadlen);
        });
        mosquitto_connect(m, "127.0.0.1", port, 30);
        mosquitto_loop_start(m);
    }
    ~Mithoerer()
    {
        mosquitto_disconnect(m);
        mosquitto_loop_stop(m, false);
        mosquitto_destroy(m);
    }
    QStringList erhalten()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return nachrichten;
    }
    void sende(const QString &text)
    {
        const QByteArray b = text.toUtf8();
        mosquitto_publish(m, nullptr, "sorvanto/test", int(b.size()), b.constData(), 0, false);
    }

    mosquitto *m = nullptr;
    std::atomic<bool> abonniert{false};
    std::mutex mutex;
    QStringList nachrichten;
};

// A wrapper on the test broker that records what it is told, and on which thread.
struct Geraet {
    explicit Geraet(int port)
    {
        w = std::make_unique<TMyMQTT>();
        w->SetBroker(QStringLiteral("127.0.0.1"));
        w->SetPort(port);
        w->SetChatChannel(kKanal);
        w->SetMQTTNotifyNewMessage([this](const QString &t) {
            texte << t;
            aufHauptthread = aufHauptthread && QThread::currentThread() == qApp->thread();
        });
    }
    std::unique_ptr<TMyMQTT> w;
    QStringList texte;
    bool aufHauptthread = true;
};

} // namespace

class TestMQTT : public QObject {
    Q_OBJECT

    MqttBroker m_broker;

private slots:
    void initTestCase()
    {
        QString fehler;
        QVERIFY2(m_broker.start(&fehler), qPrintable(fehler));
    }

    void sendenUndEmpfangen()
    {
        Mithoerer hoerer(m_broker.port());
        Geraet a(m_broker.port()), b(m_broker.port());
        QVERIFY(a.w->StartClient());
        QVERIFY(b.w->StartClient());
        QTRY_VERIFY_WITH_TIMEOUT(a.w->Abonniert() && b.w->Abonniert() && hoerer.abonniert, kVerbindenMs);
        QVERIFY(a.w->Verbunden() && b.w->Verbunden());

        QVERIFY(a.w->SendData(QStringLiteral("Grüße aus A")));
        QTRY_COMPARE(hoerer.erhalten(), QStringList{a.w->ClientID() + QStringLiteral("!Grüße aus A")});
        QVERIFY(a.w->ClientID().startsWith(QLatin1Char('{')) && a.w->ClientID().endsWith(QLatin1Char('}')));
        QTRY_COMPARE(b.texte, QStringList{QStringLiteral("Grüße aus A")});

        // Another device's text with "!" inside; a text without the mark is dropped.
        hoerer.sende(QStringLiteral("ohne Zeichen"));
        hoerer.sende(QStringLiteral("{FREMD}!eins!zwei"));
        QTRY_COMPARE(a.texte, QStringList{QStringLiteral("eins!zwei")});
        QTRY_COMPARE(b.texte.size(), 2);
        QCOMPARE(b.texte.last(), QStringLiteral("eins!zwei"));
        QVERIFY(a.aufHauptthread && b.aufHauptthread);

        a.w->StoppClient();
        b.w->StoppClient();
        QVERIFY(!a.w->Verbunden());
    }

    void wiederverbindenNachNeustart()
    {
        Geraet a(m_broker.port());
        QVERIFY(a.w->StartClient());
        QTRY_VERIFY_WITH_TIMEOUT(a.w->Verbunden(), kVerbindenMs);

        m_broker.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!a.w->Verbunden(), kVerbindenMs);
        QVERIFY(!a.w->Abonniert());
        QString fehler;
        QVERIFY2(m_broker.start(&fehler), qPrintable(fehler));

        // Subscribed again: a text of another device arrives.
        Mithoerer hoerer(m_broker.port());
        QTRY_VERIFY_WITH_TIMEOUT(a.w->Abonniert() && hoerer.abonniert, kVerbindenMs);
        QVERIFY(a.w->Verbunden());
        hoerer.sende(QStringLiteral("{B}!wieder da"));
        QTRY_COMPARE(a.texte, QStringList{QStringLiteral("wieder da")});
        QVERIFY(a.w->SendData(QStringLiteral("auch hier")));
        QTRY_VERIFY(hoerer.erhalten().contains(a.w->ClientID() + QStringLiteral("!auch hier")));
    }

    void stoppenOhneBroker()
    {
        // While the broker is away the client waits between reconnects; a
        // stop ends that wait and joins the thread.
        Geraet a(m_broker.port());
        QVERIFY(a.w->StartClient());
        QTRY_VERIFY_WITH_TIMEOUT(a.w->Verbunden(), kVerbindenMs);
        m_broker.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!a.w->Verbunden(), kVerbindenMs);
        a.w->StoppClient();
        a.w.reset();
        // And a client that never reached a broker.
        auto nie = std::make_unique<TMyMQTT>();
        nie->SetBroker(QStringLiteral("127.0.0.1"));
        nie->SetPort(m_broker.port());
        QVERIFY(nie->StartClient());
        QVERIFY(!nie->Verbunden());
        nie.reset();
        QString fehler;
        QVERIFY2(m_broker.start(&fehler), qPrintable(fehler));
    }

    void hauptfenster()
    {
        MainFormFixture fx;
        TMainForm *f = fx.zeige();
        // As the program runs it: no client, nothing sent, the edit window opens.
        QVERIFY(!f->mqttClient());
        QVERIFY(!f->MQTTIstVerbunden());
        f->MQTTSenden(QStringLiteral("nichts"));
        f->MQTT_Destroy();
        dm->FTimeStampEditAbholen = QDateTime::currentDateTime().addSecs(-60);
        f->QXUReagiereAufEditieren(f);
        QVERIFY(dm->FTimeStampEditAbholen > QDateTime::currentDateTime());

        // A wrapper handed over: connected, the status text goes out.
        Mithoerer hoerer(m_broker.port());
        Geraet a(m_broker.port());
        QVERIFY(a.w->StartClient());
        QTRY_VERIFY_WITH_TIMEOUT(a.w->Abonniert() && hoerer.abonniert, kVerbindenMs);
        const QString id = a.w->ClientID();
        f->adoptMqttClient(a.w.release());
        QVERIFY(f->MQTTIstVerbunden());
        // A run's report that it has uploaded edits goes out on the channel
        // (the run finds no cloud here and stays registered).
        if (!dm->FThreadDatenAusCloud)
            f->ThreadDatenAusCloudStarten(true);
        QTRY_VERIFY_WITH_TIMEOUT(dm->FThreadDatenAusCloud, 10000);
        auto *lauf = dynamic_cast<TDatenAusCloudThread *>(dm->FThreadDatenAusCloud);
        QVERIFY(lauf);
        f->GetThreadStatus(lauf, SyncEditDatenUpLoaded, false, 0, 0);
        QTRY_COMPARE(hoerer.erhalten(), QStringList{id + QStringLiteral("!EditDatenUploadedVomDevice")});
        // Connected, a saved edit does not open the edit window.
        dm->FTimeStampEditAbholen = QDateTime::currentDateTime().addSecs(-60);
        f->QXUReagiereAufEditieren(f);
        QVERIFY(dm->FTimeStampEditAbholen < QDateTime::currentDateTime());

        // Destroy lets go at once; the pool thread stops and frees it.
        f->MQTT_Destroy();
        QVERIFY(!f->mqttClient());
        QVERIFY(!f->MQTTIstVerbunden());
        f->MQTTSenden(QStringLiteral("danach"));
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        // The listener's own mark comes back after anything the stopped client
        // could still have sent, so nothing else may stand before it.
        hoerer.sende(QStringLiteral("{ENDE}!ende"));
        QTRY_COMPARE(hoerer.erhalten().size(), 2);
        QCOMPARE(hoerer.erhalten(),
                 (QStringList{id + QStringLiteral("!EditDatenUploadedVomDevice"), QStringLiteral("{ENDE}!ende")}));
        f->ThreadDatenAusCloudTerminieren();
    }
};

QTEST_MAIN(TestMQTT)
#include "tst_mqtt.moc"
