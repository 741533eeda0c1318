#pragma once
// A logged-in device of the demo company against the cloud stand-in, for
// tests that drive whole sync runs: a private local store with the company's
// keys (company id, device GUID, cipher numbers), the stand-in on a free
// loopback port, and runs that execute on the calling thread (their reports
// are recorded) or on their own thread.

#include "cloud/CloudServer.h"
#include "support/StoreFixture.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <mutex>
#include <vector>

class UploadRunFixture {
public:
    static constexpr int kMandant = cloud::CloudStore::kDemoMandantID;
    static constexpr int kPin = cloud::CloudStore::kDemoPin;
    static constexpr int kLPE = 101;

    UploadRunFixture();
    ~UploadRunFixture();

    StoreFixture &store() { return *m_store; }
    cloud::CloudServer &server() { return *m_server; }
    cloud::CloudStore &cloud() { return m_server->store(); }
    QString deviceGuid() const { return m_deviceGuid; }
    // The company file folder handed to every run.
    QString dateienPfad() const { return m_files.path(); }

    // Closes the main thread's connection so a run gets the file at once.
    static void gibDateiFrei();

    // A new run (not started) with the stand-in's URLs and this fixture's
    // report recorders. Set FTP properties on it before running it.
    std::unique_ptr<TDatenAusCloudThread> neuerLauf();
    // Runs Execute() of a new run on the calling thread, after `vorher`
    // configured it.
    std::unique_ptr<TDatenAusCloudThread> laufen(const std::function<void(TDatenAusCloudThread &)> &vorher = {});

    // Recorded reports (any thread).
    std::vector<TSyncStatus> status();
    std::vector<std::pair<int, qint64>> uploadMeldungen();
    std::vector<int> anzahlMeldungen();
    void meldungenLeeren();

    // the edit journal as the list form writes it
    // A copy of an existing record (status 1, TYPSQL 2), one changed value,
    // then finished (status 2). The GUID (a new one when null) is bound as a
    // GUID value. Answers it.
    QUuid journalAendern(int mandantID, int pldID, int objID, const QString &feld, const QVariant &wert, int typSql = 2,
                         QUuid guid = {});
    // A new record of list pldID (OBJ_ID -1, TYPSQL 1) with the given values, finished.
    QUuid journalNeu(int mandantID, int pldID, const QVariantMap &werte);

    // Local reads (they leave the file free afterwards).
    QList<QVariantList> lokal(const QString &sql, const QVariantMap &params = {});
    QVariant lokalWert(const QString &sql, const QVariantMap &params = {});

private:
    std::unique_ptr<StoreFixture> m_store;
    QTemporaryDir m_cloudDir;
    QTemporaryDir m_files;
    std::unique_ptr<cloud::CloudServer> m_server;
    QString m_deviceGuid;

    std::mutex m_lock;
    std::vector<TSyncStatus> m_status;
    std::vector<std::pair<int, qint64>> m_upload;
    std::vector<int> m_anzahl;
};
