// The look of the date, date-time and time frames follows their check box:
// an empty field (box cleared) shows its value greyed, a set one in the
// ordinary text colour, whichever way the box was changed. Seen both in the
// palette of the line edit that draws the text and in its screenshot.

#include "records/FrameEditDate1.h"
#include "records/FrameEditDateTime1.h"
#include "records/FrameEditTime1.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// The darkest grey level of the text the line edit draws.
int dunkelsterPunkt(QLineEdit *e)
{
    const QImage bild = e->grab().toImage();
    int dunkel = 255;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            dunkel = qMin(dunkel, qGray(bild.pixel(x, y)));
    return dunkel;
}

} // namespace

class TestDatumsRahmen : public QObject {
    Q_OBJECT

private slots:
    void leerUndGesetzt_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("eingabe");
        QTest::newRow("Datum") << "Datum"
                               << "Edit_DateEdit1";
        QTest::newRow("Datum und Uhrzeit") << "DatumZeit"
                                           << "Edit_DateTimeEdit1";
        QTest::newRow("Uhrzeit") << "Zeit"
                                 << "Edit_TimeEdit1";
    }

    void leerUndGesetzt()
    {
        QFETCH(QString, art);
        QFETCH(QString, eingabe);
        QWidget fenster;
        auto *l = new QVBoxLayout(&fenster);
        TFrameEditDatumBasis *rahmen = nullptr;
        if (art == QLatin1String("Datum"))
            rahmen = new TFrameEditDate(&fenster);
        else if (art == QLatin1String("DatumZeit"))
            rahmen = new TFrameEditDateTime(&fenster);
        else
            rahmen = new TFrameEditTime(&fenster);
        l->addWidget(rahmen);
        // The focus elsewhere: no selection, no cursor in the picture.
        auto *anderswo = new QLineEdit(&fenster);
        l->addWidget(anderswo);
        fenster.resize(420, 160);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        auto *box = rahmen->findChild<QAbstractSpinBox *>(eingabe);
        QVERIFY(box);
        auto *text = box->findChild<QLineEdit *>();
        QVERIFY(text);

        const QPalette app = QApplication::palette(box);
        const QColor gesetzt = app.color(QPalette::Active, QPalette::Text);
        const QColor leer = app.color(QPalette::Disabled, QPalette::Text);
        QVERIFY(qGray(leer.rgb()) - qGray(gesetzt.rgb()) > 100);
        auto pruefe = [&](bool istLeer, const char *schritt) {
            anderswo->setFocus();
            QCOMPARE(rahmen->WertIstNULL(), istLeer);
            QVERIFY2(text->palette().color(QPalette::Active, QPalette::Text) == (istLeer ? leer : gesetzt), schritt);
            const int dunkel = dunkelsterPunkt(text);
            // Antialiased glyphs reach their colour in their middle.
            QVERIFY2(istLeer ? dunkel >= qGray(leer.rgb()) - 16 : dunkel <= qGray(gesetzt.rgb()) + 60,
                     qPrintable(QStringLiteral("%1: darkest %2").arg(QLatin1String(schritt)).arg(dunkel)));
        };

        rahmen->StartwertSetzen(QVariant());
        pruefe(true, "stored empty");
        rahmen->CheckBox_Wert->click();
        pruefe(false, "ticked");
        rahmen->CheckBox_Wert->click();
        pruefe(true, "unticked");
        rahmen->StartwertSetzen(QDateTime(QDate(2024, 5, 6), QTime(14, 30)));
        pruefe(false, "stored value");
        rahmen->CheckBox_Wert->click();
        pruefe(true, "value unticked");
        rahmen->CheckBox_Wert->click();
        pruefe(false, "value ticked again");
    }
};

QTEST_MAIN(TestDatumsRahmen)
#include "tst_datumsrahmen.moc"
