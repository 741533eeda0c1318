/*
 * Wraps a libmosquitto client that publishes and receives chat texts on one topic. StartClient
 * creates the client once, registers static callbacks that get this object as user data, and
 * starts the library's network thread, which connects in the background and reconnects on its own.
 * Beenden disconnects and joins that thread, and the destructor calls it before destroying the
 * client. The callbacks run on the network thread: they set the connected and subscribed flags,
 * subscribe after each connect and pass incoming texts on. Each payload is prefixed with this
 * instance's id and '!', which lets a receiver drop its own echoes.
 */
#include "sync/MyMQTT1.h"

#include "platform/logging.h"
#include "platform/tsan.h"

#include <QMetaObject>
#include <QObject>
#include <QUuid>

#include <mosquitto.h>

#include <mutex>

const QString TMyMQTT::StandardBroker = QStringLiteral("test.mosquitto.org");

namespace {

void initLibraryOnce()
{
    static std::once_flag einmal;
    // mosquitto_lib_init must run once per process before any client is created; call_once ensures
    // this even when instances start on different threads.
    std::call_once(einmal, [] { mosquitto_lib_init(); });
}

} // namespace

TMyMQTT::TMyMQTT() : FBroker(StandardBroker), FChatChannel(QStringLiteral("sorvanto/chat")) {}

TMyMQTT::~TMyMQTT()
{
    // The network thread is stopped before mosquitto_destroy, because its callbacks use this
    // object.
    Beenden();
    if (MQTT)
        mosquitto_destroy(MQTT);
    // Texts already handed over still reach the receiver (they carry their
    // own copy); the hand-over object goes on its own thread.
    if (FEmpfaenger)
        FEmpfaenger->deleteLater();
}

TMQTTNotifyNewMessage TMyMQTT::MQTTNotifyNewMessage() const
{
    std::lock_guard<std::mutex> lock(FNotifyMutex);
    return FMQTTNotifyNewMessage;
}

void TMyMQTT::SetMQTTNotifyNewMessage(TMQTTNotifyNewMessage v)
{
    std::lock_guard<std::mutex> lock(FNotifyMutex);
    FMQTTNotifyNewMessage = std::move(v);
}

bool TMyMQTT::StartClient()
{
    if (FLaeuft)
        return true;
    initLibraryOnce();
    // A new id is drawn on every start. It prefixes sent payloads and is what the echo filter
    // compares against, even when an existing client, created with an earlier id, is reused.
    FClientID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    if (!FEmpfaenger)
        FEmpfaenger = new QObject;
    if (!MQTT) {
        // Clean session is on, and this object is the user data each callback receives as self.
        MQTT = mosquitto_new(FClientID.toUtf8().constData(), true, this);
        if (!MQTT) {
            qCWarning(lcSync) << "MQTT: no client could be created";
            return false;
        }
        mosquitto_connect_callback_set(MQTT, &TMyMQTT::MQTTConnected);
        mosquitto_disconnect_callback_set(MQTT, &TMyMQTT::MQTTDisconnected);
        mosquitto_subscribe_callback_set(MQTT, &TMyMQTT::MQTTSubscribed);
        mosquitto_message_callback_set(MQTT, &TMyMQTT::MQTTPublishReceived);
        // Equal minimum and maximum delays, without exponential backoff, give a fixed pause
        // between reconnect attempts.
        mosquitto_reconnect_delay_set(MQTT, WiederverbindenSekunden, WiederverbindenSekunden, false);
    }
    // A broker that is not there yet is tried again by the network thread.
    const int rc = mosquitto_connect_async(MQTT, FBroker.toUtf8().constData(), FPort, KeepAliveSekunden);
    if (rc != MOSQ_ERR_SUCCESS)
        qCWarning(lcSync) << "MQTT: connecting to" << FBroker << "failed at first:" << mosquitto_strerror(rc);
    const int lrc = mosquitto_loop_start(MQTT);
    if (lrc != MOSQ_ERR_SUCCESS) {
        qCWarning(lcSync) << "MQTT: the network thread did not start:" << mosquitto_strerror(lrc);
        // FLaeuft stays false, so a later StartClient tries again with the same client.
        return false;
    }
    FLaeuft = true;
    return true;
}

void TMyMQTT::StoppClient()
{
    // Unsubscribing is requested only while connected, and before Beenden disconnects.
    if (MQTT && FVerbunden.load()) {
        const int rc = mosquitto_unsubscribe(MQTT, nullptr, FChatChannel.toUtf8().constData());
        if (rc != MOSQ_ERR_SUCCESS)
            qCWarning(lcSync) << "MQTT: unsubscribing failed:" << mosquitto_strerror(rc);
    }
    Beenden();
}

void TMyMQTT::Beenden()
{
    // Without a running loop there is nothing to stop, so StoppClient followed by the destructor
    // does no double work.
    if (!MQTT || !FLaeuft)
        return;
    // Disconnecting also ends a wait between reconnects; then the thread is joined.
    mosquitto_disconnect(MQTT);
    // With force false, the thread ends by itself after the disconnect instead of being cancelled.
    const int rc = mosquitto_loop_stop(MQTT, false);
    if (rc != MOSQ_ERR_SUCCESS)
        qCWarning(lcSync) << "MQTT: stopping the network thread failed:" << mosquitto_strerror(rc);
    FLaeuft = false;
    FVerbunden = false;
    FAbonniert = false;
}

bool TMyMQTT::SendData(const QString &sData)
{
    if (!MQTT)
        return false;
    // Braced GUIDs contain no '!', so the first '!' in a payload always separates id from text.
    // The text is sent as UTF-8 with QoS 0 and is not retained.
    const QByteArray nutzlast = (FClientID + QLatin1Char('!') + sData).toUtf8();
    const int rc = mosquitto_publish(MQTT, nullptr, FChatChannel.toUtf8().constData(), int(nutzlast.size()),
                                     nutzlast.constData(), 0, false);
    if (rc != MOSQ_ERR_SUCCESS) {
        qCWarning(lcSync) << "MQTT: sending failed:" << mosquitto_strerror(rc);
        return false;
    }
    return true;
}

// network thread callbacks

void TMyMQTT::MQTTConnected(mosquitto *m, void *self, int rc)
{
    auto *w = static_cast<TMyMQTT *>(self);
    if (rc != 0) {
        qCWarning(lcSync) << "MQTT: the broker refused the connection:" << mosquitto_connack_string(rc);
        return;
    }
    w->FVerbunden = true;
    // Subscribing on every connect restores the subscription after a reconnect, since a clean
    // session keeps none.
    const int src = mosquitto_subscribe(m, nullptr, w->FChatChannel.toUtf8().constData(), 0);
    if (src != MOSQ_ERR_SUCCESS)
        qCWarning(lcSync) << "MQTT: subscribing failed:" << mosquitto_strerror(src);
}

void TMyMQTT::MQTTDisconnected(mosquitto *, void *self, int rc)
{
    auto *w = static_cast<TMyMQTT *>(self);
    w->FVerbunden = false;
    w->FAbonniert = false;
    // rc 0 is a disconnect this client asked for, as in Beenden; other values are losses the loop
    // reconnects from.
    if (rc != 0)
        qCInfo(lcSync) << "MQTT: connection lost; reconnecting";
}

void TMyMQTT::MQTTSubscribed(mosquitto *, void *self, int, int qosCount, const int *grantedQos)
{
    auto *w = static_cast<TMyMQTT *>(self);
    // A broker that refuses a topic grants 0x80 instead of a quality level.
    if (qosCount < 1 || !grantedQos || grantedQos[0] > 2) {
        qCWarning(lcSync) << "MQTT: the broker refused the subscription to" << w->FChatChannel;
        return;
    }
    w->FAbonniert = true;
}

void TMyMQTT::MQTTPublishReceived(mosquitto *, void *self, const mosquitto_message *msg)
{
    auto *w = static_cast<TMyMQTT *>(self);
    if (!msg || msg->payloadlen <= 0)
        return;
    // The payload has no terminator, so it is decoded with its given length.
    const QString text = QString::fromUtf8(static_cast<const char *>(msg->payload), msg->payloadlen);
    const qsizetype ausrufe = text.indexOf(QLatin1Char('!'));
    if (ausrufe < 0 || text.left(ausrufe) == w->FClientID)
        return; // not of this channel's form, or our own
    // The callback is copied under FNotifyMutex, so a concurrent SetMQTTNotifyNewMessage cannot
    // change it while this one is in use.
    TMQTTNotifyNewMessage empfaenger = w->MQTTNotifyNewMessage();
    if (!empfaenger)
        return;
    const QString inhalt = text.mid(ausrufe + 1);
    // The call is queued to FEmpfaenger, so the receiver runs on that object's thread rather than
    // the network thread.
    QMetaObject::invokeMethod(w->FEmpfaenger,
                              TSAN_HANDOFF([empfaenger = std::move(empfaenger), inhalt] { empfaenger(inhalt); }),
                              Qt::QueuedConnection);
}
