#pragma once
// The signature frame: a title bar with "Abbrechen" and "Speichern", the pad,
// and a bottom bar asking for the signature. It only reports; its owner
// stores the picture.

#include <QImage>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class TUnterschriftFeld;

// The receiver owns the picture (a copy of the pad as shown).
using TNotifySpeichernClick = std::function<void(QObject *Sender, const QImage &DieUnterschrift)>;
using TNotifyAbbrechenClick = std::function<void(QObject *Sender)>;

class TFrameUnterschrift : public QWidget {
    Q_OBJECT
public:
    explicit TFrameUnterschrift(QWidget *AOwner = nullptr);

    QFrame *ToolBar1 = nullptr, *ColorBox_ToolboxEdit = nullptr;
    QLabel *Label_TopEdit = nullptr;
    QPushButton *Button_SignCancel = nullptr, *Button_SignSpeichern = nullptr;
    TUnterschriftFeld *TMSFMXSignatureCapture1 = nullptr;
    QFrame *ToolBar2 = nullptr, *ColorBox1 = nullptr;
    QLabel *Label1 = nullptr;

    TNotifySpeichernClick NotifySignSpeichernClick;
    TNotifyAbbrechenClick NotifySignAbbrechenClick;
    // Carried for the owner; the frame does not use them.
    int MandantID = 0;
    int PLD_ID = 0;
    int OBJ_ID = 0;

    void Button_SignCancelClick();
    void Button_SignSpeichernClick();
};
