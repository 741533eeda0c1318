/*
 * Builds the memo frame, which reports when the plain-text edit loses the focus, seen through an
 * event filter that does not consume the event. Before calling Melden, WertUebernehmen turns the
 * widget's text back into its stored form.
 */
#include "records/FrameEditMemo1.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFrameMemo::TFrameMemo(QWidget *parent) : TFrameEditBasis(192, 20, 0, parent), EditMemo(new QPlainTextEdit(this))
{
    EditMemo->setObjectName(QStringLiteral("EditMemo"));
    EditMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next field instead of typing a tab character.
    EditMemo->setTabChangesFocus(true);
    Bezeichnung->setBuddy(EditMemo);
    Inhalt()->addWidget(EditMemo, 1);
    EditMemo->installEventFilter(this);
}

void TFrameMemo::StartwertSetzen(const QString &Text)
{
    EditMemo->setPlainText(Text);
    // The text is read back after setPlainText because the widget changes line ends. An untouched
    // memo is compared against this form.
    FStartAngezeigt = EditMemo->toPlainText();
    FStartMitCRLF = Text.contains(QLatin1String("\r\n"));
    setFeldWertStart(Text);
}

bool TFrameMemo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditMemo && event->type() == QEvent::FocusOut)
        EditMemoExit();
    return TFrameEditBasis::eventFilter(watched, event);
}

void TFrameMemo::EditMemoExit()
{
    WertUebernehmen();
}

bool TFrameMemo::WertUebernehmen()
{
    QString text = EditMemo->toPlainText();
    if (text == FStartAngezeigt) {
        // What the memo showed at the start: the stored text itself.
        text = FeldWertStart();
    } else if (FStartMitCRLF) {
        // For example, a start of "A\r\nB" is shown as "A\nB"; an edit to "A\nBC" is reported as
        // "A\r\nBC".
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    }
    return Melden(text, false);
}
