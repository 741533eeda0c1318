/*
 * Builds the date-time frame: a date edit with a calendar, a time edit and the NULL check box in
 * one row. Every date, time or box change, and each end of editing, ends in WertUebernehmen. That
 * method reads both parts into one QDateTime and passes it with the box state to Melden. Melden's
 * comparison absorbs the repeated calls a single edit raises, such as a changed signal followed by
 * editingFinished. Focus entering either part notifies the host through IgnoreAppEventSenden.
 */
#include "records/FrameEditDateTime1.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

TFrameEditDateTime::TFrameEditDateTime(QWidget *parent)
    : TFrameEditDatumBasis(73, 16, 2, parent), Edit_DateTimeEdit1(new QDateEdit(this)),
      Edit_DateTimeEdit1Zeit(new QTimeEdit(this))
{
    CheckBox_Wert = NullCheckBoxErzeugen();
    Edit_DateTimeEdit1->setObjectName(QStringLiteral("Edit_DateTimeEdit1"));
    Edit_DateTimeEdit1->setFixedSize(129, 30);
    Edit_DateTimeEdit1->setDisplayFormat(DatumsFormat());
    Edit_DateTimeEdit1->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    Edit_DateTimeEdit1->setCalendarPopup(true);
    // Without keyboard tracking a typed date signals once when the input ends, not on each
    // keystroke; the time part does the same.
    Edit_DateTimeEdit1->setKeyboardTracking(false);
    Edit_DateTimeEdit1Zeit->setObjectName(QStringLiteral("Edit_DateTimeEdit1Zeit"));
    Edit_DateTimeEdit1Zeit->setFixedSize(98, 30);
    Edit_DateTimeEdit1Zeit->setDisplayFormat(UhrzeitFormat());
    Edit_DateTimeEdit1Zeit->setKeyboardTracking(false);
    Edit_DateTimeEdit1Zeit->setAccessibleName(QStringLiteral("Uhrzeit"));
    // The caption's buddy is the date part, so the caption leads the focus there and not to the
    // time.
    Bezeichnung->setBuddy(Edit_DateTimeEdit1);

    auto *zeile = new QHBoxLayout;
    zeile->setContentsMargins(0, 0, 0, 0);
    zeile->setSpacing(8);
    zeile->addWidget(Edit_DateTimeEdit1);
    zeile->addWidget(Edit_DateTimeEdit1Zeit);
    zeile->addWidget(CheckBox_Wert);
    zeile->addStretch();
    Inhalt()->addLayout(zeile);
    Inhalt()->addStretch();

    // Both the changed and the editingFinished signals are connected: the first covers the
    // calendar and arrow keys, the second typed input. Any duplicate call reports nothing, because
    // the value then equals the comparison base.
    connect(Edit_DateTimeEdit1, &QDateEdit::dateChanged, this, &TFrameEditDateTime::Edit_DateTimeEdit1Change);
    connect(Edit_DateTimeEdit1, &QDateEdit::editingFinished, this, &TFrameEditDateTime::Edit_DateTimeEdit1Change);
    connect(Edit_DateTimeEdit1Zeit, &QTimeEdit::timeChanged, this, &TFrameEditDateTime::Edit_DateTimeEdit1Change);
    connect(Edit_DateTimeEdit1Zeit, &QTimeEdit::editingFinished, this, &TFrameEditDateTime::Edit_DateTimeEdit1Change);
    connect(CheckBox_Wert, &QCheckBox::toggled, this, &TFrameEditDateTime::Edit_DateTimeEdit1CheckChanged);
    Edit_DateTimeEdit1->installEventFilter(this);
    Edit_DateTimeEdit1Zeit->installEventFilter(this);
    // FeldName is still empty here, so this initial state (today at midnight, box cleared) reports
    // nothing.
    WertSetzen(QDateTime(QDate::currentDate(), QTime(0, 0)), true);
}

bool TFrameEditDateTime::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only watched and is passed on unchanged, so both parts still receive the focus
    // normally.
    if ((watched == Edit_DateTimeEdit1 || watched == Edit_DateTimeEdit1Zeit) && event->type() == QEvent::FocusIn)
        Edit_DateTimeEdit1Enter();
    return TFrameEditBasis::eventFilter(watched, event);
}

void TFrameEditDateTime::WertSetzen(const QDateTime &Wert, bool IstNULL)
{
    Edit_DateTimeEdit1->setDate(Wert.date());
    Edit_DateTimeEdit1Zeit->setTime(Wert.time());
    CheckBox_Wert->setChecked(!IstNULL);
    // Set here as well: the box raises no toggle when it keeps its state.
    ZeitteilFreigeben();
}

QDateTime TFrameEditDateTime::Wert() const
{
    return QDateTime(Edit_DateTimeEdit1->date(), Edit_DateTimeEdit1Zeit->time());
}

bool TFrameEditDateTime::WertUebernehmen()
{
    {
        const QSignalBlocker stillDatum(Edit_DateTimeEdit1);
        const QSignalBlocker stillZeit(Edit_DateTimeEdit1Zeit);
        // With keyboard tracking off, date() and time() can lag behind text still being typed;
        // interpretText takes that text in. The signals are blocked so this does not re-enter
        // WertUebernehmen.
        Edit_DateTimeEdit1->interpretText();
        Edit_DateTimeEdit1Zeit->interpretText();
    }
    return Melden(Wert(), WertIstNULL());
}

void TFrameEditDateTime::ZeitteilFreigeben()
{
    // The date part stays enabled while the box is cleared but is shown greyed, and the time part
    // is disabled. Ticking the box enables the time and shows the date normally again.
    Edit_DateTimeEdit1Zeit->setEnabled(CheckBox_Wert->isChecked());
    LeerAnzeigen(Edit_DateTimeEdit1, WertIstNULL());
}

void TFrameEditDateTime::Edit_DateTimeEdit1Change()
{
    WertUebernehmen();
}

void TFrameEditDateTime::Edit_DateTimeEdit1CheckChanged()
{
    // The controls are updated before the report, so the host receives the new NULL state with the
    // controls already matching it.
    ZeitteilFreigeben();
    WertUebernehmen();
}

void TFrameEditDateTime::Edit_DateTimeEdit1Enter()
{
    IgnoreAppEventSenden();
}
