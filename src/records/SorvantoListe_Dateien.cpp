// Record files: the file table row, photos from the picture library, and
// documents (opening a local copy, the download with its progress bar). The
// work is done by ListFileActions; these are the form's published names.

#include "records/ListFileActions.h"
#include "records/SorvantoListe.h"

#include "platform/logging.h"

QString TSorvantoListe::UnterschriftenPfad() const
{
    return FDateien->signatureFolder();
}

QString TSorvantoListe::DokumentePfad() const
{
    return FDateien->documentFolder();
}

// file table

QString TSorvantoListe::ZeitstempelText(const QDateTime &Zeit)
{
    return ListFileActions::timeStampText(Zeit);
}

void TSorvantoListe::DateinamenErzeugen(const QString &Art, const QString &Endung, const QDateTime &Zeit,
                                        QString &Anzeigename, QString &Dateiname) const
{
    FDateien->makeFileNames(Art, Endung, Zeit, Anzeigename, Dateiname);
}

bool TSorvantoListe::DateiEintragen(const QString &Anzeigename, const QString &Dateiname, bool IstUnterschrift,
                                    const QString &Typ, const QString &Ordner, const QDateTime &Zeit)
{
    return FDateien->registerFile(Anzeigename, Dateiname, IstUnterschrift, Typ, Ordner, Zeit);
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
    FDateien->choosePhoto();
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
    return FDateien->savePhoto(Image);
}

// documents

void TSorvantoListe::ResetDokumenteAnzeige()
{
    // Documents open with the default application; an embedded view is
    // never built, but one that existed would go here.
    FDateien->dropDocumentView();
    ZeigeTab(TabItem_QXU);
}

void TSorvantoListe::DateiOeffnen(const QString &Pfad)
{
    FDateien->openFile(Pfad);
}

void TSorvantoListe::DokumentEintragOeffnen(const TListenEintrag &item)
{
    FDateien->openDocumentEntry(item);
}

bool TSorvantoListe::DownloadLaeuft() const
{
    return FDateien->downloadRunning();
}

void TSorvantoListe::DateienFTPDownloadStart(const QString &Anzeigename, const QString &CloudName,
                                             const QString &Ordner)
{
    FDateien->startDownload(Anzeigename, CloudName, Ordner);
}

void TSorvantoListe::DownloadMeldungZeigen(const QString &Text)
{
    FDateien->showDownloadNote(Text);
}

void TSorvantoListe::FTPDownloadStatus(int Status, qint64 Counter, const QString &sFilenameMitPfad)
{
    Q_UNUSED(sFilenameMitPfad);
    FDateien->downloadStatus(Status, Counter);
}

void TSorvantoListe::DownloadFertig(const QString &Ordner, const QString &CloudName)
{
    FDateien->downloadFinished(Ordner, CloudName);
}

void TSorvantoListe::FTPDownloadStoppen()
{
    FDateien->stopDownload();
}

void TSorvantoListe::Button_DocViewerCloseClick()
{
    ZeigeTab(TabItem_QXU);
}
