#pragma once
// The list form's file actions: photos stored with the record shown, the
// signature pad and its picture, and documents opened from the local folder
// or fetched by FTP first. This class owns that work and its state (the
// download under way, the pad, the signature fetches); the form keeps its
// published members and forwards to it. It reads the form's settings,
// widgets and query factory through the form it serves.

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>

class QWidget;
class TFrameUnterschrift;
class TFTPDownload;
class TMeldeWache;
class TSorvantoListe;
struct TFTPZugang;
struct TListenEintrag;

class ListFileActions {
public:
    explicit ListFileActions(TSorvantoListe &Liste);
    ~ListFileActions();
    ListFileActions(const ListFileActions &) = delete;
    ListFileActions &operator=(const ListFileActions &) = delete;

    // Background work ends with the form: the download and the signature
    // fetches are cancelled, and nothing they report reaches it any more.
    void shutDown();

    // The company's folders of signature pictures and of documents.
    QString signatureFolder() const;
    QString documentFolder() const;

    // Photos. A picture file chosen through the dialog interface, read at
    // most at the photo size and stored as a JPEG with its file row.
    void choosePhoto();
    // False (after a German message, with no file and no row left) when
    // the picture cannot be stored or registered.
    bool savePhoto(const QImage &Image);

    // Display and stored name of a new file, both from the one time given.
    void makeFileNames(const QString &Art, const QString &Endung, const QDateTime &Zeit, QString &Anzeigename,
                       QString &Dateiname) const;
    static QString timeStampText(const QDateTime &Zeit);
    // One file table row; false when the insert failed (it throws nothing).
    bool registerFile(const QString &Anzeigename, const QString &Dateiname, bool IstUnterschrift, const QString &Typ,
                      const QString &Ordner, const QDateTime &Zeit);

    // Signatures.
    QString signatureFileName(bool AlsSuchmaske, const QDateTime &Zeit) const;
    void startSignature();
    void saveSignature(const QImage &DieUnterschrift);
    void cancelSignature();
    // Hides the pad (bSpeichern) or removes it.
    void releaseSignaturePad(bool bSpeichern);
    TFrameUnterschrift *signatureFrame() const;
    QWidget *signaturePad() const { return m_signaturePad; }
    bool signatureFetchRunning(const QString &Dateiname) const { return m_signatureFetches.contains(Dateiname); }
    bool findSignatureOnServer(int PLD, int OBJ, QString &Dateiname);
    // Gives the record's signature pictures that a cut save left under their
    // hidden name their final name, where the file table registers it.
    void finishSignatures(int PLD, int OBJ);
    // Fetches the picture of a signature made on another device, once per name.
    void fetchSignature(const QString &CloudName);

    // Documents.
    void openFile(const QString &Pfad);
    void openDocumentEntry(const TListenEintrag &item);
    void startDownload(const QString &Anzeigename, const QString &CloudName, const QString &Ordner);
    void downloadStatus(int Status, qint64 Counter);
    void downloadFinished(const QString &Ordner, const QString &CloudName);
    void stopDownload();
    bool downloadRunning() const;
    // A short note in the bar's place after a download that failed or a
    // document that nothing opened; hidden again by the next download or
    // the user's next click or key in the lists. An empty text hides it.
    void showDownloadNote(const QString &Text);
    // Drops an embedded document view, if one was ever built.
    void dropDocumentView();

private:
    void buildSignatureFrame(QWidget *Layout);
    // Takes back the file row and signing row of a signature whose picture
    // could not take its final name; false when that fails too.
    bool takeBackSignatureRows(const QString &Dateiname, const QUuid &SignierZeile);
    QImage readPicture(const QString &Pfad, QString &Fehler) const;
    bool writeJpeg(const QImage &Bild, const QString &Pfad, QString &Fehler) const;
    QDateTime now() const;
    TFTPZugang ftpAccess() const;
    std::shared_ptr<TMeldeWache> guard();

    TSorvantoListe &m_liste;
    QPointer<TFTPDownload> m_download;
    double m_progressPos = 0;
    QPointer<QWidget> m_signaturePad;
    QWidget *m_documentView = nullptr; // nothing embeds a document view
    QString m_documentName;            // shown name of the document being opened
    std::shared_ptr<TMeldeWache> m_guard;
    QSet<QString> m_signatureFetches;
};
