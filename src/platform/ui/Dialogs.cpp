#include "platform/ui/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QPointer>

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
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("TARN"), text,
                                QMessageBox::Yes | QMessageBox::No, parent);
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, onAnswer = std::move(onAnswer)](int) {
        if (onAnswer)
            onAnswer(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    box->open();
}

QString Dialogs::choosePictureFile(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Foto auswählen"),
                                        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                        QStringLiteral("Bilder (*.jpg *.jpeg *.png *.bmp *.gif *.webp *.tif *.tiff);;"
                                                       "Alle Dateien (*)"));
}

Dialogs &dialogs()
{
    return *g_current;
}

void setDialogs(Dialogs *d)
{
    g_current = d ? d : &g_default;
}

} // namespace platform::ui
