// The main window's side of the MQTT wrapper. The window creates no client:
// FMQTT stays empty in the program, and then none of this does anything.

#include "app/MainForm1.h"

#include "platform/logging.h"
#include "sync/MyMQTT1.h"

#include <QThreadPool>

bool TMainForm::MQTTIstVerbunden() const
{
    return FMQTT && FMQTT->Verbunden();
}

void TMainForm::MQTTSenden(const QString &sNachricht)
{
    if (MQTTIstVerbunden())
        FMQTT->SendData(sNachricht);
}

void TMainForm::MQTT_Destroy()
{
    if (!FMQTT)
        return;
    TMyMQTT *w = FMQTT;
    FMQTT = nullptr;
    // Disconnecting waits for the network thread; the window does not.
    QThreadPool::globalInstance()->start([w] {
        try {
            w->StoppClient();
        } catch (...) {
            qCWarning(lcSync) << "MQTT stop failed:" << platform::logging::currentExceptionText();
        }
        delete w;
    });
}

void TMainForm::adoptMqttClient(TMyMQTT *Client)
{
    MQTT_Destroy();
    FMQTT = Client;
}
