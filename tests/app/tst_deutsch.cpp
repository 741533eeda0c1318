// German all through: Qt's own texts come from Qt's German translation, and
// Return in a login field logs in as "OK" does.

#include "support/MainFormFixture.h"

#include "app/QtTranslation.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestDeutsch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(installGermanQtTranslation(*qApp), "qt6-translations-l10n is not installed"); }

    void nachrichtenknoepfe()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Frage"), QStringLiteral("Wirklich?"),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Ja"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Nein"));
    }

    void kontextmenue()
    {
        QLineEdit edit;
        edit.setText(QStringLiteral("abc"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texte;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texte << a->text().remove(u'&').section(u'\t', 0, 0);
        QVERIFY2(texte.contains(QStringLiteral("Einfügen")), qPrintable(texte.join(u',')));
        QVERIFY2(texte.contains(QStringLiteral("Alles auswählen")), qPrintable(texte.join(u',')));
    }

    // Return in each login field presses "OK" once; while the button is
    // disabled (a login under way) Return does nothing.
    void returnImLoginFeld()
    {
        MainFormFixture fx;
        TMainForm *f = fx.zeige();
        // Without a PIN the login stops at its first check and asks no
        // server, so the button is free again at once.
        f->Edit_FirmaPin->clear();
        f->Edit_FirmaKennwort->setText(QStringLiteral("nord"));
        f->Edit_userKurz->setText(QStringLiteral("Anna"));
        f->Edit_userKennwort->setText(QStringLiteral("pw1"));
        QSignalSpy klicks(f->btn_Einloggen, &QPushButton::clicked);
        const QList<QLineEdit *> felder{f->Edit_FirmaPin, f->Edit_FirmaKennwort, f->Edit_userKurz, f->Edit_userKennwort,
                                        f->Edit_Crypto1,  f->Edit_Crypto2,       f->Edit_Crypto3};
        for (QLineEdit *e : felder) {
            const int vorher = klicks.count();
            QTest::keyClick(e, Qt::Key_Return);
            QCOMPARE(klicks.count(), vorher + 1);
        }
        // The login said so once per press.
        QCOMPARE(fx.dialogs().meldungen.size(), felder.size());
        QCOMPARE(fx.dialogs().meldungen.first(), QStringLiteral("Bitte alle Felder ausfüllen"));

        f->btn_Einloggen->setEnabled(false);
        QTest::keyClick(f->Edit_userKennwort, Qt::Key_Enter);
        QCOMPARE(klicks.count(), felder.size());
        f->btn_Einloggen->setEnabled(true);
        QTest::keyClick(f->Edit_userKennwort, Qt::Key_Enter);
        QCOMPARE(klicks.count(), felder.size() + 1);
    }
};

QTEST_MAIN(TestDeutsch)
#include "tst_deutsch.moc"
