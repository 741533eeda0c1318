// Photos on the list form with the real store: pictures of phone size and
// larger than Qt decodes whole, and the camera button where there is no
// camera.

#include "records/ListenModell.h"
#include "support/GrosseBilder.h"
#include "support/ListenKlick.h"
#include "support/ModellZeilen.h"
#include "support/RecordsFixture.h"
#include "support/TestDialogs.h"
#include "support/Testdatei.h"

#include <QDir>
#include <QImageReader>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

const QDateTime kJetzt(QDate(2024, 3, 5), QTime(14, 7, 9, 123));

} // namespace

class tst_fotos : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RecordsFixture> fx;
    std::unique_ptr<TestDialogs> dialoge;
    TSorvantoListe *f = nullptr;
    QStringList rufe;
    QTemporaryDir bilder;

    QString dokumente() const { return QDir(f->QXUDateienPfad).filePath(QStringLiteral("Dokumente")); }
    int zahl(const QString &sql) { return fx->store().value(sql).toInt(); }
    void zumDetail(const QString &kunde)
    {
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, kunde));
        QVERIFY(!f->bListenAnsicht);
    }
    QString bildDatei(int b, int h)
    {
        QImage bild(b, h, QImage::Format_RGB32);
        bild.fill(QColor(20, 90, 160));
        const QString pfad =
            bilder.filePath(QStringLiteral("bild_%1x%2.png").arg(QString::number(b), QString::number(h)));
        bild.save(pfad);
        return pfad;
    }

private slots:
    void init()
    {
        fx = std::make_unique<RecordsFixture>();
        fx->demo();
        dialoge = std::make_unique<TestDialogs>();
        f = fx->neueListe();
        f->FUhr = [] { return kJetzt; };
        rufe.clear();
        f->QXUReagiereAufEditSpeichern = [this](QObject *) { rufe << QStringLiteral("speichern"); };
    }
    void cleanup()
    {
        fx->listeFreigeben();
        f = nullptr;
        dialoge.reset();
        fx.reset();
    }

    // No camera here: "Foto aufnehmen" asks for a picture file as
    // "Fotobibliothek" does and stores the chosen one as a photo.
    void fotoOhneKamera()
    {
        zumDetail(QStringLiteral("Müller GmbH"));
        dialoge->bildDatei = bildDatei(640, 480);
        QTest::mouseClick(f->Button_Foto, Qt::LeftButton);
        QCOMPARE(dialoge->bildWahlen, 1);
        QVERIFY2(dialoge->meldungen.isEmpty(), qPrintable(dialoge->meldungen.join('|')));
        QCOMPARE(fx->store().rows("select DAT_FileName, DAT_IstUnterschrift from QXU_Dateien"),
                 (QList<QVariantList>{{"Foto_20240305140709123.jpg", 0}}));
        QCOMPARE(QImage(QDir(dokumente()).filePath(QStringLiteral("10_1_Foto_20240305140709123.jpg"))).size(),
                 QSize(640, 480));
        QCOMPARE(rufe, QStringList{QStringLiteral("speichern")});
    }
    // A photo from "Fotobibliothek" lands at the end of "Dokumente", below
    // what a short list shows: the list scrolls to it.
    void fotoKommtInSicht()
    {
        fx->listeFreigeben();
        f = fx->neueListe(true, QSize(480, 260));
        f->FUhr = [] { return kJetzt; };
        zumDetail(QStringLiteral("Müller GmbH"));
        QListView *liste = f->ListView_Rechts;
        QCOMPARE(liste->verticalScrollBar()->value(), 0);
        dialoge->bildDatei = bildDatei(640, 480);
        QTest::mouseClick(f->Button_FotoLibrary, Qt::LeftButton);
        QVERIFY2(dialoge->meldungen.isEmpty(), qPrintable(dialoge->meldungen.join('|')));

        // The entry of the stored file, found by its name in the model.
        int neu = -1;
        for (int i = 0; i < f->ModellRechts()->Count(); ++i)
            if (f->ModellRechts()->Eintrag(i).TextFeldnameID == QLatin1String("10_1_Foto_20240305140709123.jpg"))
                neu = i;
        QVERIFY(neu >= 0);
        const QRect stelle = liste->visualRect(f->ModellRechts()->index(neu));
        QVERIFY(liste->verticalScrollBar()->value() > 0); // it was below the part shown
        QVERIFY2(liste->viewport()->rect().contains(stelle),
                 qPrintable(QStringLiteral("entry at %1..%2, list shows 0..%3")
                                .arg(stelle.top())
                                .arg(stelle.bottom())
                                .arg(liste->viewport()->height())));
        if (const QString bilder = qEnvironmentVariable("SORVANTO_SCREENSHOTS"); !bilder.isEmpty())
            f->ContainerLayout->grab().save(bilder + QStringLiteral("/foto_in_sicht.png"));
    }

    // Phone-sized and larger pictures, past what Qt decodes whole, are read
    // already scaled to the photo size (turned by their orientation tag)
    // and become photos as small ones do. A picture that cannot be scaled
    // while decoding and is too large to decode whole says so.
    void grosseBilder_data()
    {
        QTest::addColumn<QSize>("quelle");
        QTest::addColumn<int>("orientierung");
        QTest::addColumn<QSize>("gespeichert");
        QTest::newRow("8000x6000") << QSize(8000, 6000) << 1 << QSize(2048, 1536);
        QTest::newRow("8000x6000 hochkant getaggt") << QSize(8000, 6000) << 6 << QSize(1536, 2048);
        QTest::newRow("100 Megapixel") << QSize(10000, 10000) << 1 << QSize(2048, 2048);
        QTest::newRow("PNG 20000x20000") << QSize(20000, 20000) << 0 << QSize();
    }
    void grosseBilder()
    {
        QFETCH(QSize, quelle);
        QFETCH(int, orientierung);
        QFETCH(QSize, gespeichert);
        zumDetail(QStringLiteral("Müller GmbH"));
        const bool png = orientierung == 0;
        dialoge->bildDatei = bilder.filePath(png ? QStringLiteral("gross.png") : QStringLiteral("gross.jpg"));
        QVERIFY(testdatei::schreiben(dialoge->bildDatei,
                                     png ? testdatei::pngKopf(quelle.width(), quelle.height())
                                         : testdatei::grauesJpeg(quelle.width(), quelle.height(), orientierung)));
        QCOMPARE(QImageReader(dialoge->bildDatei).size(), quelle);
        QTest::mouseClick(f->Button_FotoLibrary, Qt::LeftButton);
        const QString pfad = QDir(dokumente()).filePath(QStringLiteral("10_1_Foto_20240305140709123.jpg"));
        if (png) {
            QCOMPARE(dialoge->meldungen.size(), 1);
            QVERIFY2(dialoge->meldungen.first().startsWith(QStringLiteral("Das Bild kann nicht gelesen werden"))
                         && dialoge->meldungen.first().contains(QStringLiteral("zu groß (20000 × 20000")),
                     qPrintable(dialoge->meldungen.first()));
            QVERIFY(!QFileInfo::exists(pfad));
            QCOMPARE(zahl("select count(*) from QXU_Dateien"), 0);
            return;
        }
        QVERIFY2(dialoge->meldungen.isEmpty(), qPrintable(dialoge->meldungen.join('|')));
        const QImage bild(pfad);
        QCOMPARE(bild.size(), gespeichert);
        QCOMPARE(qGray(bild.pixel(bild.width() / 2, bild.height() / 2)) / 8, 128 / 8); // the grey itself
        QCOMPARE(zahl("select count(*) from QXU_Dateien where DAT_IstUnterschrift = 0"), 1);
    }
};

QTEST_MAIN(tst_fotos)
#include "tst_fotos.moc"
