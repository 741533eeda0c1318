#pragma once
// Editor frame for a date that may be empty: a date control with a calendar
// and a check box (cleared: the field is empty). Reports on every change of
// date or check box and when the calendar closes.

#include "records/FrameEditDatumBasis.h"

class QDateEdit;

class TFrameEditDate : public TFrameEditDatumBasis {
    Q_OBJECT

public:
    explicit TFrameEditDate(QWidget *parent = nullptr);

    QDateEdit *Edit_DateEdit1;

    // Shows Wert (its date) with the check box cleared when IstNULL.
    void WertSetzen(const QDateTime &Wert, bool IstNULL) override;

    // The control's value: the date at midnight.
    QDateTime Wert() const;

    bool WertUebernehmen() override;

public slots:
    void Edit_DateEdit1Change();
    void Edit_DateEdit1CheckChanged();
    void Edit_DateEdit1ClosePicker();
    void Edit_DateEdit1OpenPicker();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A stored date starts without its time.
    QDateTime AlsStartwert(const QDateTime &Gespeichert) const override;
};
