// Record files: the file table row, photos from the picture library, and
// documents (opening a local copy, the download with its progress bar).

#include "records/SorvantoListe.h"
#include "records/uOpenViewUrl.h"

#include "platform/logging.h"
#include "platform/os.h"
#include "platform/ui/Dialogs.h"
#include "store/Thread.FTPDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QBoxLayout>
#include <QTimer>
#include <QPainter>
#include <QProgressBar>
#include <QSaveFile>
#include <QStackedWidget>
#include <QUuid>
#include <QWidget>

namespace {

// Progress is shown in units of this many bytes.
constexpr qint64 FortschrittEinheit = 10240;

// The stored size of a picture that Qt refuses to decode whole (past its
// allocation limit) in a format that is decoded whole before it is scaled
// (all but JPEG: PNG, TIFF, ...); else an invalid size.
QSize zuGrossZumLesen(const QString &Pfad)
{
    QImageReader leser(Pfad);
    const QSize g = leser.size();
    if (!g.isValid() || leser.format() == "jpeg")
        return {};
    const qint64 bytes = qint64(g.width()) * g.height() * 4;
    return bytes > qint64(QImageReader::allocationLimit()) * 1024 * 1024 ? g : QSize();
}

// The note after a download that did not bring the document; none after
// success or a cancel.
QString DownloadFehlerText(TFTPDownload::TErgebnis Ergebnis, const QString &Anzeigename)
{
    const QString name = Anzeigename.trimmed().isEmpty()
                             ? QStringLiteral("Dokument")
                             : QStringLiteral("Dokument „%1“").arg(Anzeigename.trimmed());
    switch (Ergebnis) {
    case TFTPDownload::TErgebnis::Ok:
    case TFTPDownload::TErgebnis::Abgebrochen:
        return {};
    case TFTPDownload::TErgebnis::KeineVerbindung:
        return QStringLiteral("%1 nicht geladen: keine Verbindung zum FTP-Server.").arg(name);
    case TFTPDownload::TErgebnis::NichtGefunden:
        return QStringLiteral("%1 nicht geladen: auf dem Server nicht vorhanden.").arg(name);
    case TFTPDownload::TErgebnis::Fehler:
        break;
    }
    return QStringLiteral("%1 nicht geladen: die Übertragung ist fehlgeschlagen.").arg(name);
}

} // namespace

// helpers

std::shared_ptr<TMeldeWache> TSorvantoListe::Wache()
{
    if (!FWache)
        FWache = std::make_shared<TMeldeWache>(this);
    return FWache;
}

TFTPZugang TSorvantoListe::FTPZugang() const
{
    TFTPZugang z;
    z.Konto = FFTPKonto;
    z.MandantVerzeichnis = MandantPIN.trimmed();
    z.VerbindenTimeoutMs = FTPVerbindenTimeoutMs;
    z.LeseTimeoutMs = FTPLeseTimeoutMs;
    return z;
}

QImage TSorvantoListe::BildAusDateiLesen(const QString &Pfad, QString &Fehler) const
{
    QImageReader leser(Pfad);
    leser.setAutoTransform(true); // a camera's orientation tag turns the picture upright
    const int max = FotoAktionMaxGroesse();
    // The size as stored, from the header; the orientation tag turns it
    // only after decoding.
    const QSize gespeichert = leser.size();
    if (max > 0 && gespeichert.isValid() && (gespeichert.width() > max || gespeichert.height() > max)) {
        // Decoded straight at the photo's size (JPEG scales while it
        // decodes): a phone picture decoded whole would pass Qt's
        // allocation limit, and cost hundreds of megabytes, only to be
        // scaled down afterwards.
        const bool gedreht = leser.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize gezeigt = (gedreht ? gespeichert.transposed() : gespeichert).scaled(max, max, Qt::KeepAspectRatio);
        leser.setScaledSize(gedreht ? gezeigt.transposed() : gezeigt);
    }
    QImage bild = leser.read();
    if (bild.isNull()) {
        Fehler = leser.errorString();
        return {};
    }
    if (max > 0 && (bild.width() > max || bild.height() > max))
        bild = bild.scaled(max, max, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return bild;
}

bool TSorvantoListe::JpegSchreiben(const QImage &Bild, const QString &Pfad, QString &Fehler) const
{
    // JPEG knows no transparency: a transparent picture is laid onto white
    // rather than onto whatever the encoder makes of the empty pixels.
    QImage flach(Bild.size(), QImage::Format_RGB32);
    flach.fill(Qt::white);
    {
        QPainter p(&flach);
        p.drawImage(0, 0, Bild);
    }
    QSaveFile datei(Pfad);
    if (!datei.open(QIODevice::WriteOnly)) {
        Fehler = datei.errorString();
        return false;
    }
    QImageWriter schreiber(&datei, "jpg");
    if (!schreiber.write(flach)) {
        Fehler = schreiber.errorString();
        datei.cancelWriting();
        return false;
    }
    if (!datei.commit()) {
        Fehler = datei.errorString();
        return false;
    }
    return true;
}

// file table

QString TSorvantoListe::ZeitstempelText(const QDateTime &Zeit)
{
    return Zeit.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

void TSorvantoListe::DateinamenErzeugen(const QString &Art, const QString &Endung, const QDateTime &Zeit,
                                        QString &Anzeigename, QString &Dateiname) const
{
    const QString stempel = ZeitstempelText(Zeit);
    Anzeigename = Art + QLatin1Char('_') + stempel + QLatin1Char('.') + Endung;
    Dateiname = QString::number(ListenID) + QLatin1Char('_') + QString::number(ObjektID) + QLatin1Char('_') + Art
                + QLatin1Char('_') + stempel + QLatin1Char('.') + Endung;
}

bool TSorvantoListe::DateiEintragen(const QString &Anzeigename, const QString &Dateiname, bool IstUnterschrift,
                                    const QString &Typ, const QString &Ordner, const QDateTime &Zeit)
{
    if (TableDateien.isEmpty())
        return true;
    try {
        auto q = QueryHolen();
        q->setSql(QStringLiteral(" insert into ") + TableDateien
                  + QStringLiteral(" (MandantID,DAT_GUID,DAT_PLD_ID,DAT_OBJ_ID,DAT_IstUnterschrift,DAT_Typ,DAT_Filename,"
                                   "DAT_Pfad,DAT_TimeStamp,DAT_LPE_ID,")
                  + QStringLiteral(" DAT_FileNameInCloud,DAT_FTPuploaded)") + QStringLiteral(" VALUES ")
                  + QStringLiteral(" (:MandantID,:DAT_GUID,:DAT_PLD_ID,:DAT_OBJ_ID,:DAT_IstUnterschrift,:DAT_Typ,"
                                   ":DAT_Filename,:DAT_Pfad,:DAT_TimeStamp,:DAT_LPE_ID,")
                  + QStringLiteral(" :DAT_FileNameInCloud,:DAT_FTPuploaded)"));
        q->setParam(QStringLiteral("MandantID"), MandantID);
        q->setParam(QStringLiteral("DAT_GUID"), QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
        q->setParam(QStringLiteral("DAT_PLD_ID"), ListenID);
        q->setParam(QStringLiteral("DAT_OBJ_ID"), ObjektID);
        q->setParam(QStringLiteral("DAT_IstUnterschrift"), IstUnterschrift ? 1 : 0);
        q->setParam(QStringLiteral("DAT_Typ"), Typ);
        q->setParam(QStringLiteral("DAT_Filename"), Anzeigename);
        q->setParam(QStringLiteral("DAT_Pfad"), Ordner);
        q->setParam(QStringLiteral("DAT_TimeStamp"), Zeit);
        q->setParam(QStringLiteral("DAT_LPE_ID"), UserLPE_ID);
        q->setParam(QStringLiteral("DAT_FileNameInCloud"), Dateiname);
        // Company 1 keeps its files on the device: they count as sent.
        q->setParam(QStringLiteral("DAT_FTPuploaded"), MandantID == 1 ? 1 : 0);
        q->execSql();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot register the file" << Dateiname << e.what();
        return false;
    }
}

// photos

void TSorvantoListe::Button_FotoClick()
{
    PermissionStarteFoto();
}

void TSorvantoListe::Button_FotoLibraryClick()
{
    PermissionStarteFotoLibrary();
}

void TSorvantoListe::PermissionStarteFoto()
{
    // No camera on this platform: a picture file stands in for the photo,
    // chosen as from the picture library.
    qCDebug(lcRecords) << "no camera available; a picture file is chosen instead";
    PermissionStarteFotoLibrary();
}

void TSorvantoListe::PermissionStarteFotoLibrary()
{
    const QString pfad = platform::ui::dialogs().choosePictureFile(ContainerLayout);
    if (pfad.isEmpty())
        return; // cancelled
    QString fehler;
    const QImage bild = BildAusDateiLesen(pfad, fehler);
    if (bild.isNull()) {
        qCWarning(lcRecords) << "cannot read the picture" << pfad << fehler;
        QString text = QStringLiteral("Das Bild kann nicht gelesen werden:\n%1").arg(pfad);
        if (const QSize g = zuGrossZumLesen(pfad); g.isValid())
            text += QStringLiteral("\nEs ist zu groß (%1 × %2 Bildpunkte); als JPEG gespeichert lässt es sich lesen.")
                        .arg(QString::number(g.width()), QString::number(g.height()));
        platform::ui::dialogs().showMessage(ContainerLayout, text);
        return;
    }
    TakePhotoFromLibraryAction1DidFinishTaking(bild);
}

void TSorvantoListe::TakePhotoFromCameraAction1DidFinishTaking(const QImage &Image)
{
    DateienSpeichereJPG(Image);
}

void TSorvantoListe::TakePhotoFromLibraryAction1DidFinishTaking(const QImage &Image)
{
    DateienSpeichereJPG(Image);
}

bool TSorvantoListe::DateienSpeichereJPG(const QImage &Image)
{
    const QString ordner = DokumentePfad();
    // One reading of the clock for both names and the row.
    const QDateTime jetzt = FUhr ? FUhr() : QDateTime::currentDateTime();
    QString anzeige, name;
    DateinamenErzeugen(QStringLiteral("Foto"), QStringLiteral("jpg"), jetzt, anzeige, name);
    const QString pfad = QDir(ordner).filePath(name);

    QString fehler;
    if (QXUDateienPfad.isEmpty() || Image.isNull())
        fehler = QStringLiteral("kein Firmenordner oder kein Bild");
    else if (!QDir().mkpath(ordner))
        fehler = QStringLiteral("Ordner %1 kann nicht angelegt werden").arg(ordner);
    if (!fehler.isEmpty() || !JpegSchreiben(Image, pfad, fehler)) {
        qCWarning(lcRecords) << "cannot save the photo" << pfad << fehler;
        platform::ui::dialogs().showMessage(ContainerLayout,
                                            QStringLiteral("Das Foto kann nicht gespeichert werden.\n%1").arg(fehler));
        return false;
    }
    if (!DateiEintragen(anzeige, name, false, QStringLiteral("jpg"), ordner, jetzt)) {
        // A file nobody registered would only be removed by the clean-up later.
        if (!QFile::remove(pfad))
            qCWarning(lcRecords) << "cannot remove the unregistered photo" << pfad;
        platform::ui::dialogs().showMessage(ContainerLayout,
                                            QStringLiteral("Das Foto kann nicht eingetragen werden."));
        return false;
    }
    if (QXUReagiereAufEditSpeichern)
        QXUReagiereAufEditSpeichern(this);
    StarteDatenanzeige(-1, false);
    return true;
}

// documents

void TSorvantoListe::DateiOeffnen(const QString &Pfad)
{
    if (FDateienWebBrowserLayout) {
        delete FDateienWebBrowserLayout;
        FDateienWebBrowserLayout = nullptr;
    }
    // A path the program built, opened as a file URL.
    if (!OpenURL(QUrl::fromLocalFile(QFileInfo(Pfad).absoluteFilePath())))
        qCWarning(lcRecords) << "no application opened" << Pfad;
}

bool TSorvantoListe::DownloadLaeuft() const
{
    return !FThreadDownload.isNull();
}

void TSorvantoListe::DateienFTPDownloadStart(const QString &Anzeigename, const QString &CloudName,
                                             const QString &Ordner)
{
    Q_UNUSED(Anzeigename);
    if (FThreadDownload)
        return;
    if (!TFTPDownload::IstSchlichterDateiname(CloudName)) {
        qCWarning(lcRecords) << "document name" << CloudName << "is not a plain file name; not fetched";
        return;
    }
    DownloadMeldungZeigen(QString());
    // Reports and the completion reach this form only while it exists (the
    // guard drops them afterwards), so they may name it.
    auto ergebnis = std::make_shared<TFTPDownload::TErgebnis>(TFTPDownload::TErgebnis::Fehler);
    TFTPDownload *t = TFTPDownload::CreateFTP(
        CloudName, Ordner, CloudName,
        [this, ergebnis, Anzeigename](int Status, qint64 Counter, const QString &Pfad) {
            FTPDownloadStatus(Status, Counter, Pfad);
            if (Status == 3)
                DownloadMeldungZeigen(DownloadFehlerText(*ergebnis, Anzeigename));
        },
        [this, Ordner, CloudName] { DownloadFertig(Ordner, CloudName); }, Wache());
    t->Zugang = FTPZugang();
    t->ErgebnisMelden = [ergebnis](TFTPDownload::TErgebnis e) { *ergebnis = e; };
    FThreadDownload = t;
    t->start();
}

void TSorvantoListe::DownloadMeldungZeigen(const QString &Text)
{
    auto *meldung = ContainerLayout->findChild<QLabel *>(QStringLiteral("Label_DownloadMeldung"));
    if (!meldung && Text.isEmpty())
        return;
    if (!meldung) {
        // In the bar's place, just below it, in the bar's colours.
        QWidget *eltern = Layout_Progressbar->parentWidget();
        auto *box = eltern ? qobject_cast<QBoxLayout *>(eltern->layout()) : nullptr;
        if (!box) {
            qCWarning(lcRecords) << "no place for the download note:" << Text;
            return;
        }
        meldung = new QLabel(eltern);
        meldung->setObjectName(QStringLiteral("Label_DownloadMeldung"));
        // At least the bar's height; a narrow window wraps the note rather
        // than growing wider for it.
        meldung->setMinimumHeight(Layout_Progressbar->height() > 0 ? Layout_Progressbar->height() : 20);
        meldung->setWordWrap(true);
        meldung->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
        meldung->setContentsMargins(10, 2, 10, 2);
        meldung->setAutoFillBackground(true);
        QPalette pal = meldung->palette();
        pal.setColor(QPalette::Window, QColor(0xEA, 0xEA, 0xD1));
        pal.setColor(QPalette::WindowText, QColor(0x9B, 0x1C, 0x1C));
        meldung->setPalette(pal);
        meldung->setAccessibleName(QStringLiteral("Hinweis zum Dokument"));
        box->insertWidget(box->indexOf(Layout_Progressbar) + 1, meldung);
        auto *uhr = new QTimer(meldung);
        uhr->setObjectName(QStringLiteral("Uhr_DownloadMeldung"));
        uhr->setSingleShot(true);
        uhr->setInterval(8000);
        QObject::connect(uhr, &QTimer::timeout, meldung, &QWidget::hide);
    }
    meldung->setText(Text);
    meldung->setVisible(!Text.isEmpty());
    if (auto *uhr = meldung->findChild<QTimer *>(QStringLiteral("Uhr_DownloadMeldung")); uhr && !Text.isEmpty())
        uhr->start();
}

void TSorvantoListe::FTPDownloadStatus(int Status, qint64 Counter, const QString &sFilenameMitPfad)
{
    Q_UNUSED(sFilenameMitPfad);
    switch (Status) {
    case 1: {
        FProgressPos = 0;
        // A file below one unit still gets a bar with an end.
        ProgressBar1->setRange(0, int(qMax<qint64>(1, Counter / FortschrittEinheit)));
        ProgressBar1->setValue(0);
        Layout_Progressbar->show();
        break;
    }
    case 2:
        FProgressPos = double(Counter / FortschrittEinheit);
        ProgressBar1->setValue(qMin(ProgressBar1->maximum(), int(FProgressPos)));
        break;
    case 3:
        FTPDownloadStoppen();
        Layout_Progressbar->hide();
        break;
    case 4:
        // The thread writes the final name only when the file is complete,
        // so there is nothing partial to remove here.
        FTPDownloadStoppen();
        Layout_Progressbar->hide();
        break;
    default:
        break;
    }
}

void TSorvantoListe::DownloadFertig(const QString &Ordner, const QString &CloudName)
{
    ProgressBar1->setValue(ProgressBar1->maximum());
    DateiOeffnen(QDir(Ordner).filePath(CloudName));
}

void TSorvantoListe::FTPDownloadStoppen()
{
    if (FThreadDownload)
        FThreadDownload->SetCancelDownload(true);
    FThreadDownload = nullptr;
}

void TSorvantoListe::Button_DocViewerCloseClick()
{
    ZeigeTab(TabItem_QXU);
}
