#pragma once
// Editor frame for a date with its time of day that may be empty: a date
// part with a calendar and a check box (cleared: the field is empty) and a
// time part, enabled exactly while the box is ticked. Reports on every
// change of either part or of the box.

#include "records/FrameEditBasis.h"

class QCheckBox;
class QDateEdit;
class QTimeEdit;

class TFrameEditDateTime : public TFrameEditBasis {
    Q_OBJECT

public:
    explicit TFrameEditDateTime(QWidget *parent = nullptr);

    QDateEdit *Edit_DateTimeEdit1;
    QTimeEdit *Edit_DateTimeEdit1Zeit;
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

    // Shows Wert with the check box cleared when IstNULL.
    void WertSetzen(const QDateTime &Wert, bool IstNULL);
    // Shows a stored value and makes it the start: NULL shows midnight of
    // today with the box cleared and starts at day 0.
    void StartwertSetzen(const QVariant &Gespeichert);

    QDateTime Wert() const;
    bool WertIstNULL() const;

    bool WertUebernehmen() override;

public slots:
    void Edit_DateTimeEdit1Change();
    void Edit_DateTimeEdit1CheckChanged();
    void Edit_DateTimeEdit1Enter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ZeitteilFreigeben();

    TEditFrameSendIgnoreAppEvent FEditFrameSendIgnoreAppEvent;
};
