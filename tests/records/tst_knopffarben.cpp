// The picture buttons of the list form's bars take the host's button colour,
// those of the selection page as well as those of the main and the bottom
// bar: drawn white they vanish on a light bar. The two search bars draw
// their buttons alike, in fixed greys.

#include "support/RecordsFixture.h"

#include <QImage>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The colours the icon is drawn in (its opaque pixels), alpha left out.
QSet<QRgb> farbenDesBilds(const QToolButton *k)
{
    QSet<QRgb> farben;
    const QImage bild = k->icon().pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            if (qAlpha(bild.pixel(x, y)) == 255)
                farben << (bild.pixel(x, y) & 0xFFFFFF);
    return farben;
}

} // namespace

class TestKnopfFarben : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordsFixture> m_fx;
    TSorvantoListe *m_f = nullptr;

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RecordsFixture>();
        m_f = m_fx->neueListe();
    }
    void cleanupTestCase() { m_fx.reset(); }

    void knopfFarbe_data()
    {
        QTest::addColumn<QString>("knopf");
        QTest::addColumn<QRgb>("fest"); // 0: the button colour
        for (const char *name : {"Button_Retour", "Button_showSearch", "Button_sortierung", "Button_NEU", "Button_Edit",
                                 "Button_Delete", "Button_Foto", "Button_FotoLibrary", "ImageButtonUnterschrift",
                                 "Button_Funktionen", "Button_AuswahlAbbrechen", "Button_AuswahlSucheToggle"})
            QTest::newRow(name) << QString::fromLatin1(name) << QRgb(0);
        QTest::newRow("btnEdit_AuswahlClear") << QStringLiteral("btnEdit_AuswahlClear") << QRgb(0x808080);
        QTest::newRow("Button_EditAuswahlSucheClear")
            << QStringLiteral("Button_EditAuswahlSucheClear") << QRgb(0x808080);
        QTest::newRow("Image_ScanBarcodeUebersicht") << QStringLiteral("Image_ScanBarcodeUebersicht") << QRgb(0x404040);
        QTest::newRow("Image_ScanBarcodeAuswahl") << QStringLiteral("Image_ScanBarcodeAuswahl") << QRgb(0x404040);
    }

    void knopfFarbe()
    {
        QFETCH(QString, knopf);
        QFETCH(QRgb, fest);
        TSorvantoListe *f = m_f;
        // The demo's colours: blue pictures on beige bars.
        f->Setqxu_ColorHintergrund(0xFFEAEAD1);
        f->Setqxu_ColorButtonText(0xFF2F9FF2);
        auto *k = f->ContainerLayout->findChild<QToolButton *>(knopf);
        QVERIFY(k);
        QCOMPARE(farbenDesBilds(k), QSet<QRgb>{fest ? fest : 0x2F9FF2});

        // A colour set later reaches them as well.
        f->Setqxu_ColorButtonText(0xFF8B008B);
        QCOMPARE(farbenDesBilds(k), QSet<QRgb>{fest ? fest : 0x8B008B});
    }
};

QTEST_MAIN(TestKnopfFarben)
#include "tst_knopffarben.moc"
