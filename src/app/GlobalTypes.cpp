/*
 * Decides the device class for the layout. A process-wide override set through SetDeviceOverride
 * wins over the SORVANTO_DEVICE variable, and an unset or blank variable gives Desktop.
 */
#include "app/GlobalTypes.h"

#include "platform/logging.h"

namespace {
std::optional<TDeviceClass> g_deviceOverride;
}

TMyCustomMultiView::TMyCustomMultiView(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("MyCustomMultiView"));
}

TDeviceClass TMyCustomMultiView::DeviceFromText(const QString &text)
{
    // The text is trimmed and lower-cased, so " Tablet " reads as Tablet; anything else is
    // Unknown.
    const QString t = text.trimmed().toLower();
    if (t == u"phone")
        return TDeviceClass::Phone;
    if (t == u"tablet")
        return TDeviceClass::Tablet;
    if (t == u"desktop")
        return TDeviceClass::Desktop;
    return TDeviceClass::Unknown;
}

TDeviceClass TMyCustomMultiView::GetDevice() const
{
    if (g_deviceOverride)
        return *g_deviceOverride;
    const QString env = qEnvironmentVariable("SORVANTO_DEVICE");
    if (env.trimmed().isEmpty())
        return TDeviceClass::Desktop;
    // An unrecognised value is warned about and returned as Unknown; it is not replaced by Desktop
    // here.
    const TDeviceClass klasse = DeviceFromText(env);
    // A typing error would give the desktop layout without a word.
    if (klasse == TDeviceClass::Unknown)
        qCWarning(lcUi).noquote() << "SORVANTO_DEVICE" << ('"' + env + '"')
                                  << "is none of phone, tablet, desktop: the desktop layout is used";
    return klasse;
}

void TMyCustomMultiView::SetDeviceOverride(std::optional<TDeviceClass> device)
{
    g_deviceOverride = device;
}
