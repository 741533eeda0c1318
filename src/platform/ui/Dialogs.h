#pragma once
// Message boxes of the program go through one object, so tests can answer
// them: synchronous error and information boxes, and asynchronous Yes/No
// questions (No the default) whose answer a callback handles, and the
// choice of a picture file.

#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace platform::ui {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a message and returns when it was closed.
    virtual void showMessage(QWidget *parent, const QString &text);
    // Asks a Yes/No question; the answer (true = Yes) reaches onAnswer later,
    // on the main thread. No is the default button.
    virtual void askYesNo(QWidget *parent, const QString &text, std::function<void(bool)> onAnswer);
    // Lets the user pick a picture file; the path, or "" when cancelled.
    virtual QString choosePictureFile(QWidget *parent);
};

// The picture file dialog as choosePictureFile shows it, not yet shown:
// opened in the user's pictures folder, or the home folder where there is
// none, with an empty name field and its list's columns wide enough for
// their headers.
std::unique_ptr<QFileDialog> pictureFileDialog(QWidget *parent);
// The folder that dialog starts in.
QString pictureStartFolder();

// The dialogs in use; a test may install its own (nullptr restores the default).
Dialogs &dialogs();
void setDialogs(Dialogs *d);

} // namespace platform::ui
