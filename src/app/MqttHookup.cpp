/*
 * Holds at most one client wrapper; release hands it to a pool thread, which stops it and then
 * deletes it.
 */
#include "app/MqttHookup.h"

#include "platform/logging.h"
#include "platform/tsan.h"
#include "sync/MyMQTT1.h"

#include <QThreadPool>

bool MqttHookup::connected() const
{
    // The null check comes first, so an empty hold reports false without touching any client.
    return m_client && m_client->Verbunden();
}

void MqttHookup::send(const QString &message)
{
    if (connected())
        m_client->SendData(message);
}

void MqttHookup::release()
{
    if (!m_client)
        return;
    TMyMQTT *w = m_client;
    // The pointer is cleared before the handoff, so connected() and send() see no client while it
    // stops.
    m_client = nullptr;
    // Disconnecting waits for the network thread; the window does not.
    QThreadPool::globalInstance()->start(TSAN_HANDOFF([w] {
        try {
            w->StoppClient();
        } catch (...) {
            qCWarning(lcSync) << "MQTT stop failed:" << platform::logging::currentExceptionText();
        }
        delete w;
    }));
}

void MqttHookup::adopt(TMyMQTT *client)
{
    release();
    m_client = client;
}
