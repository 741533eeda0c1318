#pragma once
// Editor frame for multi-line text (memo, address, long text). Reports when
// the memo loses the focus; Enter starts a new line.
//
// The memo widget holds its text in its own form (line feeds for CR LF, plain
// spaces for non-breaking ones), so a memo is compared in that form with the
// start value as the widget shows it: a memo left untouched reports nothing,
// and an edited one keeps the stored text's CR LF line ends.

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

private:
    QString FStartAngezeigt; // the start value as the memo widget gives it back
    bool FStartMitCRLF = false;
};
