#include "records/FrameEditText1.h"

#include "platform/logging.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

TFrameEdit::TFrameEdit(QWidget *parent) : TFrameEditBasis(64, 20, 0, parent), Edit_Wert(new QLineEdit(this))
{
    Edit_Wert->setObjectName(QStringLiteral("Edit_Wert"));
    Edit_Wert->setFixedHeight(25);
    Bezeichnung->setBuddy(Edit_Wert);
    Inhalt()->addWidget(Edit_Wert);
    Inhalt()->addStretch();
    // Enter and leaving the field both end an input.
    connect(Edit_Wert, &QLineEdit::editingFinished, this, &TFrameEdit::Edit_WertValidate);
}

void TFrameEdit::setFeldTyp(int Value)
{
    TFrameEditBasis::setFeldTyp(Value);
    switch (Value) {
    case 3:
        Edit_Wert->setInputMethodHints(Qt::ImhDigitsOnly);
        break;
    case 4:
        Edit_Wert->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        break;
    case 8:
        Edit_Wert->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        break;
    case 9:
        Edit_Wert->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        break;
    case 10:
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
    const QString gefiltert = TypFilter(text, FeldTyp());
    if (gefiltert != text)
        Edit_Wert->setText(gefiltert);
    return Melden(gefiltert, false);
}

QString TFrameEdit::TypFilter(const QString &Text, int FeldTyp)
{
    if (FeldTyp != 3 && FeldTyp != 4)
        return Text;
    QString kept;
    for (const QChar c : Text) {
        if ((c >= u'0' && c <= u'9') || (FeldTyp == 4 && (c == u'.' || c == u',')))
            kept += c;
    }
    if (FeldTyp == 3)
        return kept;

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
        if (!ZahlLesen(getauscht, wert)) {
            qCDebug(lcRecords) << "decimal field: typed text is no number, taken as 0";
            wert = 0;
        }
    }
    return ZahlText(wert);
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
