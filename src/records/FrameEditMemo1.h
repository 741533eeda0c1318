#pragma once
// Editor frame for multi-line text (memo, address, long text). Reports when
// the memo loses the focus; Enter starts a new line.

#include "records/FrameEditBasis.h"

class QPlainTextEdit;

class TFrameMemo : public TFrameEditBasis {
    Q_OBJECT

public:
    explicit TFrameMemo(QWidget *parent = nullptr);

    QPlainTextEdit *EditMemo;

    QString FeldWertStart() const { return StartWert().toString(); }
    void setFeldWertStart(const QString &Value) { StartSetzen(Value, false); }

    // Shows Text and makes it the start value.
    void StartwertSetzen(const QString &Text);

    bool WertUebernehmen() override;

public slots:
    void EditMemoExit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
