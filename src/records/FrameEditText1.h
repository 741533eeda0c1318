#pragma once
// Editor frame for a single-line value: text, integer, decimal number,
// phone, e-mail and web address. Reports when the user leaves the field or
// presses Enter; integer and decimal fields are filtered first. A decimal
// text that reads as no number is refused: the field shows its last value
// again, a hint below it says why, and nothing is reported.

#include "records/FrameEditBasis.h"

class QLabel;
class QLineEdit;

class TFrameEdit : public TFrameEditBasis {
    Q_OBJECT

public:
    explicit TFrameEdit(QWidget *parent = nullptr);

    QLineEdit *Edit_Wert;
    // The hint shown below the field after a refused number; hidden otherwise.
    QLabel *Label_Hinweis;
    static const QString HinweisKeineZahl;

    QString FeldWertStart() const { return StartWert().toString(); }
    void setFeldWertStart(const QString &Value) { StartSetzen(Value, false); }
    // Also picks the input hints of the field type (number pad, e-mail, URL).
    void setFeldTyp(int Value) override;

    // Shows Text and makes it the start value.
    void StartwertSetzen(const QString &Text);

    bool WertUebernehmen() override;

    // What the field keeps of a typed text, in Ergebnis: type 3 only the
    // digits, type 4 digits, "." and "," read as a number and written back
    // in the locale's form; both keep a leading minus. Other types keep the
    // text as it is. False when a type 4 text reads as no number (an empty
    // one is 0); Ergebnis is then unchanged.
    static bool TypFilter(const QString &Text, int FeldTyp, QString &Ergebnis);
    // A number in the default locale's form, well-formed grouping accepted
    // ("5.678,30" under German rules). False for anything else.
    static bool ZahlLesen(const QString &Text, double &Wert);
    // The default locale's form of a number without group separators and
    // without exponent ("5678,25", "12"): the start text of a number field.
    static QString ZahlText(double Wert);

public slots:
    void Edit_WertValidate();

private:
    void HinweisZeigen(bool Zeigen);
};
