/*
 * Provides what the date frames share: loading a stored value, testing NULL on the check box, and
 * the optional picker hook to the host.
 */
#include "records/FrameEditDatumBasis.h"

#include <QCheckBox>

void TFrameEditDatumBasis::StartwertSetzen(const QVariant &Gespeichert)
{
    const QDateTime dt = GespeichertAlsDatum(Gespeichert);
    // NULL or no date: the control shows today, but the start is day 0 with NULL, so the field
    // starts empty.
    if (!dt.isValid()) {
        WertSetzen(QDateTime(QDate::currentDate(), QTime(0, 0)), true);
        StartSetzen(TagNull(), true);
        return;
    }
    const QDateTime start = AlsStartwert(dt);
    WertSetzen(start, false);
    StartSetzen(start, false);
}

bool TFrameEditDatumBasis::WertIstNULL() const
{
    return !CheckBox_Wert->isChecked();
}

void TFrameEditDatumBasis::IgnoreAppEventSenden() const
{
    if (FEditFrameSendIgnoreAppEvent)
        FEditFrameSendIgnoreAppEvent();
}
