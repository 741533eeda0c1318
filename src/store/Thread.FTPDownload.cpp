/*
 * Fetches one file from a company's FTP folder into a local folder on its own thread. Size,
 * progress, cancel and end are reported through a TMeldeWache onto the receiver's thread.
 * CreateFTP registers each thread in a global set until it is freed, and AlleAbwarten uses that
 * set at exit to cancel and wait. run hands the work to DateiHolen, which checks names, builds the
 * account and folder, and calls Uebertragen. For an encrypted account, Uebertragen downloads to a
 * temporary name and decrypts into the final one.
 */
#include "store/Thread.FTPDownload.h"

#include "platform/crypto.h"
#include "platform/ftp.h"
#include "platform/logging.h"
#include "platform/privatefiles.h"
#include "platform/tsan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

namespace {

// One report per progress unit at most.
constexpr qint64 kProgressUnit = 10240;

std::mutex g_runningMutex;
// Filled by CreateFTP and emptied by each destructor, both under g_runningMutex.
QSet<TFTPDownload *> g_running; // every download thread not yet freed

} // namespace

TFTPDownload *TFTPDownload::CreateFTP(const QString &FileNameOnServer, const QString &ZielPfad,
                                      const QString &ZielFileName, const TNotifyFTPDownload &NotifyThread,
                                      const std::function<void()> &ACallBack, std::shared_ptr<TMeldeWache> Wache)
{
    // Each thread is registered before it is returned, so AlleAbwarten sees it even before it
    // starts.
    auto *t = new TFTPDownload;
    t->FFileNameOnServer = FileNameOnServer;
    t->FZielPfad = ZielPfad;
    t->FZielFileName = ZielFileName;
    t->FNotifyThread = NotifyThread;
    t->FACallBack = ACallBack;
    t->FWache = std::move(Wache);
    // The object frees itself after it finishes, so a pointer kept past the end of the run is not
    // usable.
    connect(t, &QThread::finished, t, &QObject::deleteLater);
    std::lock_guard lock(g_runningMutex);
    g_running.insert(t);
    return t;
}

TFTPDownload::~TFTPDownload()
{
    TSAN_ACQUIRE(this); // freed after its run() ended: all that run() did
    std::lock_guard lock(g_runningMutex);
    g_running.remove(this);
}

void TFTPDownload::SetCancelDownload(bool v)
{
    // Clearing the flag only clears it. Setting it also aborts the live client, so a blocked
    // transfer stops without waiting for its next progress call.
    FCancelDownload.store(v);
    if (!v)
        return;
    std::lock_guard lock(FClientMutex);
    if (FClient)
        FClient->abort(); // the client allows this from another thread
}

bool TFTPDownload::IstSchlichterDateiname(const QString &Name)
{
    // Rejects anything that could name another folder: "a/b.pdf", "..", "C:x" or a name with a
    // control character fail, while "b.pdf" passes.
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return false;
    for (const QChar c : Name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

// "doc.pdf" becomes ".doc.pdf." followed by a random base-36 number and "_downtemp". Two downloads
// of the same file into one folder then get different temporary names.
QString TFTPDownload::ZwischenDateiname(const QString &ZielFileName)
{
    // One call: a name holding "%1" or "%2" is not taken apart by a second.
    return QStringLiteral(".%1.%2_downtemp")
        .arg(ZielFileName, QString::number(QRandomGenerator::global()->generate64(), 36));
}

QThreadPool &TFTPDownload::Pool()
{
    // One pool for all callers, created on first use. AlleAbwarten waits for its tasks at exit.
    static QThreadPool pool;
    return pool;
}

int TFTPDownload::Anzahl()
{
    std::lock_guard lock(g_runningMutex);
    // Counts threads created but not yet freed, including ones not yet started and finished ones
    // still waiting for their deferred delete.
    return static_cast<int>(g_running.size());
}

void TFTPDownload::AlleAbwarten()
{
    QList<TFTPDownload *> alle;
    {
        std::lock_guard lock(g_runningMutex);
        // The set is copied under the lock so that waiting happens without holding it.
        alle = g_running.values();
    }
    // Every thread is cancelled before any is waited for, so they stop side by side rather than
    // one after another.
    for (TFTPDownload *t : alle)
        t->SetCancelDownload(true);
    for (TFTPDownload *t : alle) {
        // The wait is up to 60 000 ms per thread. A thread that does not end in that time is only
        // logged and not freed.
        if (!t->wait(60000))
            qCWarning(lcFtp) << "document download did not end at exit";
        else
            delete t; // its deferred delete would need an event loop
    }
    if (!Pool().waitForDone(60000))
        qCWarning(lcFtp) << "file fetch tasks did not end at exit";
}

void TFTPDownload::SendSynchronice(int Status, qint64 Counter)
{
    // Without a guard or a callback, nothing is reported.
    if (!FWache || !FNotifyThread)
        return;
    const QString pfad = QDir(FZielPfad).filePath(FZielFileName);
    // The callback and values are copied into the posted call, so it does not need this thread
    // object when it runs.
    FWache->Senden([fn = FNotifyThread, Status, Counter, pfad] { fn(Status, Counter, pfad); });
}

void TFTPDownload::StarteACallBack()
{
    if (FWache && FACallBack)
        FWache->Senden(FACallBack);
}

bool TFTPDownload::FTPWork(qint64 AWorkCount)
{
    // Throttles progress: with FZaehler at 0, 5000 bytes report nothing and 10240 report and move
    // FZaehler to 10240, and the next report comes at 20480. It never returns false, so throttling
    // never stops a transfer.
    if (AWorkCount < FZaehler + kProgressUnit)
        return true;
    FZaehler = AWorkCount;
    SendSynchronice(2, AWorkCount);
    return true;
}

void TFTPDownload::run()
{
    // Reset so the first progress report of each run comes after one full unit.
    FZaehler = 0;
    // The form going away cancels the download as well.
    std::atomic<bool> abbruch{false};
    // The check latches: once a cancel or a gone receiver is seen, abbruch stays true even if
    // FCancelDownload is cleared later.
    const auto pruefen = [this, &abbruch] {
        if (FCancelDownload.load() || (FWache && FWache->Abgemeldet()))
            abbruch.store(true);
        return abbruch.load();
    };
    // A cancel made before the run starts is already in abbruch when DateiHolen first checks it.
    pruefen();
    bool abgebrochenGemeldet = false;
    const TErgebnis e = DateiHolen(
        Zugang, FFileNameOnServer, FZielPfad, FZielFileName, abbruch,
        [this](qint64 groesse) { SendSynchronice(1, groesse); },
        [this, &pruefen, &abgebrochenGemeldet](qint64 n) {
            // Status 4 is sent once, however many later progress calls see the cancel; returning
            // false stops the transfer.
            if (pruefen()) {
                if (!abgebrochenGemeldet)
                    SendSynchronice(4, 0);
                abgebrochenGemeldet = true;
                return false;
            }
            return FTPWork(n);
        },
        [this, &pruefen](platform::ftp::Client *c) {
            // The client pointer is published under FClientMutex for SetCancelDownload. A cancel
            // that came before the client existed aborts it at once, and the final nullptr clears
            // the pointer before the client is destroyed.
            std::lock_guard lock(FClientMutex);
            FClient = c;
            if (c && pruefen())
                c->abort();
        });
    // A cancel seen only through abbruch, with no progress call after it, still reports status 4
    // once.
    if (e == TErgebnis::Abgebrochen && !abgebrochenGemeldet)
        SendSynchronice(4, 0);
    if (e == TErgebnis::Ok)
        StarteACallBack();
    // Every result, not only Ok, goes to ErgebnisMelden when it is set.
    if (FWache && ErgebnisMelden)
        FWache->Senden([fn = ErgebnisMelden, e] { fn(e); });
    // Status 3 is sent last on every run, after any 1, 2 or 4 and after the callback and result
    // were posted.
    SendSynchronice(3, 0);
    TSAN_RELEASE(this); // for whoever frees the thread after its end
}

// Connect, folders, the exact name check and the transfer (into roh and
// decrypted into ziel when the account encrypts, else straight into ziel).
TFTPDownload::TErgebnis TFTPDownload::Uebertragen(platform::ftp::Client &FTP, const TFTPZugang &Zugang,
                                                  const QString &NameOnServer, const QString &roh, const QString &ziel,
                                                  const std::atomic<bool> &Abbruch,
                                                  const std::function<void(qint64)> &Groesse,
                                                  const std::function<bool(qint64)> &Fortschritt)
{
    // Each failing step below returns its own result. Only a finished transfer, followed by a
    // successful decrypt when the account encrypts, sets Ok.
    TErgebnis ergebnis = TErgebnis::Fehler;
    const auto abgebrochen = [&] { return Abbruch.load() || FTP.isAborted(); };
    if (abgebrochen())
        return TErgebnis::Abgebrochen;
    if (!FTP.connect()) {
        qCWarning(lcFtp) << "download: no connection:" << FTP.errorString();
        // A failed connect caused by an abort is reported as a cancel, not as no connection.
        return abgebrochen() ? TErgebnis::Abgebrochen : TErgebnis::KeineVerbindung;
    }
    // The account's base folder is entered only when set; the company folder is always entered.
    // Both are created when missing.
    if (!Zugang.Konto.Ordner.isEmpty() && !FTP.changeOrCreateDir(Zugang.Konto.Ordner)) {
        qCWarning(lcFtp) << "download: base folder:" << FTP.errorString();
        return TErgebnis::Fehler;
    }
    if (!FTP.changeOrCreateDir(Zugang.MandantVerzeichnis)) {
        qCWarning(lcFtp) << "download: company folder:" << FTP.errorString();
        return TErgebnis::Fehler;
    }
    bool da = false;
    // A failed listing (Fehler) is kept apart from a file the server does not list
    // (NichtGefunden).
    if (!FTP.fileExists(NameOnServer, &da)) {
        qCWarning(lcFtp) << "download: listing failed:" << FTP.errorString();
        return TErgebnis::Fehler;
    }
    if (!da) {
        // Not an error worth a message: the register may be ahead of the server.
        qCInfo(lcFtp) << "download: the server does not list" << NameOnServer;
        return TErgebnis::NichtGefunden;
    }
    qint64 groesse = -1;
    if (!FTP.fileSize(NameOnServer, &groesse)) {
        qCWarning(lcFtp) << "download: size query failed:" << FTP.errorString();
        return TErgebnis::Fehler;
    }
    if (Groesse)
        Groesse(groesse);
    // Abbruch is checked on each chunk as well, so a cancel stops the transfer even when no
    // Fortschritt is given.
    const platform::ftp::Progress fortschritt = [&](qint64 done, qint64) {
        if (Abbruch.load())
            return false;
        return Fortschritt ? Fortschritt(done) : true;
    };
    // For an encrypted account only decryption writes the final name, so a failed or cancelled
    // transfer leaves nothing under it.
    if (Zugang.Konto.AESVerwenden) {
        QString fehler;
        if (!FTP.retrieveFile(NameOnServer, roh, fortschritt)) {
            qCWarning(lcFtp) << "download failed:" << FTP.errorString();
        } else if (abgebrochen()) {
            // cancelled after the last byte: still nothing under the final name
        } else if (!platform::crypto::aesDecryptFile(roh, ziel, Zugang.Konto.AESKey, &fehler)) {
            qCWarning(lcFtp) << "download: cannot decrypt" << NameOnServer << fehler;
        } else {
            ergebnis = TErgebnis::Ok;
        }
    } else if (!FTP.retrieveFile(NameOnServer, ziel, fortschritt)) {
        qCWarning(lcFtp) << "download failed:" << FTP.errorString();
    } else {
        ergebnis = TErgebnis::Ok;
    }
    // Any failure that coincides with a cancel is reported as Abgebrochen.
    if (ergebnis != TErgebnis::Ok && abgebrochen())
        ergebnis = TErgebnis::Abgebrochen;
    return ergebnis;
}

TFTPDownload::TErgebnis TFTPDownload::DateiHolen(const TFTPZugang &Zugang, const QString &NameOnServer,
                                                 const QString &ZielPfad, const QString &ZielFileName,
                                                 const std::atomic<bool> &Abbruch,
                                                 const std::function<void(qint64)> &Groesse,
                                                 const std::function<bool(qint64)> &Fortschritt,
                                                 std::function<void(platform::ftp::Client *)> ClientMelden)
{
    // All three names are checked before anything touches the network or the disk.
    if (!IstSchlichterDateiname(NameOnServer) || !IstSchlichterDateiname(ZielFileName)
        || !IstSchlichterDateiname(Zugang.MandantVerzeichnis)) {
        qCWarning(lcFtp) << "file name" << NameOnServer << "is not a plain file name; nothing fetched";
        return TErgebnis::Fehler;
    }
    platform::ftp::Account konto;
    konto.host = Zugang.Konto.Server;
    konto.user = Zugang.Konto.User;
    konto.password = Zugang.Konto.Kennwort;
    konto.passive = true;
    konto.connectTimeoutMs = Zugang.VerbindenTimeoutMs;
    konto.readTimeoutMs = Zugang.LeseTimeoutMs;
    // The port text is trimmed first; text that parsePort rejects stops the fetch before any
    // connect.
    if (!platform::ftp::Client::parsePort(Zugang.Konto.Port.trimmed(), &konto.port)) {
        qCWarning(lcFtp) << "FTP port is not a number; nothing fetched";
        return TErgebnis::Fehler;
    }
    // A company's folder: the user's alone.
    if (!platform::privatefiles::makePrivateFolder(ZielPfad)) {
        qCWarning(lcFtp) << "cannot create the folder" << ZielPfad;
        return TErgebnis::Fehler;
    }

    // The client lives only in this call. ClientMelden(nullptr) below runs before it is destroyed,
    // so the published pointer is cleared first.
    platform::ftp::Client FTP(konto);
    if (ClientMelden)
        ClientMelden(&FTP);
    const QString ziel = QDir(ZielPfad).filePath(ZielFileName);
    // The temporary file sits in the target folder itself.
    const QString roh = QDir(ZielPfad).filePath(ZwischenDateiname(ZielFileName));
    const TErgebnis ergebnis = Uebertragen(FTP, Zugang, NameOnServer, roh, ziel, Abbruch, Groesse, Fortschritt);

    // The temporary file is removed on every outcome; it only exists on the encrypted path. A
    // failed removal is only logged and does not change the result.
    if (QFileInfo::exists(roh) && !QFile::remove(roh))
        qCWarning(lcFtp) << "cannot remove the temporary file" << roh;
    if (ClientMelden)
        ClientMelden(nullptr);
    FTP.disconnect();
    return ergebnis;
}
