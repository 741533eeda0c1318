#pragma once
// Editor frame for a time of day that may be empty: a time control and a
// check box (cleared: the field is empty). The value it reports carries the
// start value's date (day 0 for a stored time), or today for an empty start.

#include "records/FrameEditBasis.h"

class QCheckBox;
class QTimeEdit;

class TFrameEditTime : public TFrameEditBasis {
    Q_OBJECT

public:
    explicit TFrameEditTime(QWidget *parent = nullptr);

    QTimeEdit *Edit_TimeEdit1;
    QCheckBox *CheckBox_Wert;

    QDateTime FeldWertStart() const { return StartWert().toDateTime(); }
    void setFeldWertStart(const QDateTime &Value) { StartSetzen(Value, StartIstNULL()); }
    bool FeldWertStartIstNULL() const { return StartIstNULL(); }
    void setFeldWertStartIstNULL(bool Value) { StartSetzen(StartWert(), Value); }
    const TEditFrameSendIgnoreAppEvent &EditFrameSendIgnoreAppEvent() const { return FEditFrameSendIgnoreAppEvent; }
    void setEditFrameSendIgnoreAppEvent(TEditFrameSendIgnoreAppEvent Value)
    {
        FEditFrameSendIgnoreAppEvent = std::move(Value);
    }

    // Shows the time of Wert and keeps its date; the check box cleared when IstNULL.
    void WertSetzen(const QDateTime &Wert, bool IstNULL);
    // Shows a stored value and makes it the start: NULL shows midnight of
    // today with the box cleared and starts at day 0.
    void StartwertSetzen(const QVariant &Gespeichert);

    QDateTime Wert() const;
    bool WertIstNULL() const;

    bool WertUebernehmen() override;

public slots:
    void Edit_TimeEdit1Change();
    void Edit_TimeEdit1CheckChanged();
    // The time control has no picker of its own here; these stay for
    // a control that has one.
    void Edit_TimeEdit1ClosePicker();
    void Edit_TimeEdit1OpenPicker();

private:
    TEditFrameSendIgnoreAppEvent FEditFrameSendIgnoreAppEvent;
    QDate FDatum;
};
