#pragma once
// A small chat channel over MQTT: every device of a company may publish
// short texts on one topic and is told the texts of the other devices.
// Nothing in the program creates one: the main window works with a client
// only when one is handed to it.
//
// The client runs libmosquitto's own network thread. What arrives there
// reaches the receiver on the thread that started the client (the main
// thread) as a copy, and the network thread is stopped and joined before
// the wrapper is freed.

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

struct mosquitto;
struct mosquitto_message;
class QObject;

using TMQTTNotifyNewMessage = std::function<void(const QString &Text)>;

class TMyMQTT {
public:
    // The default broker: a public test broker on MQTT's default port.
    static const QString StandardBroker;
    static constexpr int StandardPort = 1883;
    static constexpr int KeepAliveSekunden = 30;
    static constexpr int WiederverbindenSekunden = 5;

    TMyMQTT();
    // Stops and joins the network thread if it still runs.
    ~TMyMQTT();
    TMyMQTT(const TMyMQTT &) = delete;
    TMyMQTT &operator=(const TMyMQTT &) = delete;

    // Creates the client and connects in the background; it reconnects by
    // itself every 5 seconds while the broker is away. Call on the thread
    // that is to receive the texts. False when the client could not start.
    bool StartClient();
    // Unsubscribes and disconnects when connected, then ends the network
    // thread and waits for it.
    void StoppClient();
    // Publishes "<client id>!<text>" on the channel (at most once, not retained).
    bool SendData(const QString &sData);
    bool Verbunden() const { return FVerbunden.load(); }
    // The broker has confirmed the subscription to the channel on the current
    // connection: from now on the other devices' texts arrive.
    bool Abonniert() const { return FAbonniert.load(); }
    QString ClientID() const { return FClientID; }

    QString Broker() const { return FBroker; }
    void SetBroker(const QString &v) { FBroker = v; }
    int Port() const { return FPort; }
    void SetPort(int v) { FPort = v; }
    QString ChatChannel() const { return FChatChannel; }
    void SetChatChannel(const QString &v) { FChatChannel = v; }
    TMQTTNotifyNewMessage MQTTNotifyNewMessage() const;
    void SetMQTTNotifyNewMessage(TMQTTNotifyNewMessage v);

private:
    static void MQTTConnected(mosquitto *m, void *self, int rc);
    static void MQTTDisconnected(mosquitto *m, void *self, int rc);
    static void MQTTSubscribed(mosquitto *m, void *self, int mid, int qosCount, const int *grantedQos);
    static void MQTTPublishReceived(mosquitto *m, void *self, const mosquitto_message *msg);
    void Beenden();

    mosquitto *MQTT = nullptr;
    QString FBroker;
    int FPort = StandardPort;
    QString FChatChannel;
    TMQTTNotifyNewMessage FMQTTNotifyNewMessage;
    mutable std::mutex FNotifyMutex; // the receiver is set on the main thread, read on the network thread
    QString FClientID;
    QObject *FEmpfaenger = nullptr; // on the starting thread; what arrives is handed to it
    std::atomic<bool> FVerbunden{false};
    std::atomic<bool> FAbonniert{false};
    bool FLaeuft = false;
};
