#pragma once
// Editor frame for a time of day that may be empty: a time control and a
// check box (cleared: the field is empty). The value it reports carries the
// start value's date (day 0 for a stored time), or today for an empty start.

#include "records/FrameEditDatumBasis.h"

class QTimeEdit;

class TFrameEditTime : public TFrameEditDatumBasis {
    Q_OBJECT

public:
    explicit TFrameEditTime(QWidget *parent = nullptr);

    QTimeEdit *Edit_TimeEdit1;

    // Shows the time of Wert and keeps its date; the check box cleared when IstNULL.
    void WertSetzen(const QDateTime &Wert, bool IstNULL) override;

    QDateTime Wert() const;

    bool WertUebernehmen() override;

public slots:
    void Edit_TimeEdit1Change();
    void Edit_TimeEdit1CheckChanged();
    // The time control has no picker of its own here; these stay for
    // a control that has one.
    void Edit_TimeEdit1ClosePicker();
    void Edit_TimeEdit1OpenPicker();

private:
    QDate FDatum;
};
