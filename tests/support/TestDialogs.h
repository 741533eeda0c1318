#pragma once
// Message boxes and questions of a test: every message and question is
// recorded; a question is answered at once with `antwort` when it is set,
// else it waits in `offen` until beantworte(). Installed for as long as the
// object lives.

#include "platform/ui/Dialogs.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TestDialogs : public platform::ui::Dialogs {
public:
    TestDialogs();
    ~TestDialogs() override;
    TestDialogs(const TestDialogs &) = delete;
    TestDialogs &operator=(const TestDialogs &) = delete;

    void showMessage(QWidget *parent, const QString &text) override;
    void askYesNo(QWidget *parent, const QString &text, std::function<void(bool)> onAnswer) override;

    QString choosePictureFile(QWidget *parent) override;

    // Answers the oldest open question.
    void beantworte(bool ja);

    QStringList meldungen;
    QStringList fragen;
    std::optional<bool> antwort;
    std::vector<std::function<void(bool)>> offen;
    // The answer to the picture file choice ("" = cancelled) and how often it was asked.
    QString bildDatei;
    int bildWahlen = 0;
    // Runs inside showMessage (while the box would be open).
    std::function<void(const QString &)> beiMeldung;
};
