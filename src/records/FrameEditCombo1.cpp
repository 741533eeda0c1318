/*
 * Builds the combo frame: a caption over a line edit, with a large "+" button beside both that
 * asks the host for the selection list. Committing the edit and any text the program sets both
 * reach WertUebernehmen, which hands the text to Melden. Melden's comparison base keeps an
 * unchanged text from being reported twice. Before the list opens, pending typed text is committed
 * first, and a refused value keeps the list closed.
 */
#include "records/FrameEditCombo1.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

TFrameEditCombo::TFrameEditCombo(QWidget *parent)
    : TFrameEditBasis(65, 20, 0, parent), Button1(new QToolButton(this)), Edit_ComboEdit(new QLineEdit(this))
{
    Edit_ComboEdit->setObjectName(QStringLiteral("Edit_ComboEdit"));
    Edit_ComboEdit->setFixedHeight(25);
    Bezeichnung->setBuddy(Edit_ComboEdit);

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(49, 41);
    Button1->setText(QStringLiteral("+"));
    Button1->setToolTip(QStringLiteral("Auswahlliste öffnen"));
    Button1->setAccessibleName(QStringLiteral("Auswahlliste öffnen"));
    QFont f = Button1->font();
    f.setPixelSize(22);
    Button1->setFont(f);

    // Caption above the edit, the button at the right beside both.
    auto *raster = new QGridLayout;
    raster->setContentsMargins(0, 0, 0, 0);
    raster->setHorizontalSpacing(8);
    raster->setVerticalSpacing(0);
    // The caption is taken out of the column and put into the grid, so the button can span the
    // caption's row and the edit's row together.
    Inhalt()->removeWidget(Bezeichnung);
    raster->addWidget(Bezeichnung, 0, 0);
    raster->addWidget(Edit_ComboEdit, 1, 0);
    raster->addWidget(Button1, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    Inhalt()->addLayout(raster);
    Inhalt()->addStretch();

    connect(Edit_ComboEdit, &QLineEdit::editingFinished, this, &TFrameEditCombo::Edit_ComboEditChange);
    // A text set by program (the selection list's choice) is committed at
    // once; typing is committed on Enter or leaving the field.
    connect(Edit_ComboEdit, &QLineEdit::textChanged, this, [this] {
        // setText clears the modified flag and typing sets it, so only program-set texts pass
        // here; typed text waits for editingFinished.
        if (!Edit_ComboEdit->isModified())
            Edit_ComboEditChange();
    });
    connect(Button1, &QToolButton::clicked, this, &TFrameEditCombo::Button1Click);
}

void TFrameEditCombo::StartwertSetzen(const QString &Text)
{
    Edit_ComboEdit->setText(Text);
    // This also becomes the new comparison base, so a later commit of this same text reports
    // nothing.
    setFeldWertStart(Text);
}

void TFrameEditCombo::Edit_ComboEditChange()
{
    WertUebernehmen();
}

bool TFrameEditCombo::WertUebernehmen()
{
    return Melden(Edit_ComboEdit->text(), false);
}

void TFrameEditCombo::Button1Click()
{
    AuswahllisteAnfordern();
}

void TFrameEditCombo::FrameClick()
{
    // A click on the frame opens the list only while the edit is disabled, when the list is the
    // only way to enter a value.
    if (!Edit_ComboEdit->isEnabled())
        AuswahllisteAnfordern();
}

void TFrameEditCombo::mousePressEvent(QMouseEvent *event)
{
    TFrameEditBasis::mousePressEvent(event);
    // Only a left click counts; the base handles the event first for every button.
    if (event->button() == Qt::LeftButton)
        FrameClick();
}

void TFrameEditCombo::AuswahllisteAnfordern()
{
    // A typed text that was not committed yet is not lost behind the list.
    if (!WertUebernehmen())
        return;
    // The hook is optional. The edit is passed as sender so the host can write the choice into it,
    // and that program-set text is then reported through textChanged.
    if (FEditZeigeAuswahlListe)
        FEditZeigeAuswahlListe(Edit_ComboEdit, FDropDownKEY, Bezeichnung->text());
}
