// The picture file dialog of "Fotobibliothek" and "Foto aufnehmen": it opens
// in the user's pictures folder, or in the home folder where there is none,
// never with a folder name typed into its name field, and its list shows its
// German column headers whole.

#include "app/QtTranslation.h"
#include "platform/ui/Dialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

class TestBildDialog : public QObject {
    Q_OBJECT

private:
    QTemporaryDir heim;

private slots:
    void initTestCase()
    {
        QVERIFY2(installGermanQtTranslation(*qApp), "qt6-translations-l10n is not installed");
        // A home of the test's own, without a user-dirs file: the pictures
        // folder is $HOME/Pictures.
        qputenv("HOME", QFile::encodeName(heim.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(heim.filePath(QStringLiteral(".config"))));
    }

    void startordner_data()
    {
        QTest::addColumn<bool>("bilderDa");
        QTest::newRow("Bilderordner fehlt") << false;
        QTest::newRow("Bilderordner da") << true;
    }
    void startordner()
    {
        QFETCH(bool, bilderDa);
        const QString bilder = heim.filePath(QStringLiteral("Pictures"));
        QDir(bilder).removeRecursively();
        if (bilderDa)
            QVERIFY(QDir().mkpath(bilder));
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), bilder);

        const auto dialog = platform::ui::pictureFileDialog(nullptr);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QString erwartet = bilderDa ? bilder : heim.path();
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(erwartet).canonicalPath());
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QCOMPARE(name->text(), QString());

        // A picture there can be chosen and opened.
        QVERIFY(QFile(QDir(erwartet).filePath(QStringLiteral("foto.jpg"))).open(QIODevice::WriteOnly));
        name->setText(QStringLiteral("foto.jpg"));
        auto *knoepfe = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(knoepfe);
        QTRY_VERIFY(knoepfe->button(QDialogButtonBox::Open)->isEnabled());
        QCOMPARE(knoepfe->button(QDialogButtonBox::Open)->text().remove(u'&'), QStringLiteral("Öffnen"));
        QFile::remove(QDir(erwartet).filePath(QStringLiteral("foto.jpg")));
    }

    // Every column of the detail list shows its German header text whole.
    void spaltenbreiten()
    {
        const auto dialog = platform::ui::pictureFileDialog(nullptr);
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto *liste = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(liste);
        QHeaderView *kopf = liste->header();
        QStringList texte;
        for (int i = 0; i < kopf->count(); ++i) {
            if (kopf->isSectionHidden(i))
                continue;
            const QString text = kopf->model()->headerData(i, Qt::Horizontal).toString();
            texte << text;
            // The header's own measure of its text: margins and the room
            // of the sort arrow included.
            QVERIFY2(kopf->sectionSize(i) >= kopf->sectionSizeHint(i),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(text, QString::number(kopf->sectionSize(i)),
                                         QString::number(kopf->sectionSizeHint(i)))));
        }
        QVERIFY2(texte.contains(QStringLiteral("Änderungsdatum")), qPrintable(texte.join(u',')));
    }
};

QTEST_MAIN(TestBildDialog)
#include "tst_bilddialog.moc"
