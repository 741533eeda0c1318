#include "records/FrameEditText1.h"

#include "platform/logging.h"
#include "tables/ListIdsFieldTypes.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace fieldtype = tables::fieldtype;

namespace {
constexpr int kHeight = 64;
constexpr int kHintHeight = 18;

bool isMinus(QChar c)
{
    return c == u'-' || c == QChar(0x2212);
}
} // namespace

const QString TFrameEdit::HinweisKeineZahl =
    QStringLiteral("Keine gültige Zahl – der vorige Wert wurde wiederhergestellt.");

TFrameEdit::TFrameEdit(QWidget *parent)
    : TFrameEditBasis(kHeight, 20, 0, parent), Edit_Wert(new QLineEdit(this)), Label_Hinweis(new QLabel(this))
{
    Edit_Wert->setObjectName(QStringLiteral("Edit_Wert"));
    Edit_Wert->setFixedHeight(25);
    Bezeichnung->setBuddy(Edit_Wert);
    Inhalt()->addWidget(Edit_Wert);
    Label_Hinweis->setObjectName(QStringLiteral("Label_Hinweis"));
    Label_Hinweis->setFixedHeight(kHintHeight);
    QFont hf = Label_Hinweis->font();
    hf.setPixelSize(11);
    Label_Hinweis->setFont(hf);
    Label_Hinweis->setStyleSheet(QStringLiteral("color: #C0392B;"));
    Label_Hinweis->hide();
    Inhalt()->addWidget(Label_Hinweis);
    Inhalt()->addStretch();
    // Enter and leaving the field both end an input.
    connect(Edit_Wert, &QLineEdit::editingFinished, this, &TFrameEdit::Edit_WertValidate);
    // Typing again is the answer to the hint.
    connect(Edit_Wert, &QLineEdit::textEdited, this, [this] { HinweisZeigen(false); });
}

void TFrameEdit::HinweisZeigen(bool Zeigen)
{
    if (Zeigen == !Label_Hinweis->isHidden())
        return;
    Label_Hinweis->setText(Zeigen ? HinweisKeineZahl : QString());
    Label_Hinweis->setVisible(Zeigen);
    Label_Hinweis->setAccessibleDescription(Label_Hinweis->text());
    setFixedHeight(Zeigen ? kHeight + kHintHeight : kHeight);
}

void TFrameEdit::setFeldTyp(int Value)
{
    TFrameEditBasis::setFeldTyp(Value);
    switch (Value) {
    case fieldtype::Integer:
        Edit_Wert->setInputMethodHints(Qt::ImhDigitsOnly);
        break;
    case fieldtype::Decimal:
        Edit_Wert->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        break;
    case fieldtype::Phone:
        Edit_Wert->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        break;
    case fieldtype::Email:
        Edit_Wert->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        break;
    case fieldtype::Web:
        Edit_Wert->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        break;
    default:
        break;
    }
}

void TFrameEdit::StartwertSetzen(const QString &Text)
{
    Edit_Wert->setText(Text);
    setFeldWertStart(Text);
}

void TFrameEdit::Edit_WertValidate()
{
    WertUebernehmen();
}

bool TFrameEdit::WertUebernehmen()
{
    if (FeldName().isEmpty())
        return true;
    const QString text = Edit_Wert->text();
    // An untouched start text is not rewritten by the filter.
    if (text == FeldWertStart())
        return Melden(text, false);
    QString gefiltert;
    if (!TypFilter(text, FeldTyp(), gefiltert)) {
        // The typed text is not taken: the field stands at its last value
        // again, which is what the journal holds, and the user is told why.
        // The editor's save stops here, so the hint is seen.
        Edit_Wert->setText(LetzterWert().toString());
        HinweisZeigen(true);
        return false;
    }
    HinweisZeigen(false);
    if (gefiltert != text)
        Edit_Wert->setText(gefiltert);
    return Melden(gefiltert, false);
}

bool TFrameEdit::TypFilter(const QString &Text, int FeldTyp, QString &Ergebnis)
{
    if (FeldTyp != fieldtype::Integer && FeldTyp != fieldtype::Decimal) {
        Ergebnis = Text;
        return true;
    }
    // A credit typed as "-250,75" stays a credit: the sign goes with it.
    const QString getrimmt = Text.trimmed();
    const bool negativ = !getrimmt.isEmpty() && isMinus(getrimmt.front());
    QString kept;
    for (const QChar c : Text) {
        if ((c >= u'0' && c <= u'9') || (FeldTyp == fieldtype::Decimal && (c == u'.' || c == u',')))
            kept += c;
    }
    if (FeldTyp == fieldtype::Integer) {
        Ergebnis = negativ && !kept.isEmpty() ? QLatin1Char('-') + kept : kept;
        return true;
    }

    if (getrimmt.isEmpty()) {
        // A cleared decimal field holds 0.
        Ergebnis = ZahlText(0);
        return true;
    }
    double wert = 0;
    if (!ZahlLesen(kept, wert)) {
        // Typed with the other separator ("1.5" where the comma is the
        // decimal separator, "1,5" where it is the point): read it as the
        // decimal separator; what still does not read is 0.
        const QString dezimal = QLocale().decimalPoint();
        QString getauscht = kept;
        if (dezimal != QLatin1String("."))
            getauscht.replace(u'.', dezimal);
        if (dezimal != QLatin1String(","))
            getauscht.replace(u',', dezimal);
        if (!ZahlLesen(getauscht, wert))
            return false;
    }
    Ergebnis = ZahlText(negativ ? -wert : wert);
    return true;
}

bool TFrameEdit::ZahlLesen(const QString &Text, double &Wert)
{
    bool ok = false;
    const double d = QLocale().toDouble(Text.trimmed(), &ok);
    if (ok)
        Wert = d;
    return ok;
}

QString TFrameEdit::ZahlText(double Wert)
{
    // Digits as the C locale writes them, the locale's decimal separator.
    QString text = QString::number(Wert, 'f', QLocale::FloatingPointShortest);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(u'.', QLocale().decimalPoint());
}
