/*
 * Default message boxes and the picture file dialog, reached through a replaceable global:
 * dialogs() hands out whatever setDialogs installed, or a static default instance. A Yes/No
 * question is shown with open() and deletes itself, so its answer arrives through the callback
 * from the finished signal instead of a blocking return.
 */
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTreeView>

namespace platform::ui {

namespace {
Dialogs g_default;
Dialogs *g_current = &g_default;
} // namespace

void Dialogs::showMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("TARN"), text, QMessageBox::Ok, parent);
    box.exec();
}

void Dialogs::askYesNo(QWidget *parent, const QString &text, std::function<void(bool)> onAnswer)
{
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("TARN"), text, QMessageBox::Yes | QMessageBox::No,
                                parent);
    box->setDefaultButton(QMessageBox::No);
    // Deletes the box after finished has run the callback; the lambda's context is the box, so the
    // connection goes with it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, onAnswer = std::move(onAnswer)](int) {
        if (onAnswer)
            onAnswer(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    box->open();
}

QString Dialogs::choosePictureFile(QWidget *parent)
{
    const std::unique_ptr<QFileDialog> dialog = pictureFileDialog(parent);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog->selectedFiles();
    // An accepted dialog with no selection still yields the empty path.
    return files.isEmpty() ? QString() : files.first();
}

QString pictureStartFolder()
{
    // A folder that does not exist would land in the name field as a file
    // name, and "Öffnen" would stay disabled.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

std::unique_ptr<QFileDialog> pictureFileDialog(QWidget *parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, QStringLiteral("Foto auswählen"), pictureStartFolder(),
                                                QStringLiteral("Bilder (*.jpg *.jpeg *.png *.bmp *.gif *.webp *.tif "
                                                               "*.tiff);;Alle Dateien (*)"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->selectFile(QString());
    // Qt's own dialog (where the desktop offers none) sizes its columns for
    // English headers; "Änderungsdatum" and its kin are cut off otherwise.
    if (auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = view->header();
        for (int i = 0; i < header->count(); ++i) {
            // Only widens: a section already wider than its header's hint keeps its size.
            const int needed = header->sectionSizeHint(i);
            if (header->sectionSize(i) < needed)
                header->resizeSection(i, needed);
        }
    }
    // Returned unshown; the caller owns it and chooses between exec() and open().
    return dialog;
}

Dialogs &dialogs()
{
    return *g_current;
}

void setDialogs(Dialogs *d)
{
    // nullptr brings back the static default, so dialogs() never dereferences null.
    g_current = d ? d : &g_default;
}

} // namespace platform::ui
