/*
 * Lays a time control beside a null check box and routes every change, finished edit and toggle
 * into WertUebernehmen, which commits any typed text and reports through Melden. The control shows
 * only a time, so WertSetzen keeps the date apart in FDatum and Wert joins the two again.
 */
#include "records/FrameEditTime1.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

TFrameEditTime::TFrameEditTime(QWidget *parent)
    : TFrameEditDatumBasis(71, 16, 2, parent), Edit_TimeEdit1(new QTimeEdit(this))
{
    CheckBox_Wert = NullCheckBoxErzeugen();
    Edit_TimeEdit1->setObjectName(QStringLiteral("Edit_TimeEdit1"));
    Edit_TimeEdit1->setFixedSize(129, 30);
    Edit_TimeEdit1->setDisplayFormat(UhrzeitFormat());
    // Without keyboard tracking, timeChanged fires when typing ends rather than at each keystroke,
    // so a half-typed time is not reported.
    Edit_TimeEdit1->setKeyboardTracking(false);
    Bezeichnung->setBuddy(Edit_TimeEdit1);

    auto *zeile = new QHBoxLayout;
    zeile->setContentsMargins(0, 0, 0, 0);
    zeile->addWidget(Edit_TimeEdit1);
    zeile->addWidget(CheckBox_Wert);
    zeile->addStretch();
    Inhalt()->addLayout(zeile);
    Inhalt()->addStretch();

    connect(Edit_TimeEdit1, &QTimeEdit::timeChanged, this, &TFrameEditTime::Edit_TimeEdit1Change);
    connect(Edit_TimeEdit1, &QTimeEdit::editingFinished, this, &TFrameEditTime::Edit_TimeEdit1Change);
    connect(CheckBox_Wert, &QCheckBox::toggled, this, &TFrameEditTime::Edit_TimeEdit1CheckChanged);
    // Starts empty, at midnight today, until the owner sets a value.
    WertSetzen(QDateTime(QDate::currentDate(), QTime(0, 0)), true);
}

void TFrameEditTime::WertSetzen(const QDateTime &Wert, bool IstNULL)
{
    FDatum = Wert.date();
    Edit_TimeEdit1->setTime(Wert.time());
    CheckBox_Wert->setChecked(!IstNULL);
    LeerAnzeigen(Edit_TimeEdit1, IstNULL);
}

QDateTime TFrameEditTime::Wert() const
{
    return QDateTime(FDatum, Edit_TimeEdit1->time());
}

bool TFrameEditTime::WertUebernehmen()
{
    {
        // interpretText may emit timeChanged, whose slot calls WertUebernehmen again; the blocker
        // keeps that nested report from happening.
        const QSignalBlocker still(Edit_TimeEdit1);
        Edit_TimeEdit1->interpretText();
    }
    return Melden(Wert(), WertIstNULL());
}

void TFrameEditTime::Edit_TimeEdit1Change()
{
    WertUebernehmen();
}

void TFrameEditTime::Edit_TimeEdit1CheckChanged()
{
    // The control shows the empty state before the value is reported, so both agree.
    LeerAnzeigen(Edit_TimeEdit1, WertIstNULL());
    WertUebernehmen();
}

void TFrameEditTime::Edit_TimeEdit1ClosePicker()
{
    WertUebernehmen();
}

void TFrameEditTime::Edit_TimeEdit1OpenPicker()
{
    IgnoreAppEventSenden();
}
