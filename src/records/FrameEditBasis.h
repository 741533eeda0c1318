#pragma once
// The pattern the six editor frames share: a caption above one input
// control, the field's name and type, its start value, and the report of a
// changed value to the host. A frame stays silent while FeldName is empty, so
// filling its control with the start value reports nothing.
//
// A frame compares the control's value with the value it last reported (with
// the start value before its first report): a value changed back to where it
// started is reported too, and an unchanged one never twice.

#include <QDateTime>
#include <QFrame>
#include <QString>
#include <QVariant>

#include <functional>

class QCheckBox;
class QColor;
class QLabel;
class QVBoxLayout;

// Reports a changed value: Wert is a QString for the text frames, a QDateTime
// for the date and time frames (WertIstNULL true while their check box is
// cleared). Returns true when the value was stored; on false the frame keeps
// its comparison base, so the next leave or commit offers the value again.
using TEditSaveDatenAusFrame =
    std::function<bool(QObject *Sender, const QString &FeldName, int FeldTyp, const QVariant &Wert, bool WertIstNULL)>;
// Asks for the selection list; Sender is the combo frame's edit, whose text
// the host sets to the chosen value.
using TEditZeigeAuswahlliste = std::function<void(QObject *Sender, int DDK_Key, const QString &sCaption)>;
using TSetzeIgnoreAppEvent = std::function<void()>;
using TEditFrameSendIgnoreAppEvent = std::function<void()>;

class TFrameEditBasis : public QFrame {
    Q_OBJECT

public:
    ~TFrameEditBasis() override;

    QLabel *Bezeichnung;

    const QString &FeldName() const { return FFeldName; }
    void setFeldName(const QString &Value) { FFeldName = Value; }
    int FeldTyp() const { return FFeldTyp; }
    virtual void setFeldTyp(int Value) { FFeldTyp = Value; }
    const TEditSaveDatenAusFrame &EditSaveDatenAusFrame() const { return FEditSaveDatenAusFrame; }
    void setEditSaveDatenAusFrame(TEditSaveDatenAusFrame Value) { FEditSaveDatenAusFrame = std::move(Value); }

    // Caption text and colour as the host sets them.
    void BezeichnungSetzen(const QString &Text, const QColor &Farbe);

    // Reports the control's current value as if the user had left the field.
    // False when the host refused the value.
    virtual bool WertUebernehmen() = 0;

    // Commits the frame inside Bereich that holds the keyboard focus, before
    // the editor saves or opens the selection list. True when there is none
    // or its value was taken.
    static bool FokussiertenWertUebernehmen(QWidget *Bereich);

    // Day 0 of stored date values (1899-12-30 00:00): the start value of an
    // empty date field and the date part of a stored time of day.
    static QDateTime TagNull();

protected:
    TFrameEditBasis(int Hoehe, int RandRechts, int AbstandEingabe, QWidget *parent);

    // The column below the caption; subclasses add their input control.
    QVBoxLayout *Inhalt() const { return FInhalt; }

    const QVariant &StartWert() const { return FStartWert; }
    // The value the frame stands at: the last one reported, else the start.
    const QVariant &LetzterWert() const { return FGemeldet ? FGemeldetWert : FStartWert; }
    bool StartIstNULL() const { return FStartIstNULL; }
    // A new start value is also a new comparison base.
    void StartSetzen(const QVariant &Wert, bool IstNULL);

    // Reports Wert unless it equals the comparison base; true when nothing
    // needed reporting or the host took the value.
    bool Melden(const QVariant &Wert, bool WertIstNULL);

    // The check box beside a date or time control: ticked means the field
    // holds a value, cleared means it is empty (NULL).
    QCheckBox *NullCheckBoxErzeugen();
    // A date or time control whose check box is cleared shows its value
    // greyed, so an empty field does not look filled.
    static void LeerAnzeigen(QWidget *Eingabe, bool Leer);
    // The stored value as a date-time; an invalid one for NULL or a value
    // that is no date (that one is logged).
    QDateTime GespeichertAlsDatum(const QVariant &Gespeichert) const;
    // Display formats of the date and time controls: the locale's short
    // date with a four-digit year, the locale's short time.
    static QString DatumsFormat();
    static QString UhrzeitFormat();

private:
    QVBoxLayout *FInhalt;
    QString FFeldName;
    int FFeldTyp = 0;
    TEditSaveDatenAusFrame FEditSaveDatenAusFrame;
    QVariant FStartWert;
    bool FStartIstNULL = false;
    bool FGemeldet = false;
    QVariant FGemeldetWert;
    bool FGemeldetIstNULL = false;
};
