#pragma once
// The main window's hold on an MQTT client wrapper. The window creates no
// client: the hold stays empty in the program, and then none of this does
// anything. Tests hand it a wrapper.

#include <QString>

class TMyMQTT;

class MqttHookup {
public:
    MqttHookup() = default;
    MqttHookup(const MqttHookup &) = delete;
    MqttHookup &operator=(const MqttHookup &) = delete;

    bool connected() const;
    // Sends when a wrapper is connected.
    void send(const QString &message);
    // Stops the wrapper on a pool thread and frees it there; the hold lets
    // go of it at once, so nothing else reaches it meanwhile.
    void release();
    // Takes a wrapper (an earlier one is released first).
    void adopt(TMyMQTT *client);
    TMyMQTT *client() const { return m_client; }

private:
    TMyMQTT *m_client = nullptr;
};
