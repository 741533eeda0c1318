#pragma once
// A real MQTT broker for tests: Debian's mosquitto as a child process on a
// loopback port, anonymous, without persistence. start() returns once the
// port accepts connections; stop() ends it; start() again reuses the port.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class MqttBroker {
public:
    MqttBroker();
    ~MqttBroker();
    MqttBroker(const MqttBroker &) = delete;
    MqttBroker &operator=(const MqttBroker &) = delete;

    bool start(QString *error = nullptr);
    void stop();
    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1"); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
