#pragma once
// A small window beside the main window that shows one text: the value of
// a list entry the user right-clicked. The text can be selected and copied;
// changes are not stored.

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TForm_Textanzeige : public QWidget {
    Q_OBJECT
public:
    explicit TForm_Textanzeige(QWidget *parent = nullptr);

    QString TextFuerAnzeige() const { return FText; }
    void SetTextFuerAnzeige(const QString &v);
    QString TextTitel() const { return FTitel; }
    void SetTextTitel(const QString &v);

    void Button1Click();

    QPushButton *Button1 = nullptr;
    QLabel *Label_top = nullptr;
    QPlainTextEdit *MemoFeld = nullptr;

private:
    QString FText;
    QString FTitel;
};
