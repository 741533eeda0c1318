/*
 * Builds a separate window with a 40-pixel bar holding the title label and a close button, above a
 * plain text editor, and mirrors each setter into its widget. The getters return the stored FText
 * and FTitel, so edits the user makes in the editor never reach them.
 */
#include "records/Form_Textanzeige.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Qt::Window makes it a window of its own even with a parent, which still owns and deletes it.
TForm_Textanzeige::TForm_Textanzeige(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form_Textanzeige"));
    setWindowTitle(QStringLiteral("TARN - Textanzeige"));
    move(40, 80);
    resize(599, 329);

    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->setSpacing(0);

    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setFixedHeight(40);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 0, 4, 0);
    Label_top = new QLabel(QStringLiteral("Textanzeige"));
    Label_top->setObjectName(QStringLiteral("Label_top"));
    // Stretch factor 1 gives the label the bar's spare width and pushes the fixed 144-pixel button
    // to the right.
    barLayout->addWidget(Label_top, 1);
    Button1 = new QPushButton(QStringLiteral("Schliessen"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedWidth(144);
    barLayout->addWidget(Button1);
    aussen->addWidget(bar);

    MemoFeld = new QPlainTextEdit;
    MemoFeld->setObjectName(QStringLiteral("MemoFeld"));
    QFont f = MemoFeld->font();
    f.setPixelSize(16);
    MemoFeld->setFont(f);
    auto *memoRand = new QVBoxLayout;
    memoRand->setContentsMargins(5, 0, 5, 5);
    memoRand->addWidget(MemoFeld);
    aussen->addLayout(memoRand, 1);

    connect(Button1, &QPushButton::clicked, this, &TForm_Textanzeige::Button1Click);
}

void TForm_Textanzeige::SetTextFuerAnzeige(const QString &v)
{
    FText = v;
    MemoFeld->setPlainText(v);
}

void TForm_Textanzeige::SetTextTitel(const QString &v)
{
    FTitel = v;
    Label_top->setText(v);
}

void TForm_Textanzeige::Button1Click()
{
    close();
}
