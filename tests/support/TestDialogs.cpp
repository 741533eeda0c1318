/*
 * Records every message, yes/no question and picture-file request, installing itself for its
 * lifetime; a question is answered at once from antwort or its callback is queued in offen.
 */
#include "support/TestDialogs.h"

TestDialogs::TestDialogs()
{
    platform::ui::setDialogs(this);
}

TestDialogs::~TestDialogs()
{
    platform::ui::setDialogs(nullptr);
}

void TestDialogs::showMessage(QWidget *, const QString &text)
{
    meldungen << text;
    if (beiMeldung)
        beiMeldung(text);
}

void TestDialogs::askYesNo(QWidget *, const QString &text, std::function<void(bool)> onAnswer)
{
    fragen << text;
    if (antwort)
        onAnswer(*antwort);
    else
        offen.push_back(std::move(onAnswer));
}

void TestDialogs::beantworte(bool ja)
{
    if (offen.empty())
        return;
    // The callback is moved out and erased before it runs, so one that asks a new question appends
    // behind the rest.
    auto f = std::move(offen.front());
    offen.erase(offen.begin());
    f(ja);
}

QString TestDialogs::choosePictureFile(QWidget *)
{
    ++bildWahlen;
    return bildDatei;
}
