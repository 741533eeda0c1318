// The list form's two barcode scanners: no scanner on this platform, so a
// click on a scan image changes nothing and no event arrives; the images
// follow the scan rights; a barcode read elsewhere reaches its search box.

#include "records/PRBarCodeScanner.h"
#include "support/RecordsFixture.h"
#include "support/TestDialogs.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

class TestScanner : public QObject {
    Q_OBJECT

private slots:
    void scanBringtNichts()
    {
        RecordsFixture fx;
        TestDialogs dialoge;
        TSorvantoListe *f = fx.neueListe();
        QVERIFY(f->Image_ScanBarcodeUebersicht->isHidden());
        QVERIFY(f->Image_ScanBarcodeAuswahl->isHidden());
        f->SetQXUScanFunktionAktivListe(true);
        f->SetQXUScanFunktionAktivAuswahl(true);
        QVERIFY(!f->Image_ScanBarcodeUebersicht->isHidden());
        QVERIFY(!f->Image_ScanBarcodeAuswahl->isHidden());

        int ereignisse = 0;
        // Both scanners must be children of the form; each of their three callbacks bumps one
        // shared counter, so any scan, cancel or missing-reader event would show up as a nonzero
        // count.
        for (TPRBarCodeScanner *s : {f->PRBarCodeScanner1, f->PRBarCodeScanner2}) {
            QVERIFY(s && s->parent() == f);
            s->SetOnScanResult([&ereignisse](QObject *, const QString &) { ++ereignisse; });
            s->SetOnScanCanceled([&ereignisse](QObject *) { ++ereignisse; });
            s->SetOnZXingNotInstalled([&ereignisse](QObject *, bool) { ++ereignisse; });
        }
        // A known text in the overview search box, so a click that wrote into it, or cleared it,
        // would be seen.
        f->Edit_AuswahlSearch->setText(QStringLiteral("alt"));
        f->Image_ScanBarcodeUebersicht->click();
        f->Image_ScanBarcodeAuswahl->click();
        // Queued events get delivered before counting, so a scanner answering asynchronously would
        // still be caught.
        QApplication::processEvents();
        QCOMPARE(ereignisse, 0);
        QCOMPARE(f->Edit_AuswahlSearch->text(), QStringLiteral("alt"));
        QVERIFY(f->Edit_AuswahlSuche->text().isEmpty());
        QVERIFY(dialoge.meldungen.isEmpty());

        // Turning the rights off hides both images again, so visibility follows the setters both
        // ways.
        f->SetQXUScanFunktionAktivListe(false);
        f->SetQXUScanFunktionAktivAuswahl(false);
        QVERIFY(f->Image_ScanBarcodeUebersicht->isHidden());
        QVERIFY(f->Image_ScanBarcodeAuswahl->isHidden());
    }

    void handlerUndBarcodeVonAussen()
    {
        // What a scanner would deliver, through the list form's handlers.
        RecordsFixture fx;
        TSorvantoListe *f = fx.neueListe();
        // Scanner 1's result fills Edit_AuswahlSearch and scanner 2's fills Edit_AuswahlSuche;
        // each handler writes only its own box.
        f->PRBarCodeScanner1ScanResult(f->PRBarCodeScanner1, QStringLiteral("4006381333931"));
        QCOMPARE(f->Edit_AuswahlSearch->text(), QStringLiteral("4006381333931"));
        f->PRBarCodeScanner2ScanResult(f->PRBarCodeScanner2, QStringLiteral("X-1"));
        QCOMPARE(f->Edit_AuswahlSuche->text(), QStringLiteral("X-1"));
        // With false the image's "Tag" property stays unset; with true each scanner marks its own
        // image with Tag 1.
        f->PRBarCodeScanner1ZXingNotInstalled(f->PRBarCodeScanner1, false);
        QVERIFY(!f->Image_ScanBarcodeUebersicht->property("Tag").isValid());
        f->PRBarCodeScanner1ZXingNotInstalled(f->PRBarCodeScanner1, true);
        f->PRBarCodeScanner2ZXingNotInstalled(f->PRBarCodeScanner2, true);
        QCOMPARE(f->Image_ScanBarcodeUebersicht->property("Tag").toInt(), 1);
        QCOMPARE(f->Image_ScanBarcodeAuswahl->property("Tag").toInt(), 1);

        // Code 11 routes to the overview box and 12 to the selection box; 13 writes neither, since
        // both still hold "elf" and "zwölf" afterwards.
        f->ScanVerarbeiteBarcode(QStringLiteral("elf"), 11);
        f->ScanVerarbeiteBarcode(QStringLiteral("zwölf"), 12);
        f->ScanVerarbeiteBarcode(QStringLiteral("dreizehn"), 13);
        QCOMPARE(f->Edit_AuswahlSearch->text(), QStringLiteral("elf"));
        QCOMPARE(f->Edit_AuswahlSuche->text(), QStringLiteral("zwölf"));
    }
};

QTEST_MAIN(TestScanner)
#include "tst_scanner.moc"
