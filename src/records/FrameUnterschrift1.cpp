/*
 * Builds the signature frame as a column: a 40-pixel bar with two buttons and a title, the pad
 * taking all remaining height, and a 32-pixel bar with a hint. barWithBox makes each bar with an
 * inner coloured box that holds its contents, and button makes flat buttons styled to match.
 * Clicks reach the owner only through the two std::function members, which are set after
 * construction; while one is unset, its click does nothing.
 */
#include "records/FrameUnterschrift1.h"

#include "records/UnterschriftFeld.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kBarColour = 0xFF59635B;
constexpr QRgb kWhiteSmoke = 0xFFF5F5F5;

// The inner box is handed back through box so the caller can give it its own layout; the returned
// bar only holds it without margins.
QFrame *barWithBox(QWidget *owner, const char *name, const char *boxName, QFrame *&box, int hoehe)
{
    auto *bar = new QFrame(owner);
    bar->setObjectName(QLatin1String(name));
    bar->setFixedHeight(hoehe);
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    box = new QFrame(bar);
    box->setObjectName(QLatin1String(boxName));
    box->setAutoFillBackground(true);
    // The box fills its background from the palette's Window colour, which is why
    // setAutoFillBackground is needed for the dark bar to show.
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kBarColour));
    pal.setColor(QPalette::WindowText, QColor::fromRgba(kWhiteSmoke));
    pal.setColor(QPalette::ButtonText, QColor::fromRgba(kWhiteSmoke));
    box->setPalette(pal);
    l->addWidget(box);
    return bar;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    // The text colour is also set in the style sheet, since a button's style sheet decides its
    // look in place of the palette.
    b->setStyleSheet(QStringLiteral("QPushButton { color: #F5F5F5; border: none; padding: 4px 10px; }"
                                    "QPushButton:pressed { background: rgba(255,255,255,40); }"));
    return b;
}

} // namespace

TFrameUnterschrift::TFrameUnterschrift(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("FrameUnterschrift1"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    ToolBar1 = barWithBox(this, "ToolBar1", "ColorBox_ToolboxEdit", ColorBox_ToolboxEdit, 40);
    auto *oben = new QHBoxLayout(ColorBox_ToolboxEdit);
    oben->setContentsMargins(4, 0, 4, 0);
    Button_SignCancel = button(ColorBox_ToolboxEdit, "Button_SignCancel", QStringLiteral("Abbrechen"));
    oben->addWidget(Button_SignCancel);
    Label_TopEdit = new QLabel(QStringLiteral("Unterschrift"), ColorBox_ToolboxEdit);
    Label_TopEdit->setObjectName(QStringLiteral("Label_TopEdit"));
    Label_TopEdit->setAlignment(Qt::AlignCenter);
    // Stretch factor 1 gives the title all the room between the buttons, so it sits centred.
    oben->addWidget(Label_TopEdit, 1);
    Button_SignSpeichern = button(ColorBox_ToolboxEdit, "Button_SignSpeichern", QStringLiteral("Speichern"));
    Button_SignSpeichern->setFixedWidth(97);
    oben->addWidget(Button_SignSpeichern);
    l->addWidget(ToolBar1);

    TMSFMXSignatureCapture1 = new TUnterschriftFeld(this);
    TMSFMXSignatureCapture1->setObjectName(QStringLiteral("TMSFMXSignatureCapture1"));
    l->addWidget(TMSFMXSignatureCapture1, 1);

    ToolBar2 = barWithBox(this, "ToolBar2", "ColorBox1", ColorBox1, 32);
    auto *unten = new QHBoxLayout(ColorBox1);
    unten->setContentsMargins(4, 0, 4, 0);
    Label1 = new QLabel(QStringLiteral("Bitte hier unterschreiben"), ColorBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    // A transparent background lets the box's colour show behind the labels.
    for (QLabel *l : {Label_TopEdit, Label1})
        l->setStyleSheet(QStringLiteral("color: #F5F5F5; background: transparent;"));
    unten->addWidget(Label1);
    l->addWidget(ToolBar2);

    // Clicks go through the public click methods, so the owner can trigger the same reports by
    // calling them directly.
    connect(Button_SignCancel, &QPushButton::clicked, this, [this] { Button_SignCancelClick(); });
    connect(Button_SignSpeichern, &QPushButton::clicked, this, [this] { Button_SignSpeichernClick(); });
}

void TFrameUnterschrift::Button_SignCancelClick()
{
    if (NotifySignAbbrechenClick)
        NotifySignAbbrechenClick(this);
}

void TFrameUnterschrift::Button_SignSpeichernClick()
{
    if (NotifySignSpeichernClick)
        NotifySignSpeichernClick(this, TMSFMXSignatureCapture1->Bild());
}
