// The list form's published names of the file actions; the work is done by
// ListFileActions.

#include "records/ListFormFiles.h"

#include "platform/logging.h"
#include "records/ListFileActions.h"

#include <QWidget>

ListFormFiles::ListFormFiles() = default;

// Defaulted here, where ListFileActions is a complete type because its header is included above.
ListFormFiles::~ListFormFiles() = default;

// folders and the file table

QString ListFormFiles::UnterschriftenPfad() const
{
    return FDateien->signatureFolder();
}

QString ListFormFiles::DokumentePfad() const
{
    return FDateien->documentFolder();
}

// Static and forwards to the static ListFileActions::timeStampText, so it reads no form state and
// can be called without a form.
QString ListFormFiles::ZeitstempelText(const QDateTime &Zeit)
{
    return ListFileActions::timeStampText(Zeit);
}

void ListFormFiles::DateinamenErzeugen(const QString &Art, const QString &Endung, const QDateTime &Zeit,
                                       QString &Anzeigename, QString &Dateiname) const
{
    // Both out names come from the one Zeit, so a file's display name and stored name always carry
    // the same time.
    FDateien->makeFileNames(Art, Endung, Zeit, Anzeigename, Dateiname);
}

bool ListFormFiles::DateiEintragen(const QString &Anzeigename, const QString &Dateiname, bool IstUnterschrift,
                                   const QString &Typ, const QString &Ordner, const QDateTime &Zeit)
{
    // Returns false when the file table insert failed, since registerFile throws nothing; callers
    // must check it.
    return FDateien->registerFile(Anzeigename, Dateiname, IstUnterschrift, Typ, Ordner, Zeit);
}

// photos

void ListFormFiles::Button_FotoClick()
{
    // The camera button reaches the same photo chooser as the library button, by way of
    // PermissionStarteFoto.
    PermissionStarteFoto();
}

void ListFormFiles::Button_FotoLibraryClick()
{
    PermissionStarteFotoLibrary();
}

void ListFormFiles::PermissionStarteFoto()
{
    // No camera on this platform: a picture file stands in for the photo,
    // chosen as from the picture library.
    qCDebug(lcRecords) << "no camera available; a picture file is chosen instead";
    PermissionStarteFotoLibrary();
}

void ListFormFiles::PermissionStarteFotoLibrary()
{
    FDateien->choosePhoto();
}

void ListFormFiles::TakePhotoFromCameraAction1DidFinishTaking(const QImage &Image)
{
    // Camera and library results both end in DateienSpeichereJPG, so a photo is stored the same
    // way whichever way it was taken.
    DateienSpeichereJPG(Image);
}

void ListFormFiles::TakePhotoFromLibraryAction1DidFinishTaking(const QImage &Image)
{
    DateienSpeichereJPG(Image);
}

bool ListFormFiles::DateienSpeichereJPG(const QImage &Image)
{
    // On false, savePhoto has already shown its message and left no file or row behind, so callers
    // need no cleanup.
    return FDateien->savePhoto(Image);
}

// documents

void ListFormFiles::DateiOeffnen(const QString &Pfad)
{
    FDateien->openFile(Pfad);
}

void ListFormFiles::DokumentEintragOeffnen(const TListenEintrag &item)
{
    FDateien->openDocumentEntry(item);
}

bool ListFormFiles::DownloadLaeuft() const
{
    return FDateien->downloadRunning();
}

void ListFormFiles::DateienFTPDownloadStart(const QString &Anzeigename, const QString &CloudName, const QString &Ordner)
{
    FDateien->startDownload(Anzeigename, CloudName, Ordner);
}

void ListFormFiles::FTPDownloadStatus(int Status, qint64 Counter, const QString &sFilenameMitPfad)
{
    // The path is not needed, because downloadStatus tracks only the one download held by
    // FDateien.
    Q_UNUSED(sFilenameMitPfad);
    FDateien->downloadStatus(Status, Counter);
}

void ListFormFiles::DownloadFertig(const QString &Ordner, const QString &CloudName)
{
    FDateien->downloadFinished(Ordner, CloudName);
}

void ListFormFiles::FTPDownloadStoppen()
{
    FDateien->stopDownload();
}

// signatures

QString ListFormFiles::UnterschriftDateiname(bool AlsSuchmaske, const QDateTime &Zeit) const
{
    return FDateien->signatureFileName(AlsSuchmaske, Zeit);
}

TFrameUnterschrift *ListFormFiles::FrameUnterschrift() const
{
    return FDateien->signatureFrame();
}

QWidget *ListFormFiles::UnterschriftLayout() const
{
    // Returns the pad, held through a QPointer, so this is null once the pad widget is gone.
    return FDateien->signaturePad();
}

void ListFormFiles::UnterschriftStarten()
{
    FDateien->startSignature();
}

void ListFormFiles::UnterschriftLayoutFreigeben(bool bSpeichern)
{
    // True only hides the pad; false removes it.
    FDateien->releaseSignaturePad(bSpeichern);
}

void ListFormFiles::UnterschriftAbbrechen(QObject *Sender)
{
    // The sender is ignored, so a cancel from any sender ends the signature.
    Q_UNUSED(Sender);
    FDateien->cancelSignature();
}

void ListFormFiles::UnterschriftSpeichern(QObject *Sender, const QImage &DieUnterschrift)
{
    Q_UNUSED(Sender);
    FDateien->saveSignature(DieUnterschrift);
}

bool ListFormFiles::UnterschriftAufServerSuchen(int PLD, int OBJ, QString &Dateiname)
{
    // Dateiname is an out parameter filled by findSignatureOnServer.
    return FDateien->findSignatureOnServer(PLD, OBJ, Dateiname);
}

void ListFormFiles::UnterschriftVollenden(int PLD, int OBJ)
{
    FDateien->finishSignatures(PLD, OBJ);
}

void ListFormFiles::TaskDownloadFilesVonFTP(const QString &CloudName)
{
    // Repeated calls for a name already being fetched start no second fetch.
    FDateien->fetchSignature(CloudName);
}

bool ListFormFiles::SignaturAbrufLaeuft(const QString &Dateiname) const
{
    // True while a fetch for that exact name is still running.
    return FDateien->signatureFetchRunning(Dateiname);
}
