#pragma once
// Fetching one file of the company's folder on the FTP server into a local
// folder, decrypted on the way when the company encrypts its files.
//
// TFTPDownload is the document download of the list form: one thread per
// download that reports start (1, file size), progress (2, bytes so far),
// its end (3) and a cancel (4), and calls its completion callback before
// the end report when the file has arrived.
//
// A fetched file appears under its final name only when it is complete (and
// decrypted): it is written under a temporary name beside it and renamed at
// the end, so a cut connection, a cancel or a bad ciphertext leaves neither
// the final name nor a temporary file behind.
//
// Reports travel by value to a receiver through a TMeldeWache: the receiver
// deregisters when it goes, which also cancels the work, and nothing is
// posted to it afterwards.

#include "store/FTPKonto.h"
#include "store/TMeldeWache.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::ftp {
class Client;
}

// The FTP account and folder of one fetch, copied when the fetch starts.
struct TFTPZugang {
    TFTPKonto Konto;
    QString MandantVerzeichnis; // the company's folder (its PIN)
    int VerbindenTimeoutMs = 30000;
    int LeseTimeoutMs = 600000;
};

using TNotifyFTPDownload = std::function<void(int Status, qint64 Counter, const QString &sFilenameMitPfad)>;

class TFTPDownload : public QThread {
    Q_OBJECT
public:
    enum class TErgebnis { Ok, NichtGefunden, Fehler, Abgebrochen, KeineVerbindung };

    // Created suspended; it frees itself when it has ended (or at AlleAbwarten).
    static TFTPDownload *CreateFTP(const QString &FileNameOnServer, const QString &ZielPfad,
                                   const QString &ZielFileName, const TNotifyFTPDownload &NotifyThread,
                                   const std::function<void()> &ACallBack, std::shared_ptr<TMeldeWache> Wache);
    ~TFTPDownload() override;

    // Set by the creator before start.
    TFTPZugang Zugang;
    // Optional, set before start: the outcome, reported (queued like the
    // reports) just before the end report 3.
    std::function<void(TErgebnis)> ErgebnisMelden;

    QString FileNameOnServer() const { return FFileNameOnServer; }
    QString ZielPfad() const { return FZielPfad; }
    QString ZielFileName() const { return FZielFileName; }
    bool CancelDownload() const { return FCancelDownload.load(); }
    // Any thread: stops the run; a running transfer is aborted.
    void SetCancelDownload(bool v);

    // The whole fetch, usable from any worker: connect, folders, the exact
    // name check, the transfer into a temporary file, decrypting, the
    // rename. Groesse is called once the file is found (its size on the
    // server), Fortschritt with the bytes received (false aborts). Abbruch
    // is read between the steps and inside the transfer.
    static TErgebnis DateiHolen(const TFTPZugang &Zugang, const QString &NameOnServer, const QString &ZielPfad,
                                const QString &ZielFileName, const std::atomic<bool> &Abbruch,
                                const std::function<void(qint64)> &Groesse = {},
                                const std::function<bool(qint64)> &Fortschritt = {},
                                std::function<void(platform::ftp::Client *)> ClientMelden = {});

    // A name from a register row or the server is used only when it is a
    // plain file name: no folder part, no drive, no control character,
    // not "." or "..".
    static bool IstSchlichterDateiname(const QString &Name);

    // The name a fetch writes to beside ZielFileName before it is complete:
    // hidden, the target's name whole, a random suffix.
    static QString ZwischenDateiname(const QString &ZielFileName);

    // Pool of the small fetch tasks (signature pictures); waited for by AlleAbwarten.
    static QThreadPool &Pool();
    // At program exit: cancels every running download and waits for it and
    // for the fetch tasks.
    static void AlleAbwarten();
    // Download threads created and not yet freed.
    static int Anzahl();

protected:
    void run() override;

private:
    TFTPDownload() = default;
    static TErgebnis Uebertragen(platform::ftp::Client &FTP, const TFTPZugang &Zugang, const QString &NameOnServer,
                                 const QString &roh, const QString &ziel, const std::atomic<bool> &Abbruch,
                                 const std::function<void(qint64)> &Groesse,
                                 const std::function<bool(qint64)> &Fortschritt);
    void SendSynchronice(int Status, qint64 Counter);
    void StarteACallBack();
    bool FTPWork(qint64 AWorkCount);

    qint64 FZaehler = 0;
    std::atomic<bool> FCancelDownload{false};
    QString FZielFileName, FFileNameOnServer, FZielPfad;
    TNotifyFTPDownload FNotifyThread;
    std::function<void()> FACallBack;
    std::shared_ptr<TMeldeWache> FWache;

    std::mutex FClientMutex;
    platform::ftp::Client *FClient = nullptr; // while a fetch runs
};
