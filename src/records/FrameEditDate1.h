#pragma once
// Editor frame for a date that may be empty: a date control with a calendar
// and a check box (cleared: the field is empty). Reports on every change of
// date or check box and when the calendar closes.

#include "records/FrameEditDatumBasis.h"

class QDateEdit;
class QKeyEvent;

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
    // Before a typed key reaches the date: a digit ticks the box of an empty
    // field and starts a date typed over the whole text in its first part;
    // true for a separator that must not reach the control.
    bool EingabeBeginnt(const QKeyEvent *Taste);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A stored date starts without its time.
    QDateTime AlsStartwert(const QDateTime &Gespeichert) const override;

private:
    bool FNachZiffer = false;    // the last key was a digit
    int FAbschnittDerZiffer = 0; // the part it went into
};
