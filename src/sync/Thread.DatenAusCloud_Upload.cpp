// Edit upload, file upload and the file clean-ups of a sync run.
//
// Both uploads make every step safe to repeat: a change or a file whose
// server insert failed (or whose answer got lost) stays pending, and before
// anything is inserted the server is asked whether it already holds it, so a
// repeat never registers anything twice.
#include "sync/EditUpload.h"
#include "sync/SyncFehler.h"
#include "sync/SyncPauses.h"
#include "sync/Thread.DatenAusCloud.h"

#include "platform/crypto.h"
#include "platform/ftp.h"
#include "platform/logging.h"
#include "platform/transferabbruch.h"
#include "store/StoreNames.h"
#include "store/UnfertigeDatei.h"
#include "tables/ListIdsFieldTypes.h"
#include "tables/classMeineVerschluesselung.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <thread>
#include <vector>

using platform::sql::SqlError;

namespace {

// Progress is reported at most once per this many bytes.
constexpr qint64 kFortschrittSchritt = 10240;
// Files younger than this are never removed by the clean-up (seconds).
constexpr qint64 kAlterUnterschriften = 300;
constexpr qint64 kAlterDokumente = 360;

QVariant dateOrNull(const platform::Field &f)
{
    if (f.isNull())
        return QVariant();
    const QDateTime dt = f.asDateTime();
    return dt.isValid() ? QVariant(dt) : QVariant();
}

// One pending file row, copied out so that no query is open while the run
// reports or sends.
struct PendingFile {
    qint64 ID = 0;
    int PLD_ID = 0;
    int OBJ_ID = 0;
    int IstUnterschrift = 0;
    QString Typ;
    QString FileName;
    QVariant TimeStamp;
    int LPE_ID = 0;
    QString FileNameInCloud;
    QString Pfad;
};

} // namespace

// edit upload

void TDatenAusCloudThread::EditDatenHochladen()
{
    TEditUpload upload(*this);
    upload.JournalUebernehmen();
    upload.AenderungenSenden();
    upload.VerarbeiteteQuittieren();
}

// file upload

namespace {

std::vector<PendingFile> pendingFiles(TDatenAusCloudThread &run)
{
    std::vector<PendingFile> zeilen;
    auto q = run.GibQuery();
    q->setSql(QStringLiteral(" select * from ") + QXU_Dateien + QStringLiteral(" where MandantID = ")
              + QString::number(run.FmandantID)
              + QStringLiteral(" AND DAT_FTPuploaded = 0")
              // in the order they were made. A file that cannot be sent now
              // does not hold back the ones after it: each goes up under a
              // cloud name of its own and gets a register row of its own, so
              // none writes over another on the server.
              + QStringLiteral(" ORDER BY ID"));
    q->open();
    for (; !q->eof(); q->next()) {
        PendingFile z;
        z.ID = q->fieldByName(QStringLiteral("ID")).asLargeInt();
        z.PLD_ID = q->fieldByName(QStringLiteral("DAT_PLD_ID")).asInteger();
        z.OBJ_ID = q->fieldByName(QStringLiteral("DAT_OBJ_ID")).asInteger();
        z.IstUnterschrift = q->fieldByName(QStringLiteral("DAT_IstUnterschrift")).asInteger();
        z.Typ = q->fieldByName(QStringLiteral("DAT_Typ")).asString();
        z.FileName = q->fieldByName(QStringLiteral("DAT_FileName")).asString();
        z.TimeStamp = dateOrNull(q->fieldByName(QStringLiteral("DAT_TimeStamp")));
        z.LPE_ID = q->fieldByName(QStringLiteral("DAT_LPE_ID")).asInteger();
        z.FileNameInCloud = q->fieldByName(QStringLiteral("DAT_FilenameInCloud")).asString();
        z.Pfad = q->fieldByName(QStringLiteral("DAT_Pfad")).asString();
        zeilen.push_back(std::move(z));
    }
    return zeilen;
}

// How many rows of the server's file table name the file; -1 when the server
// could not be asked.
int fileOnServer(TDatenAusCloudThread &run, const PendingFile &z)
{
    if (!run.RemoteDBVerbinden())
        return -1;
    try {
        auto r = run.GibRemoteDataset();
        r->setSql(QStringLiteral(" select count(*) i from ") + QXU_Dateien
                  + QStringLiteral(" where MandantID = :MandantID AND DAT_FileNameInCloud = :fName"));
        r->setParam(QStringLiteral("MandantID"), run.FmandantID);
        r->setParam(QStringLiteral("fName"), z.FileNameInCloud);
        r->open();
        return r->eof() ? 0 : r->fields(0).asInteger();
    } catch (...) {
        qCWarning(lcSync) << "cannot look up the file on the server:" << AktuellerFehler();
        return -1;
    }
}

// Registers a sent file in the server's file table. A failure leaves it
// pending; the next pass finds out whether it got there.
bool registerFileOnServer(TDatenAusCloudThread &run, const PendingFile &z)
{
    try {
        auto r = run.GibRemoteDataset();
        r->setSql(QStringLiteral(" INSERT INTO ") + QXU_Dateien + QStringLiteral(" (MandantID ")
                  + QStringLiteral(" , DAT_PLD_ID ") + QStringLiteral(" , DAT_OBJ_ID ")
                  + QStringLiteral(" , DAT_IstUnterschrift ") + QStringLiteral(" , DAT_Typ ")
                  + QStringLiteral(" , DAT_FileName ") + QStringLiteral(" , DAT_Status ")
                  + QStringLiteral(" , DAT_TimeStamp ") + QStringLiteral(" , DAT_LPE_ID")
                  + QStringLiteral(" , DAT_FileNameInCloud) ") + QStringLiteral(" VALUES ")
                  + QStringLiteral(" (:MandantID , :DAT_PLD_ID , :DAT_OBJ_ID , :DAT_IstUnterschrift ,"
                                   " :DAT_Typ , :DAT_FileName , :DAT_Status , :DAT_TimeStamp ,"
                                   " :DAT_LPE_ID , :DAT_FileNameInCloud)"));
        r->setParam(QStringLiteral("MandantID"), run.FmandantID);
        r->setParam(QStringLiteral("DAT_PLD_ID"), z.PLD_ID);
        r->setParam(QStringLiteral("DAT_OBJ_ID"), z.OBJ_ID);
        r->setParam(QStringLiteral("DAT_IstUnterschrift"), z.IstUnterschrift);
        r->setParam(QStringLiteral("DAT_Typ"), z.Typ);
        r->setParam(QStringLiteral("DAT_FileName"), z.FileName);
        r->setParam(QStringLiteral("DAT_Status"), 0);
        r->setParam(QStringLiteral("DAT_TimeStamp"), z.TimeStamp);
        r->setParam(QStringLiteral("DAT_LPE_ID"), z.LPE_ID);
        r->setParam(QStringLiteral("DAT_FileNameInCloud"), z.FileNameInCloud);
        platform::UnterbrechungAufgeschoben imFlug;
        r->execSql();
        return true;
    } catch (...) {
        qCWarning(lcSync) << "cannot register the file with the server:" << AktuellerFehler();
        return false;
    }
}

bool markUploadedLocally(TDatenAusCloudThread &run, const PendingFile &z)
{
    try {
        auto q = run.GibQuery();
        q->setSql(QStringLiteral(" Update ") + QXU_Dateien + QStringLiteral(" SET DAT_FTPuploaded = 1 ")
                  + QStringLiteral(" where MandantID = ") + QString::number(run.FmandantID)
                  + QStringLiteral(" AND ID = :ID"));
        q->setParam(QStringLiteral("ID"), z.ID);
        q->execSql();
        return true;
    } catch (...) {
        qCWarning(lcSync) << "cannot mark the file as uploaded locally:" << AktuellerFehler();
        return false;
    }
}

void removeRowsOfMissingFiles(TDatenAusCloudThread &run, const QStringList &fehlend)
{
    if (fehlend.isEmpty())
        return;
    try {
        auto q = run.GibQuery();
        q->setSql(QStringLiteral(" delete from ") + QXU_Dateien + QStringLiteral(" where ID in (")
                  + fehlend.join(QStringLiteral(",")) + QStringLiteral(")"));
        q->execSql();
    } catch (...) {
        qCWarning(lcSync) << "cannot remove the rows of missing files:" << AktuellerFehler();
    }
}

// One pending file: registered already (its answer lost, or the local mark
// failed)? Then the file went up before the insert: it is only marked. True
// when it is marked as sent here; fehlt when the file is gone and the server
// does not have it either.
bool uploadFile(TDatenAusCloudThread &run, const PendingFile &z, bool &fehlt)
{
    const int registriert = fileOnServer(run, z);
    const QString pfad = QDir(z.Pfad).filePath(z.FileNameInCloud);
    // A save cut between its commit and the naming of its file left the
    // file under its hidden name: it is named now rather than counted gone.
    bool existiert = UnfertigeDatei::Vollenden(z.Pfad, z.FileNameInCloud);
    bool eingetragen = registriert > 0;
    if (registriert == 0) {
        const bool ok = run.DateiFTPSenden(pfad, z.FileNameInCloud, existiert);
        if (ok && !run.Terminated() && run.RemoteDBVerbinden())
            eingetragen = registerFileOnServer(run, z);
    }
    bool markiert = false;
    if (eingetragen) {
        markiert = markUploadedLocally(run, z);
        run.FAktuellerSyncStatus = SyncEditDatenUpLoaded;
        run.SendeStatus();
    }
    fehlt = !existiert && registriert == 0;
    return markiert;
}

} // namespace

bool TDatenAusCloudThread::DateienHochladen()
{
    const std::vector<PendingFile> zeilen = pendingFiles(*this);
    FTPAnzahlDateien = static_cast<int>(zeilen.size());
    DateienFTPSendAnzahlSynchronice();

    bool gesendet = false;
    QStringList fehlend;
    for (const PendingFile &z : zeilen) {
        if (Terminated())
            break;
        // The cloud name is both a local file name and a name on the server.
        if (IstSichererDateiname(z.FileNameInCloud)) {
            bool fehlt = false;
            gesendet = uploadFile(*this, z, fehlt) || gesendet;
            // A row is dropped only when its file is really gone and the
            // server does not have it either.
            if (fehlt)
                fehlend << QString::number(z.ID);
        }
        FTPAnzahlDateien -= 1;
        DateienFTPSendAnzahlSynchronice();
        // A host that cannot be reached now is not asked once per file: the
        // remaining files stay pending for the next run.
        if (FFTPVerbindungFehlt)
            break;
    }
    removeRowsOfMissingFiles(*this, fehlend);
    // The repeat goes on only while a pass got something out; a file that
    // cannot be sent now waits for the next run instead of spinning here.
    return gesendet && !FFTPVerbindungFehlt;
}

namespace {

platform::ftp::Account uploadAccount(const TFTPKonto &ftp, bool &portOk)
{
    platform::ftp::Account konto;
    konto.host = ftp.Server;
    konto.user = ftp.User;
    konto.password = ftp.Kennwort;
    konto.passive = true;
    konto.readTimeoutMs = 600000;
    // Stored under the cloud name with a plain STOR: an account without
    // rename or delete rights must work too. A cut transfer leaves a part
    // on the server that nothing names (the server's file table learns of
    // a file only after it arrived) and the next pass sends it again.
    konto.atomicStore = false;
    portOk = platform::ftp::Client::parsePort(ftp.Port.trimmed(), &konto.port);
    return konto;
}

// Terminate() reaches the transfer at once, also while libcurl waits
// inside a request (for the server's reply after the data): a watcher
// cuts the connection when the run is told to stop.
class AbortWatcher {
public:
    AbortWatcher(std::mutex &mutex, std::condition_variable &cond, const TDatenAusCloudThread &run,
                 platform::ftp::Client &ftp)
        : m_mutex(mutex), m_cond(cond)
    {
        m_thread = std::thread([this, &run, &ftp] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cond.wait(lock, [this, &run] { return m_done || run.Terminated(); });
            if (!m_done)
                ftp.abort();
        });
    }
    ~AbortWatcher()
    {
        if (m_thread.joinable())
            stop();
    }
    AbortWatcher(const AbortWatcher &) = delete;
    AbortWatcher &operator=(const AbortWatcher &) = delete;

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cond.notify_all();
        m_thread.join();
    }

private:
    std::mutex &m_mutex;
    std::condition_variable &m_cond;
    bool m_done = false;
    std::thread m_thread;
};

// Connects and sends one file; answers whether it arrived.
bool connectAndSend(TDatenAusCloudThread &run, platform::ftp::Client &FTP, bool portOk, const QString &LokalerPfad,
                    const QString &temp, const QString &DateinameCloud)
{
    const TFTPKonto &ftp = run.FTPKonto();
    bool ok = false;
    try {
        bool verbunden = false;
        if (portOk && TDatenAusCloudThread::IstSichererDateiname(DateinameCloud)) {
            verbunden = FTP.connect();
            if (!verbunden && !run.Terminated()) {
                // Every further file would wait for the same host again.
                run.FFTPVerbindungFehlt = true;
                qCWarning(lcFtp) << "FTP connection to" << ftp.Server << "Port" << ftp.Port
                                 << "failed:" << FTP.errorString();
            }
        } else {
            qCWarning(lcFtp) << "invalid FTP port or file name:" << ftp.Port << DateinameCloud;
        }
        if (verbunden)
            ok = run.DateiUebertragen(FTP, LokalerPfad, temp, DateinameCloud);
    } catch (const std::exception &e) {
        qCWarning(lcFtp) << "file not sent:" << DateinameCloud << e.what();
        ok = false;
        QFile::remove(temp);
    } catch (...) {
        qCWarning(lcFtp) << "file not sent:" << DateinameCloud;
        ok = false;
        QFile::remove(temp);
    }
    return ok;
}

} // namespace

bool TDatenAusCloudThread::DateiFTPSenden(const QString &LokalerPfad, const QString &DateinameCloud,
                                          bool &DateiExistiert)
{
    DateiExistiert = QFileInfo(LokalerPfad).isFile();
    if (!DateiExistiert)
        return false;

    bool ok = false;
    const QString temp = LokalerPfad + QStringLiteral("_temp");
    {
        bool portOk = false;
        platform::ftp::Client FTP(uploadAccount(FFTP, portOk));
        AbortWatcher waechter(FWarteMutex, FWarteCond, *this, FTP);
        ok = connectAndSend(*this, FTP, portOk, LokalerPfad, temp, DateinameCloud);
        waechter.stop();
        FTP.disconnect();
    }
    if (!ok && Terminated() && (FTPSendStatus == 1 || FTPSendStatus == 2)) {
        // Cut by the watcher before a progress call could say so.
        FTPSendStatus = 4;
        FTPSendCounter = 0;
        DateienFTPSendSynchronice();
    }
    FTPSendStatus = 3;
    FTPSendCounter = 0;
    DateienFTPSendSynchronice();
    // The pause after each file; a stopped run skips it, and Terminate()
    // ends one under way.
    {
        std::unique_lock<std::mutex> lock(FWarteMutex);
        FWarteCond.wait_for(lock, std::chrono::milliseconds(syncPauses().afterFileUploadMs.load()),
                            [this] { return Terminated(); });
    }
    return ok;
}

// Into the account's folder and the company's folder below it, then the file
// (scrambled through temp when the account asks for it).
bool TDatenAusCloudThread::DateiUebertragen(platform::ftp::Client &FTP, const QString &LokalerPfad, const QString &temp,
                                            const QString &DateinameCloud)
{
    bool ordnerOk = true;
    if (!FFTP.Ordner.isEmpty())
        ordnerOk = FTP.changeOrCreateDir(FFTP.Ordner);
    if (ordnerOk)
        ordnerOk = FTP.changeOrCreateDir(QString::number(FMandantPIN));
    if (!ordnerOk) {
        qCWarning(lcFtp) << "FTP folder not reachable:" << FTP.errorString();
        return false;
    }
    FTPZaehler = 0;
    FTPSendStatus = 1;
    const auto fortschritt = [this](qint64 done, qint64) { return FTPWork(done); };
    bool ok = false;
    if (FFTP.AESVerwenden) {
        QFile::remove(temp);
        if (platform::crypto::aesEncryptFile(LokalerPfad, temp, FFTP.AESKey)) {
            FTPSendCounter = QFileInfo(temp).size();
            DateienFTPSendSynchronice();
            ok = !Terminated() && FTP.storeFile(temp, DateinameCloud, fortschritt);
        } else {
            qCWarning(lcFtp) << "cannot encrypt the file (invalid key?):" << DateinameCloud;
        }
        QFile::remove(temp);
    } else {
        FTPSendCounter = QFileInfo(LokalerPfad).size();
        DateienFTPSendSynchronice();
        ok = !Terminated() && FTP.storeFile(LokalerPfad, DateinameCloud, fortschritt);
    }
    if (!ok)
        qCWarning(lcFtp) << "file not sent:" << DateinameCloud << FTP.errorString();
    return ok;
}

bool TDatenAusCloudThread::FTPWork(qint64 AWorkCount)
{
    if (Terminated()) {
        FTPSendStatus = 4;
        FTPSendCounter = 0;
        DateienFTPSendSynchronice();
        return false; // aborts the store; the file counts as not sent
    }
    if (AWorkCount >= FTPZaehler + kFortschrittSchritt) {
        FTPZaehler = AWorkCount;
        FTPSendStatus = 2;
        FTPSendCounter = AWorkCount;
        DateienFTPSendSynchronice();
    }
    return true;
}

// clean-ups

void TDatenAusCloudThread::DateienAufraeumen()
{
    // Only after a data download that ran to its end: the download returns
    // early (without an error) only when it found no server connection, and
    // nothing between it and here connects. A register that is not current
    // must not decide which files go.
    if (!FRemoteDBDatabase1.connected() || Terminated())
        return;

    const QString mandant = QString::number(FmandantID);
    // Kept: files the server's register lists, and files that a row of the
    // file table still names (pending ones above all: deleting those would
    // lose them before they are sent).
    const QString sql = QStringLiteral(" select OBJ_ID from ") + QXU_SyncTabelle + QStringLiteral(" where MandantID = ")
                        + mandant + QStringLiteral(" AND PLD_ID = ") + QString::number(tables::listid::FileRegister)
                        + QStringLiteral(" AND Text3 = :fName") + QStringLiteral(" UNION ALL select ID from ")
                        + QXU_Dateien + QStringLiteral(" where DAT_FileNameInCloud = :fName");

    auto aufraeumen = [&](const QString &ordner, qint64 alterSekunden) {
        if (ordner.isEmpty())
            return;
        const QDateTime grenze = QDateTime::currentDateTime().addSecs(-alterSekunden);
        const QFileInfoList dateien =
            QDir(ordner).entryInfoList(QStringList{QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &fi : dateien) {
            if (Terminated())
                return;
            try {
                if (!(fi.lastModified() < grenze))
                    continue;
                // A left-over encrypted copy belongs to its file, and so does
                // a file still under its hidden name.
                QString name = fi.fileName();
                if (name.endsWith(QLatin1String("_temp")))
                    name.chop(5);
                const QString eigenerName = UnfertigeDatei::EigenerName(name);
                if (!eigenerName.isEmpty())
                    name = eigenerName;
                auto q = GibQuery();
                q->setSql(sql);
                q->setParam(QStringLiteral("fName"), name);
                q->open();
                const bool behalten = !q->eof();
                q.reset();
                if (!behalten)
                    QFile::remove(fi.absoluteFilePath());
                else if (!eigenerName.isEmpty())
                    // Its rows were committed: the save was cut before the
                    // file got its name.
                    UnfertigeDatei::Vollenden(ordner, eigenerName);
            } catch (...) {
                qCWarning(lcSync) << "cannot clean up a file:" << AktuellerFehler();
            }
        }
    };
    aufraeumen(FDateienPfadUnterschriften, kAlterUnterschriften);
    aufraeumen(FDateienPfadDokumente, kAlterDokumente);
}

void TDatenAusCloudThread::DateienUploadsBereinigen()
{
    const QString mandant = QString::number(FmandantID);
    try {
        auto q = GibQuery();
        q->setSql(QStringLiteral(" Delete FROM ") + QXU_Dateien + QStringLiteral(" WHERE   MandantID = ") + mandant
                  + QStringLiteral(" and   DAT_FilenameInCloud IN ")
                  + QStringLiteral("(SELECT qxu_synctabelle.Text3 FROM qxu_synctabelle ")
                  + QStringLiteral(" WHERE mandantid = ") + mandant + QStringLiteral(" AND PLD_ID = ")
                  + QString::number(tables::listid::FileRegister) + QStringLiteral(") "));
        q->execSql();
    } catch (...) {
        qCWarning(lcSync) << "cannot clean up the upload rows:" << AktuellerFehler();
    }
}
