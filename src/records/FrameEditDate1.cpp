#include "records/FrameEditDate1.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFrameEditDate::TFrameEditDate(QWidget *parent)
    : TFrameEditDatumBasis(73, 16, 2, parent), Edit_DateEdit1(new QDateEdit(this))
{
    CheckBox_Wert = NullCheckBoxErzeugen();
    Edit_DateEdit1->setObjectName(QStringLiteral("Edit_DateEdit1"));
    Edit_DateEdit1->setFixedSize(129, 30);
    Edit_DateEdit1->setDisplayFormat(DatumsFormat());
    Edit_DateEdit1->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    Edit_DateEdit1->setCalendarPopup(true);
    // Typing reports once, when the input ends, not per keystroke.
    Edit_DateEdit1->setKeyboardTracking(false);
    Bezeichnung->setBuddy(Edit_DateEdit1);

    auto *zeile = new QHBoxLayout;
    zeile->setContentsMargins(0, 0, 0, 0);
    zeile->addWidget(Edit_DateEdit1);
    zeile->addWidget(CheckBox_Wert);
    zeile->addStretch();
    Inhalt()->addLayout(zeile);
    Inhalt()->addStretch();

    connect(Edit_DateEdit1, &QDateEdit::dateChanged, this, &TFrameEditDate::Edit_DateEdit1Change);
    connect(Edit_DateEdit1, &QDateEdit::editingFinished, this, &TFrameEditDate::Edit_DateEdit1Change);
    connect(CheckBox_Wert, &QCheckBox::toggled, this, &TFrameEditDate::Edit_DateEdit1CheckChanged);
    // The calendar is the picker: its showing and hiding are the picker's
    // opening and closing.
    Edit_DateEdit1->calendarWidget()->installEventFilter(this);
    Edit_DateEdit1->installEventFilter(this);
    WertSetzen(QDateTime(QDate::currentDate(), QTime(0, 0)), true);
}

bool TFrameEditDate::EingabeBeginnt(const QKeyEvent *Taste)
{
    const QChar zeichen = Taste->text().isEmpty() ? QChar() : Taste->text().at(0);
    if (!zeichen.isDigit()) {
        // The control moves on by itself when a part is full ("24"); the
        // separator typed after it would skip the next part as well.
        const bool ueberspringen = FNachZiffer && zeichen.isPunct()
                                   && Edit_DateEdit1->currentSectionIndex() != FAbschnittDerZiffer;
        FNachZiffer = false;
        return ueberspringen;
    }
    // A typed date in an empty field is a value: the box is ticked without
    // a report of its own, the date is reported when the input ends.
    if (WertIstNULL()) {
        const QSignalBlocker still(CheckBox_Wert);
        CheckBox_Wert->setChecked(true);
        LeerAnzeigen(Edit_DateEdit1, false);
    }
    // Over a selection of more than one part (the whole date), the control
    // would put the first digits into the part under the cursor and keep
    // the old day; a date typed over it starts in its first part instead.
    auto *text = Edit_DateEdit1->findChild<QLineEdit *>();
    if (text && text->hasSelectedText()
        && text->selectedText().size() > Edit_DateEdit1->sectionText(Edit_DateEdit1->currentSection()).size())
        Edit_DateEdit1->setSelectedSection(Edit_DateEdit1->sectionAt(0));
    FNachZiffer = true;
    FAbschnittDerZiffer = Edit_DateEdit1->currentSectionIndex();
    return false;
}

bool TFrameEditDate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit_DateEdit1 && event->type() == QEvent::KeyPress
        && EingabeBeginnt(static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == Edit_DateEdit1->calendarWidget()) {
        if (event->type() == QEvent::Show)
            Edit_DateEdit1OpenPicker();
        else if (event->type() == QEvent::Hide)
            Edit_DateEdit1ClosePicker();
    }
    return TFrameEditBasis::eventFilter(watched, event);
}

void TFrameEditDate::WertSetzen(const QDateTime &Wert, bool IstNULL)
{
    Edit_DateEdit1->setDate(Wert.date());
    CheckBox_Wert->setChecked(!IstNULL);
    LeerAnzeigen(Edit_DateEdit1, IstNULL);
}

QDateTime TFrameEditDate::AlsStartwert(const QDateTime &Gespeichert) const
{
    return QDateTime(Gespeichert.date(), QTime(0, 0));
}

QDateTime TFrameEditDate::Wert() const
{
    return QDateTime(Edit_DateEdit1->date(), QTime(0, 0));
}

bool TFrameEditDate::WertUebernehmen()
{
    {
        // Takes a date still being typed; its change is reported below.
        const QSignalBlocker still(Edit_DateEdit1);
        Edit_DateEdit1->interpretText();
    }
    return Melden(Wert(), WertIstNULL());
}

void TFrameEditDate::Edit_DateEdit1Change()
{
    WertUebernehmen();
}

void TFrameEditDate::Edit_DateEdit1CheckChanged()
{
    LeerAnzeigen(Edit_DateEdit1, WertIstNULL());
    WertUebernehmen();
}

void TFrameEditDate::Edit_DateEdit1ClosePicker()
{
    WertUebernehmen();
}

void TFrameEditDate::Edit_DateEdit1OpenPicker()
{
    IgnoreAppEventSenden();
}
