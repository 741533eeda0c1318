#pragma once
// What the date, date-time and time frames share: the check box that tells
// a value from an empty field, taking a stored value as the start, and the
// hook that tells the host a picker is about to take the focus.

#include "records/FrameEditBasis.h"

class QCheckBox;

class TFrameEditDatumBasis : public TFrameEditBasis {
    Q_OBJECT

public:
    // Set by the subclass after its input controls, so the box comes last
    // in the tab order.
    QCheckBox *CheckBox_Wert = nullptr;

    QDateTime FeldWertStart() const { return StartWert().toDateTime(); }
    void setFeldWertStart(const QDateTime &Value) { StartSetzen(Value, StartIstNULL()); }
    bool FeldWertStartIstNULL() const { return StartIstNULL(); }
    void setFeldWertStartIstNULL(bool Value) { StartSetzen(StartWert(), Value); }
    const TEditFrameSendIgnoreAppEvent &EditFrameSendIgnoreAppEvent() const { return FEditFrameSendIgnoreAppEvent; }
    void setEditFrameSendIgnoreAppEvent(TEditFrameSendIgnoreAppEvent Value)
    {
        FEditFrameSendIgnoreAppEvent = std::move(Value);
    }

    // Shows Wert with the check box cleared when IstNULL.
    virtual void WertSetzen(const QDateTime &Wert, bool IstNULL) = 0;
    // Shows a stored value and makes it the start: NULL shows midnight of
    // today with the box cleared and starts at day 0.
    void StartwertSetzen(const QVariant &Gespeichert);

    // Whether the control's value stands for NULL (the box cleared).
    bool WertIstNULL() const;

protected:
    using TFrameEditBasis::TFrameEditBasis;

    // The start a stored (valid) value gives; the date frame drops the time.
    virtual QDateTime AlsStartwert(const QDateTime &Gespeichert) const { return Gespeichert; }
    // Tells the host, when it asked to be told, that a picker takes the focus.
    void IgnoreAppEventSenden() const;

private:
    TEditFrameSendIgnoreAppEvent FEditFrameSendIgnoreAppEvent;
};
