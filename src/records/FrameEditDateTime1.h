#pragma once
// Editor frame for a date with its time of day that may be empty: a date
// part with a calendar and a check box (cleared: the field is empty) and a
// time part, enabled exactly while the box is ticked. Reports on every
// change of either part or of the box.

#include "records/FrameEditDatumBasis.h"

class QDateEdit;
class QTimeEdit;

class TFrameEditDateTime : public TFrameEditDatumBasis {
    Q_OBJECT

public:
    explicit TFrameEditDateTime(QWidget *parent = nullptr);

    QDateEdit *Edit_DateTimeEdit1;
    QTimeEdit *Edit_DateTimeEdit1Zeit;

    // Shows Wert with the check box cleared when IstNULL.
    void WertSetzen(const QDateTime &Wert, bool IstNULL) override;

    QDateTime Wert() const;

    bool WertUebernehmen() override;

public slots:
    void Edit_DateTimeEdit1Change();
    void Edit_DateTimeEdit1CheckChanged();
    void Edit_DateTimeEdit1Enter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ZeitteilFreigeben();
};
