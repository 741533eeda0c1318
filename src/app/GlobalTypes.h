#pragma once
// Types shared by the main window and its helpers: the sync status (defined
// in the store so the sync thread can name it too), the kind of selection the
// selection page shows, the device-class view and the application events.

#include "store/SyncTypes.h"
#include "store/dm1.h" // TAuswahlTyp

#include <QObject>

#include <optional>

// Application events that a platform may deliver (mobile platforms only).
enum class TApplicationEvent { BecameActive, EnteredBackground, Other };

// Device classes the layout distinguishes.
enum class TDeviceClass { Unknown, Desktop, Phone, Tablet };

// Tells the window which class of device it runs on. This program runs on
// desktops; the phone and tablet layouts can still be exercised by setting
// SORVANTO_DEVICE ("phone", "tablet", "desktop") or, in tests, by
// SetDeviceOverride.
class TMyCustomMultiView : public QObject {
    Q_OBJECT
public:
    explicit TMyCustomMultiView(QObject *owner = nullptr);

    // The owner when it is a QObject, else nothing.
    QObject *DefineContext() const { return parent(); }
    TDeviceClass GetDevice() const;

    static void SetDeviceOverride(std::optional<TDeviceClass> device);
    static TDeviceClass DeviceFromText(const QString &text);
};
