#pragma once
// Editor frame for a date that may be empty: a date control with a calendar
// and a check box (cleared: the field is empty). Reports on every change of
// date or check box and when the calendar closes.

#include "records/FrameEditBasis.h"

class QCheckBox;
class QDateEdit;

class TFrameEditDate : public TFrameEditBasis {
    Q_OBJECT

public:
    explicit TFrameEditDate(QWidget *parent = nullptr);

    QDateEdit *Edit_DateEdit1;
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

    // Shows Wert (its date) with the check box cleared when IstNULL.
    void WertSetzen(const QDateTime &Wert, bool IstNULL);
    // Shows a stored value and makes it the start: NULL shows today with
    // the box cleared and starts at day 0; a date starts without its time.
    void StartwertSetzen(const QVariant &Gespeichert);

    // The control's value (the date at midnight) and whether it stands for NULL.
    QDateTime Wert() const;
    bool WertIstNULL() const;

    bool WertUebernehmen() override;

public slots:
    void Edit_DateEdit1Change();
    void Edit_DateEdit1CheckChanged();
    void Edit_DateEdit1ClosePicker();
    void Edit_DateEdit1OpenPicker();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TEditFrameSendIgnoreAppEvent FEditFrameSendIgnoreAppEvent;
};
