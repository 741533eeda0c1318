#include "records/ListFileActions.h"

#include "records/FrameUnterschrift1.h"
#include "records/ListenModell.h"
#include "records/SorvantoListe.h"
#include "records/uOpenViewUrl.h"

#include "platform/TransactionHolder.h"
#include "platform/logging.h"
#include "platform/os.h"
#include "platform/privatefiles.h"
#include "platform/tsan.h"
#include "platform/ui/Dialogs.h"
#include "store/EditJournal.h"
#include "store/Thread.FTPDownload.h"
#include "store/UnfertigeDatei.h"
#include "tables/ListIdsFieldTypes.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QSaveFile>
#include <QWidget>

using platform::sql::Transaction;
using platform::sql::TransactionHolder;

namespace {

// Progress is shown in units of this many bytes.
constexpr qint64 kProgressUnit = 10240;

// The stored size of a picture that Qt refuses to decode whole (past its
// allocation limit) in a format that is decoded whole before it is scaled
// (all but JPEG: PNG, TIFF, ...); else an invalid size.
QSize tooLargeToRead(const QString &Pfad)
{
    QImageReader leser(Pfad);
    const QSize g = leser.size();
    if (!g.isValid() || leser.format() == "jpeg")
        return {};
    const qint64 bytes = qint64(g.width()) * g.height() * 4;
    return bytes > qint64(QImageReader::allocationLimit()) * 1024 * 1024 ? g : QSize();
}

// Hides the document note at the user's next click or key in the lists.
class NoteDismisser : public QObject {
public:
    explicit NoteDismisser(QWidget *note) : QObject(note), m_note(note) {}

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::KeyPress)
            m_note->hide();
        return QObject::eventFilter(obj, ev);
    }

private:
    QWidget *m_note;
};

// The note when nothing opened a document: it names the file and its
// folder, so that the user can open it by hand.
QString notOpenedText(const QString &Anzeigename, const QString &Pfad)
{
    const QFileInfo datei(Pfad);
    const QString name = Anzeigename.isEmpty() ? datei.fileName() : Anzeigename;
    QString text = QStringLiteral("Dokument „%1“ nicht geöffnet: kein Programm dafür gefunden. ").arg(name);
    if (name == datei.fileName())
        text += QStringLiteral("Es liegt im Ordner „%1“ ").arg(QDir::toNativeSeparators(datei.absolutePath()));
    else
        text += QStringLiteral("Es liegt als „%1“ im Ordner „%2“ ")
                    .arg(datei.fileName(), QDir::toNativeSeparators(datei.absolutePath()));
    return text + QStringLiteral("und kann dort von Hand geöffnet werden.");
}

// The note after a download that did not bring the document; none after
// success or a cancel.
QString downloadFailureText(TFTPDownload::TErgebnis Ergebnis, const QString &Anzeigename)
{
    const QString name = Anzeigename.trimmed().isEmpty() ? QStringLiteral("Dokument")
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

ListFileActions::ListFileActions(TSorvantoListe &Liste) : m_liste(Liste) {}

ListFileActions::~ListFileActions() = default;

void ListFileActions::shutDown()
{
    stopDownload();
    if (m_guard)
        m_guard->Abmelden();
}

// helpers

std::shared_ptr<TMeldeWache> ListFileActions::guard()
{
    if (!m_guard)
        m_guard = std::make_shared<TMeldeWache>(&m_liste);
    return m_guard;
}

TFTPZugang ListFileActions::ftpAccess() const
{
    TFTPZugang z;
    z.Konto = m_liste.FFTPKonto;
    z.MandantVerzeichnis = m_liste.MandantPIN.trimmed();
    z.VerbindenTimeoutMs = m_liste.FTPVerbindenTimeoutMs;
    z.LeseTimeoutMs = m_liste.FTPLeseTimeoutMs;
    return z;
}

QDateTime ListFileActions::now() const
{
    return m_liste.FUhr ? m_liste.FUhr() : QDateTime::currentDateTime();
}

QImage ListFileActions::readPicture(const QString &Pfad, QString &Fehler) const
{
    QImageReader leser(Pfad);
    leser.setAutoTransform(true); // a camera's orientation tag turns the picture upright
    const int max = m_liste.FotoAktionMaxGroesse();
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

bool ListFileActions::writeJpeg(const QImage &Bild, const QString &Pfad, QString &Fehler) const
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
    // A photo or a signature of the company: the user's alone.
    if (!platform::privatefiles::keepToOwner(datei)) {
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

QString ListFileActions::signatureFolder() const
{
    return QDir(m_liste.QXUDateienPfad).filePath(QStringLiteral("Unterschriften"));
}

QString ListFileActions::documentFolder() const
{
    return QDir(m_liste.QXUDateienPfad).filePath(QStringLiteral("Dokumente"));
}

// file table

QString ListFileActions::timeStampText(const QDateTime &Zeit)
{
    return Zeit.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

void ListFileActions::makeFileNames(const QString &Art, const QString &Endung, const QDateTime &Zeit,
                                    QString &Anzeigename, QString &Dateiname) const
{
    const QString stempel = timeStampText(Zeit);
    Anzeigename = Art + QLatin1Char('_') + stempel + QLatin1Char('.') + Endung;
    Dateiname = QString::number(m_liste.ListenID) + QLatin1Char('_') + QString::number(m_liste.ObjektID)
                + QLatin1Char('_') + Art + QLatin1Char('_') + stempel + QLatin1Char('.') + Endung;
}

bool ListFileActions::registerFile(const QString &Anzeigename, const QString &Dateiname, bool IstUnterschrift,
                                   const QString &Typ, const QString &Ordner, const QDateTime &Zeit)
{
    const TSorvantoListe &l = m_liste;
    if (l.TableDateien.isEmpty())
        return true;
    try {
        auto q = m_liste.QueryHolen();
        q->setSql(
            QStringLiteral(" insert into ") + l.TableDateien
            + QStringLiteral(" (MandantID,DAT_GUID,DAT_PLD_ID,DAT_OBJ_ID,DAT_IstUnterschrift,DAT_Typ,DAT_Filename,"
                             "DAT_Pfad,DAT_TimeStamp,DAT_LPE_ID,")
            + QStringLiteral(" DAT_FileNameInCloud,DAT_FTPuploaded)") + QStringLiteral(" VALUES ")
            + QStringLiteral(" (:MandantID,:DAT_GUID,:DAT_PLD_ID,:DAT_OBJ_ID,:DAT_IstUnterschrift,:DAT_Typ,"
                             ":DAT_Filename,:DAT_Pfad,:DAT_TimeStamp,:DAT_LPE_ID,")
            + QStringLiteral(" :DAT_FileNameInCloud,:DAT_FTPuploaded)"));
        q->setParam(QStringLiteral("MandantID"), l.MandantID);
        q->setParam(QStringLiteral("DAT_GUID"), QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
        q->setParam(QStringLiteral("DAT_PLD_ID"), l.ListenID);
        q->setParam(QStringLiteral("DAT_OBJ_ID"), l.ObjektID);
        q->setParam(QStringLiteral("DAT_IstUnterschrift"), IstUnterschrift ? 1 : 0);
        q->setParam(QStringLiteral("DAT_Typ"), Typ);
        q->setParam(QStringLiteral("DAT_Filename"), Anzeigename);
        q->setParam(QStringLiteral("DAT_Pfad"), Ordner);
        q->setParam(QStringLiteral("DAT_TimeStamp"), Zeit);
        q->setParam(QStringLiteral("DAT_LPE_ID"), l.UserLPE_ID);
        q->setParam(QStringLiteral("DAT_FileNameInCloud"), Dateiname);
        // Company 1 keeps its files on the device: they count as sent.
        q->setParam(QStringLiteral("DAT_FTPuploaded"), l.MandantID == 1 ? 1 : 0);
        q->execSql();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot register the file" << Dateiname << e.what();
        return false;
    }
}

// photos

void ListFileActions::choosePhoto()
{
    const QString pfad = platform::ui::dialogs().choosePictureFile(m_liste.ContainerLayout);
    if (pfad.isEmpty())
        return; // cancelled
    QString fehler;
    const QImage bild = readPicture(pfad, fehler);
    if (bild.isNull()) {
        qCWarning(lcRecords) << "cannot read the picture" << pfad << fehler;
        QString text = QStringLiteral("Das Bild kann nicht gelesen werden:\n%1").arg(pfad);
        if (const QSize g = tooLargeToRead(pfad); g.isValid())
            text += QStringLiteral("\nEs ist zu groß (%1 × %2 Bildpunkte); als JPEG gespeichert lässt es sich lesen.")
                        .arg(QString::number(g.width()), QString::number(g.height()));
        platform::ui::dialogs().showMessage(m_liste.ContainerLayout, text);
        return;
    }
    m_liste.TakePhotoFromLibraryAction1DidFinishTaking(bild);
}

bool ListFileActions::savePhoto(const QImage &Image)
{
    const QString ordner = documentFolder();
    // One reading of the clock for both names and the row.
    const QDateTime jetzt = now();
    QString anzeige, name;
    makeFileNames(QStringLiteral("Foto"), QStringLiteral("jpg"), jetzt, anzeige, name);
    const QString pfad = QDir(ordner).filePath(name);

    QString fehler;
    if (m_liste.QXUDateienPfad.isEmpty() || Image.isNull())
        fehler = QStringLiteral("kein Firmenordner oder kein Bild");
    else if (!platform::privatefiles::makePrivateFolder(ordner))
        fehler = QStringLiteral("Ordner %1 kann nicht angelegt werden").arg(ordner);
    if (!fehler.isEmpty() || !writeJpeg(Image, pfad, fehler)) {
        qCWarning(lcRecords) << "cannot save the photo" << pfad << fehler;
        platform::ui::dialogs().showMessage(m_liste.ContainerLayout,
                                            QStringLiteral("Das Foto kann nicht gespeichert werden.\n%1").arg(fehler));
        return false;
    }
    if (!registerFile(anzeige, name, false, QStringLiteral("jpg"), ordner, jetzt)) {
        // A file nobody registered would only be removed by the clean-up later.
        if (!QFile::remove(pfad))
            qCWarning(lcRecords) << "cannot remove the unregistered photo" << pfad;
        platform::ui::dialogs().showMessage(m_liste.ContainerLayout,
                                            QStringLiteral("Das Foto kann nicht eingetragen werden."));
        return false;
    }
    if (m_liste.QXUReagiereAufEditSpeichern)
        m_liste.QXUReagiereAufEditSpeichern(&m_liste);
    m_liste.StarteDatenanzeige(-1, false);
    // The new photo is the last of "Dokumente", often below what the list
    // shows: the user sees it arrive.
    m_liste.scrollToDocument(name);
    return true;
}

// signature names and the pad

QString ListFileActions::signatureFileName(bool AlsSuchmaske, const QDateTime &Zeit) const
{
    return QStringLiteral("sign_") + QString::number(m_liste.ListenID) + QLatin1Char('_')
           + QString::number(m_liste.ObjektID) + QLatin1Char('_')
           + (AlsSuchmaske ? QStringLiteral("*") : timeStampText(Zeit)) + QStringLiteral(".jpg");
}

TFrameUnterschrift *ListFileActions::signatureFrame() const
{
    return m_signaturePad ? m_signaturePad->findChild<TFrameUnterschrift *>() : nullptr;
}

void ListFileActions::startSignature()
{
    releaseSignaturePad(false);
    auto *layout = new QWidget(m_liste.TabItem_QXU);
    layout->setObjectName(QStringLiteral("UnterschriftLayout"));
    layout->setFixedHeight(300);
    if (m_liste.TabItem_QXU->layout())
        m_liste.TabItem_QXU->layout()->addWidget(layout); // below everything: the bottom of the list tab
    m_signaturePad = layout;
    buildSignatureFrame(layout);
    layout->show();
    m_liste.ToolBar_Unten->hide();
}

void ListFileActions::buildSignatureFrame(QWidget *Layout)
{
    if (m_liste.QXUReagiereAufEditStart)
        m_liste.QXUReagiereAufEditStart();
    auto *frame = new TFrameUnterschrift(Layout);
    auto *l = new QVBoxLayout(Layout);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(frame);
    TSorvantoListe *liste = &m_liste;
    frame->NotifySignAbbrechenClick = [liste](QObject *Sender) { liste->UnterschriftAbbrechen(Sender); };
    frame->NotifySignSpeichernClick = [liste](QObject *Sender, const QImage &Bild) {
        liste->UnterschriftSpeichern(Sender, Bild);
    };
    frame->MandantID = m_liste.MandantID;
    frame->PLD_ID = m_liste.ListenID;
    frame->OBJ_ID = m_liste.ObjektID;
}

void ListFileActions::releaseSignaturePad(bool bSpeichern)
{
    if (!m_signaturePad)
        return;
    if (m_liste.QXUReagiereAufEditCancel)
        m_liste.QXUReagiereAufEditCancel();
    if (bSpeichern) {
        m_signaturePad->hide();
        m_liste.ToolBar_Unten->show();
    } else {
        QWidget *weg = m_signaturePad;
        m_signaturePad = nullptr;
        weg->hide();
        weg->setParent(nullptr);
        // Later: this may run inside a click of the pad's own buttons.
        weg->deleteLater();
    }
}

// signature save and cancel

void ListFileActions::cancelSignature()
{
    releaseSignaturePad(true);
    m_liste.StarteDatenanzeige(-1, false);
    if (m_liste.QXUReagiereAufEditCancel)
        m_liste.QXUReagiereAufEditCancel();
}

void ListFileActions::saveSignature(const QImage &DieUnterschrift)
{
    releaseSignaturePad(true);
    const QString ordner = signatureFolder();
    const QDateTime jetzt = now();
    const QString name = signatureFileName(false, jetzt);
    const QString pfad = QDir(ordner).filePath(name);
    // Any picture under the signature mask counts as the record's signature,
    // so the picture is written under a hidden name and takes its own name
    // only once its rows are committed. A process killed before the commit
    // leaves the record unsigned, with nothing registered; the hidden file
    // goes with the clean-up of unregistered files. One killed after it
    // leaves registered rows beside the hidden file: the next look at the
    // signature, the upload and the clean-up give it its name.
    const QString neu = QDir(ordner).filePath(UnfertigeDatei::VerborgenerName(name));

    QString fehler;
    if (m_liste.QXUDateienPfad.isEmpty())
        fehler = QStringLiteral("kein Firmenordner");
    else if (!platform::privatefiles::makePrivateFolder(ordner))
        fehler = QStringLiteral("Ordner %1 kann nicht angelegt werden").arg(ordner);
    if (!fehler.isEmpty() || !writeJpeg(DieUnterschrift, neu, fehler)) {
        qCWarning(lcRecords) << "cannot save the signature" << pfad << fehler;
        platform::ui::dialogs().showMessage(
            m_liste.ContainerLayout, QStringLiteral("Die Unterschrift kann nicht gespeichert werden.\n%1").arg(fehler));
        return;
    }

    // The file row and the signing row stand or fall together: a signature
    // the server signs must also arrive, and a file nobody registered would
    // only be removed by the clean-up.
    bool ok = false;
    QUuid signierZeile;
    try {
        const bool signieren = m_liste.SignSQLVorhanden(m_liste.ListenID);
        // BEGIN takes the file exclusively, as every save of the editor
        // does: it waits there until a running sync has let go, so the
        // COMMIT cannot find the file busy.
        TransactionHolder tr(m_liste.QueryHolen(), {.lock = Transaction::Lock::Exclusive, .throughQuery = true});
        if (registerFile(name, name, true, QStringLiteral("jpg"), ordner, jetzt)
            && (!signieren
                || m_liste.EditZeileFertigEintragen(4, false, signierZeile) == TSorvantoListe::TJournalErgebnis::Ok)) {
            tr.commit();
            ok = true;
        }
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "signature of record" << m_liste.ObjektID << "not registered:" << e.what();
    }
    // A sync run that found the committed row first may have named it already.
    bool zeilenBleiben = false;
    if (ok && !UnfertigeDatei::Benennen(ordner, name)) {
        qCWarning(lcRecords) << "cannot give the signature its name" << pfad;
        ok = false;
        zeilenBleiben = !takeBackSignatureRows(name, signierZeile);
    }
    if (!ok) {
        // Rows that could not be taken back name the hidden picture: it stays
        // for whoever finds them next to give it its name.
        if (zeilenBleiben)
            qCWarning(lcRecords) << "signature rows stay registered, its picture keeps the hidden name" << neu;
        else if (QFileInfo::exists(neu) && !QFile::remove(neu))
            qCWarning(lcRecords) << "cannot remove the unregistered signature" << neu;
        platform::ui::dialogs().showMessage(m_liste.ContainerLayout,
                                            QStringLiteral("Die Unterschrift kann nicht eingetragen werden."));
        m_liste.StarteDatenanzeige(-1, false);
        return;
    }
    if (m_liste.QXUReagiereAufEditSpeichern)
        m_liste.QXUReagiereAufEditSpeichern(&m_liste);
    m_liste.StarteDatenanzeige(-1, false);
}

// The rows of a signature whose picture could not take its name: without
// them nothing is sent, and the server signs nothing without its picture.
bool ListFileActions::takeBackSignatureRows(const QString &Dateiname, const QUuid &SignierZeile)
{
    const TSorvantoListe &l = m_liste;
    try {
        TransactionHolder tr(m_liste.QueryHolen(), {.lock = Transaction::Lock::Exclusive, .throughQuery = true});
        if (!l.TableDateien.isEmpty()) {
            const auto q = m_liste.QueryHolen();
            q->setSql(QStringLiteral(" delete from ") + l.TableDateien + QStringLiteral(" where MandantID = ")
                      + QString::number(l.MandantID) + QStringLiteral(" and DAT_FileNameInCloud = :name"));
            q->setParam(QStringLiteral("name"), Dateiname);
            q->execSql();
        }
        EditJournal journal = m_liste.Journal();
        if (!SignierZeile.isNull() && journal.configured())
            journal.remove(SignierZeile);
        tr.commit();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "rows of the unnamed signature" << Dateiname << "not taken back:" << e.what();
        return false;
    }
}

// signature lookups and fetching

bool ListFileActions::findSignatureOnServer(int PLD, int OBJ, QString &Dateiname)
{
    Dateiname.clear();
    try {
        auto q = m_liste.QueryHolen();
        q->setSql(QStringLiteral(" select Text2 from ") + m_liste.TableDaten + QStringLiteral(" where Mandantid = ")
                  + QString::number(m_liste.MandantID) + QStringLiteral("   and PLD_ID = ")
                  + QString::number(tables::listid::FileRegister) + QStringLiteral(" ")
                  + QStringLiteral("   and PAR_ID = :obj   and Zahl1 = :pld   and Zahl2 = 1"));
        q->setParam(QStringLiteral("obj"), OBJ);
        q->setParam(QStringLiteral("pld"), PLD);
        q->open();
        if (q->eof())
            return false;
        Dateiname = q->fields(0).asString();
        return !Dateiname.trimmed().isEmpty();
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot look up the signature of record" << OBJ << e.what();
        return false;
    }
}

// A save cut between its commit and the naming of its picture left the
// picture under its hidden name beside its committed rows: it takes its name
// now. A hidden picture without a row belongs to a save cut before its
// commit; the record stays unsigned and the clean-up removes it.
void ListFileActions::finishSignatures(int PLD, int OBJ)
{
    const QDir dir(signatureFolder());
    const QStringList verborgen = dir.entryList(
        {UnfertigeDatei::VerborgenerName(QStringLiteral("sign_") + QString::number(PLD) + QStringLiteral("_")
                                         + QString::number(OBJ) + QStringLiteral("_*.jpg"))},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &v : verborgen) {
        const QString name = UnfertigeDatei::EigenerName(v);
        if (name.isEmpty() || m_liste.TableDateien.isEmpty())
            continue;
        try {
            auto q = m_liste.QueryHolen();
            q->setSql(QStringLiteral("select count(*) from ") + m_liste.TableDateien
                      + QStringLiteral(" where MandantID = ") + QString::number(m_liste.MandantID)
                      + QStringLiteral(" and DAT_FileNameInCloud = :name"));
            q->setParam(QStringLiteral("name"), name);
            q->open();
            if (!q->eof() && q->fields(0).asInteger() > 0)
                UnfertigeDatei::Vollenden(dir.path(), name);
        } catch (const std::exception &e) {
            qCWarning(lcRecords) << "cannot look up the row of the unfinished signature" << v << e.what();
        }
    }
}

void ListFileActions::fetchSignature(const QString &CloudName)
{
    // One fetch per name; the redraw that follows it finds the file under
    // its register name.
    if (m_liste.QXUDateienPfad.isEmpty() || m_signatureFetches.contains(CloudName))
        return;
    m_signatureFetches.insert(CloudName);
    const std::shared_ptr<TMeldeWache> wache = guard();
    const TFTPZugang zugang = ftpAccess();
    const QString ordner = signatureFolder();
    TFTPDownload::Pool().start(TSAN_HANDOFF([this, wache, zugang, ordner, CloudName] {
        const bool ok = TFTPDownload::DateiHolen(zugang, CloudName, ordner, CloudName, wache->AbbruchFlag())
                        == TFTPDownload::TErgebnis::Ok;
        // Runs only while the form exists.
        wache->Senden([this, CloudName, ok] {
            m_signatureFetches.remove(CloudName);
            if (ok)
                m_liste.StarteDatenanzeige(-1, false);
        });
    }));
}

// documents

void ListFileActions::dropDocumentView()
{
    if (m_documentView) {
        delete m_documentView;
        m_documentView = nullptr;
    }
}

void ListFileActions::openFile(const QString &Pfad)
{
    dropDocumentView();
    const QString name = m_documentName;
    m_documentName.clear();
    // A path the program built, opened as a file URL. The answer comes
    // when the opener has ended, and only while the form lives.
    OpenURL(QUrl::fromLocalFile(QFileInfo(Pfad).absoluteFilePath()), m_liste.ContainerLayout,
            [this, Pfad, name](bool Geoeffnet) {
                if (Geoeffnet)
                    return;
                qCWarning(lcRecords) << "no application opened" << Pfad;
                showDownloadNote(notOpenedText(name, Pfad));
            });
}

// A document entry: opened from the local folder when it is there, fetched first otherwise.
void ListFileActions::openDocumentEntry(const TListenEintrag &item)
{
    const QString cloud = item.TextFeldnameID;
    if (cloud.isEmpty() || m_liste.QXUDateienPfad.isEmpty() || !m_liste.Layout_Progressbar->isHidden()
        || downloadRunning())
        return;
    if (!TFTPDownload::IstSchlichterDateiname(cloud)) {
        qCWarning(lcRecords) << "document name" << cloud << "is not a plain file name; not opened";
        return;
    }
    const QString datei = QDir(documentFolder()).filePath(cloud);
    m_documentName = item.Text1;
    if (QFileInfo::exists(datei))
        openFile(datei);
    else
        startDownload(item.Text1, cloud, documentFolder());
}

bool ListFileActions::downloadRunning() const
{
    return !m_download.isNull();
}

void ListFileActions::startDownload(const QString &Anzeigename, const QString &CloudName, const QString &Ordner)
{
    if (m_download)
        return;
    if (!TFTPDownload::IstSchlichterDateiname(CloudName)) {
        qCWarning(lcRecords) << "document name" << CloudName << "is not a plain file name; not fetched";
        return;
    }
    showDownloadNote(QString());
    // Reports and the completion reach the form only while it exists (the
    // guard drops them afterwards), and this object lives as long as the
    // form, so they may name it.
    auto ergebnis = std::make_shared<TFTPDownload::TErgebnis>(TFTPDownload::TErgebnis::Fehler);
    TFTPDownload *t = TFTPDownload::CreateFTP(
        CloudName, Ordner, CloudName,
        [this, ergebnis, Anzeigename](int Status, qint64 Counter, const QString &Pfad) {
            m_liste.FTPDownloadStatus(Status, Counter, Pfad);
            // Only a failure speaks here. After a success the note belongs to
            // the opening, which may have answered already (nothing to open
            // with answers at once, before this end report) or answer later.
            const QString text = Status == 3 ? downloadFailureText(*ergebnis, Anzeigename) : QString();
            if (!text.isEmpty())
                showDownloadNote(text);
        },
        [this, Ordner, CloudName] { m_liste.DownloadFertig(Ordner, CloudName); }, guard());
    t->Zugang = ftpAccess();
    t->ErgebnisMelden = [ergebnis](TFTPDownload::TErgebnis e) { *ergebnis = e; };
    m_download = t;
    t->start();
}

void ListFileActions::showDownloadNote(const QString &Text)
{
    QWidget *balken = m_liste.Layout_Progressbar;
    auto *meldung = m_liste.ContainerLayout->findChild<QLabel *>(QStringLiteral("Label_DownloadMeldung"));
    if (!meldung && Text.isEmpty())
        return;
    if (!meldung) {
        // In the bar's place, just below it, in the bar's colours.
        QWidget *eltern = balken->parentWidget();
        auto *box = eltern ? qobject_cast<QBoxLayout *>(eltern->layout()) : nullptr;
        if (!box) {
            qCWarning(lcRecords) << "no place for the download note:" << Text;
            return;
        }
        meldung = new QLabel(eltern);
        meldung->setObjectName(QStringLiteral("Label_DownloadMeldung"));
        // At least the bar's height; a narrow window wraps the note rather
        // than growing wider for it.
        meldung->setMinimumHeight(balken->height() > 0 ? balken->height() : 20);
        meldung->setWordWrap(true);
        meldung->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
        meldung->setContentsMargins(10, 2, 10, 2);
        meldung->setAutoFillBackground(true);
        QPalette pal = meldung->palette();
        pal.setColor(QPalette::Window, QColor(0xEA, 0xEA, 0xD1));
        pal.setColor(QPalette::WindowText, QColor(0x9B, 0x1C, 0x1C));
        meldung->setPalette(pal);
        // The path in a note can be copied.
        meldung->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->insertWidget(box->indexOf(balken) + 1, meldung);
        // It stays until the user does something in the lists, so that it
        // can be read at any pace.
        auto *weg = new NoteDismisser(meldung);
        for (QListView *lv : {m_liste.ListView_Links, m_liste.ListView_Rechts}) {
            if (!lv)
                continue;
            lv->installEventFilter(weg);
            lv->viewport()->installEventFilter(weg);
        }
    }
    meldung->setText(Text);
    // A screen reader reads the note itself, and hears it when it comes.
    meldung->setAccessibleName(Text);
    meldung->setVisible(!Text.isEmpty());
    if (!Text.isEmpty()) {
        QAccessibleEvent neu(meldung, QAccessible::Alert);
        QAccessible::updateAccessibility(&neu);
    }
}

void ListFileActions::downloadStatus(int Status, qint64 Counter)
{
    QProgressBar *bar = m_liste.ProgressBar1;
    switch (Status) {
    case 1: {
        m_progressPos = 0;
        // A file below one unit still gets a bar with an end.
        bar->setRange(0, int(qMax<qint64>(1, Counter / kProgressUnit)));
        bar->setValue(0);
        m_liste.Layout_Progressbar->show();
        break;
    }
    case 2:
        m_progressPos = double(Counter / kProgressUnit);
        bar->setValue(qMin(bar->maximum(), int(m_progressPos)));
        break;
    case 3:
        stopDownload();
        m_liste.Layout_Progressbar->hide();
        break;
    case 4:
        // The thread writes the final name only when the file is complete,
        // so there is nothing partial to remove here.
        stopDownload();
        m_liste.Layout_Progressbar->hide();
        break;
    default:
        break;
    }
}

void ListFileActions::downloadFinished(const QString &Ordner, const QString &CloudName)
{
    m_liste.ProgressBar1->setValue(m_liste.ProgressBar1->maximum());
    m_liste.DateiOeffnen(QDir(Ordner).filePath(CloudName));
}

void ListFileActions::stopDownload()
{
    if (m_download)
        m_download->SetCancelDownload(true);
    m_download = nullptr;
}
