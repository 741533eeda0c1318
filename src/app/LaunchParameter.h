#pragma once
// The launch parameter of the sibling apps: "sorvanto://" and a text
// scrambled with the standard keys, whose plain form is a caller code
// ("KELD" or "NAVELO") and parts separated by "|". KELD asks for one of its
// objects as a record; NAVELO passes a whole login and the record to open
// after it.
//
// The parameter comes from outside: any text may arrive. It is refused when
// it is too long or does not unscramble to a caller code; numbers that are
// no numbers count as 0. Its plain text holds passwords and never reaches a
// log line or the log page.
//
// Besides the reading, the argument of the program's own start and how many
// parameters were handed on to be handled.

#include <QString>
#include <QStringList>

class LaunchParameter {
public:
    // Parameters longer than this are refused unread.
    static constexpr int MaxLength = 4096;

    enum class Outcome { Accepted, TooLong, NoCaller };
    struct Reading {
        Outcome Ergebnis = Outcome::NoCaller;
        QString Code;      // "KELD" or "NAVELO" when accepted
        QStringList Teile; // the plain text's parts, the code's part first
    };
    // Unscrambles a parameter; a refusal is logged by its length only.
    static Reading read(const QString &Parameter);
    // The value of a key in the parts of a plain parameter text: the last
    // part that begins with the key character, without it; empty when none.
    static QString value(const QStringList &Teile, const QString &Schluessel);
    // A key's value as a number; 0 when missing, not a number or below 0.
    static int number(const QStringList &Teile, const QString &Schluessel);

    // The first command-line argument, as the window's first show sees it.
    // Taken from the program's arguments unless a caller (a test) sets it.
    QString argument() const;
    void setArgument(const QString &Argument);

    // Count of parameters handed on to be handled.
    int Anzahl = 0;

private:
    bool m_argumentSet = false;
    QString m_argument;
};
