#pragma once
// Editor frame for a value from a selection list, typed too when the host
// enables the edit. Reports when a changed text is committed (Enter,
// leaving the field) and when the selection list writes the chosen value.

#include "records/FrameEditBasis.h"

class QLineEdit;
class QToolButton;

class TFrameEditCombo : public TFrameEditBasis {
    Q_OBJECT

public:
    explicit TFrameEditCombo(QWidget *parent = nullptr);

    QToolButton *Button1;
    QLineEdit *Edit_ComboEdit;

    QString FeldWertStart() const { return StartWert().toString(); }
    void setFeldWertStart(const QString &Value) { StartSetzen(Value, false); }
    const TSetzeIgnoreAppEvent &SetzeIgnoreAppEvent() const { return FSetzeIgnoreAppEvent; }
    void setSetzeIgnoreAppEvent(TSetzeIgnoreAppEvent Value) { FSetzeIgnoreAppEvent = std::move(Value); }
    int DropDownKEY() const { return FDropDownKEY; }
    void setDropDownKEY(int Value) { FDropDownKEY = Value; }
    const TEditZeigeAuswahlliste &EditZeigeAuswahlListe() const { return FEditZeigeAuswahlListe; }
    void setEditZeigeAuswahlListe(TEditZeigeAuswahlliste Value) { FEditZeigeAuswahlListe = std::move(Value); }

    // Shows Text and makes it the start value.
    void StartwertSetzen(const QString &Text);

    bool WertUebernehmen() override;

public slots:
    void Edit_ComboEditChange();
    void Button1Click();
    void FrameClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void AuswahllisteAnfordern();

    TSetzeIgnoreAppEvent FSetzeIgnoreAppEvent;
    int FDropDownKEY = 0;
    TEditZeigeAuswahlliste FEditZeigeAuswahlListe;
};
