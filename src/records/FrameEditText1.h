#pragma once
// Editor frame for a single-line value: text, integer, decimal number,
// phone, e-mail and web address. Reports when the user leaves the field or
// presses Enter; integer and decimal fields are filtered first.

#include "records/FrameEditBasis.h"

class QLineEdit;

class TFrameEdit : public TFrameEditBasis {
    Q_OBJECT

public:
    explicit TFrameEdit(QWidget *parent = nullptr);

    QLineEdit *Edit_Wert;

    QString FeldWertStart() const { return StartWert().toString(); }
    void setFeldWertStart(const QString &Value) { StartSetzen(Value, false); }
    // Also picks the input hints of the field type (number pad, e-mail, URL).
    void setFeldTyp(int Value) override;

    // Shows Text and makes it the start value.
    void StartwertSetzen(const QString &Text);

    bool WertUebernehmen() override;

    // What the field keeps of a typed text: type 3 only the digits, type 4
    // digits, "." and "," read as a number and written back in the locale's
    // form; other types the text as it is.
    static QString TypFilter(const QString &Text, int FeldTyp);
    // A number in the default locale's form, well-formed grouping accepted
    // ("5.678,30" under German rules). False for anything else.
    static bool ZahlLesen(const QString &Text, double &Wert);
    // The default locale's form of a number without group separators and
    // without exponent ("5678,25", "12"): the start text of a number field.
    static QString ZahlText(double Wert);

public slots:
    void Edit_WertValidate();
};
