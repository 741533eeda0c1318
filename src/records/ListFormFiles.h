#pragma once
// The list form's published names of its file actions (photos, signatures,
// documents), each forwarding to ListFileActions, which does the work and
// keeps its state. TSorvantoListe derives from it and creates that worker.

#include <QDateTime>
#include <QImage>
#include <QString>

#include <memory>

class ListFileActions;
class QObject;
class QWidget;
class TFrameUnterschrift;
struct TListenEintrag;

class ListFormFiles {
public:
    // Photos. This platform has no camera: the camera action ends as a
    // cancelled one does. The library is a picture file chosen through the
    // dialog interface.
    void Button_FotoClick();
    void Button_FotoLibraryClick();
    void PermissionStarteFoto();
    void PermissionStarteFotoLibrary();
    void TakePhotoFromCameraAction1DidFinishTaking(const QImage &Image);
    void TakePhotoFromLibraryAction1DidFinishTaking(const QImage &Image);
    // Stores the picture as JPEG and registers it; false (after a German
    // message, with no file and no row left) when that fails.
    bool DateienSpeichereJPG(const QImage &Image);
    // Display and stored name of a new file, both from the one time given.
    void DateinamenErzeugen(const QString &Art, const QString &Endung, const QDateTime &Zeit, QString &Anzeigename,
                            QString &Dateiname) const;
    static QString ZeitstempelText(const QDateTime &Zeit);
    // One file table row; false when the insert failed (it throws nothing).
    bool DateiEintragen(const QString &Anzeigename, const QString &Dateiname, bool IstUnterschrift, const QString &Typ,
                        const QString &Ordner, const QDateTime &Zeit);

    // Signatures.
    void UnterschriftStarten();
    void UnterschriftSpeichern(QObject *Sender, const QImage &DieUnterschrift);
    void UnterschriftAbbrechen(QObject *Sender);
    void UnterschriftLayoutFreigeben(bool bSpeichern);
    QString UnterschriftDateiname(bool AlsSuchmaske, const QDateTime &Zeit) const;
    bool UnterschriftAufServerSuchen(int PLD, int OBJ, QString &Dateiname);
    TFrameUnterschrift *FrameUnterschrift() const;
    QWidget *UnterschriftLayout() const;
    // Whether a signature picture of that name is being fetched.
    bool SignaturAbrufLaeuft(const QString &Dateiname) const;

    // Documents.
    void DateiOeffnen(const QString &Pfad);
    void DokumentEintragOeffnen(const TListenEintrag &item);
    void DateienFTPDownloadStart(const QString &Anzeigename, const QString &CloudName, const QString &Ordner);
    void FTPDownloadStatus(int Status, qint64 Counter, const QString &sFilenameMitPfad);
    void DownloadFertig(const QString &Ordner, const QString &CloudName);
    void FTPDownloadStoppen();
    bool DownloadLaeuft() const;

protected:
    ListFormFiles();
    ~ListFormFiles();

    // The worker the names above forward to. It writes a signature's signing
    // row through the form's journal act.
    std::unique_ptr<ListFileActions> FDateien;
    void TaskDownloadFilesVonFTP(const QString &CloudName);
    void UnterschriftVollenden(int PLD, int OBJ);
    QString UnterschriftenPfad() const;
    QString DokumentePfad() const;
};
