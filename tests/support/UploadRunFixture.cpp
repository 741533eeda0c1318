/*
 * Builds a complete sync setup for tests and drives runs against it. The constructor prepares a
 * store from its template, starts a cloud::CloudServer whose database lies in m_cloudDir, seeds
 * its demo data, and writes the company id, a fresh device GUID, three Crypto values and the
 * current time into the local store. neuerLauf wires a TDatenAusCloudThread on a clone of the main
 * connection to that server and to recorders guarded by m_lock; laufen executes one in place. Each
 * helper that touches the store ends with gibDateiFrei.
 */
#include "support/UploadRunFixture.h"

#include "store/DM_Sqlite1.h"
#include "tables/Spalten.h"

#include <QDateTime>
#include <QtTest>

UploadRunFixture::UploadRunFixture()
{
    m_store = std::make_unique<StoreFixture>();
    m_store->startFromTemplate();
    m_server = std::make_unique<cloud::CloudServer>(m_cloudDir.filePath(QStringLiteral("cloud.sqlite")));
    // Nothing here works without the server, so qFatal ends the test program at once.
    if (!m_server->start())
        qFatal("cloud stand-in did not start");
    m_server->store().seedDemo(cloud::DemoOptions{});

    // Braced and upper-case, in the form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
    m_deviceGuid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    m_store->tdm().InternalSchreibeINT(QStringLiteral("Mandant_ID"), kMandant);
    m_store->tdm().InternalSchreibeTXT(QStringLiteral("DeviceGuid"), m_deviceGuid);
    m_store->tdm().GrundlagenSchreibeINT(kMandant, QStringLiteral("Crypto1"), 8061);
    m_store->tdm().GrundlagenSchreibeINT(kMandant, QStringLiteral("Crypto2"), 7190);
    m_store->tdm().GrundlagenSchreibeINT(kMandant, QStringLiteral("Crypto3"), 6029);
    m_store->tdm().GrundlagenSchreibeDT(kMandant, QStringLiteral("LastFullSyncDate"), QDateTime::currentDateTime());
    gibDateiFrei();
}

UploadRunFixture::~UploadRunFixture()
{
    // Server and store go before the temporary folders that hold their files are removed.
    m_server->stop();
    m_server.reset();
    m_store.reset();
}

void UploadRunFixture::gibDateiFrei()
{
    // getInstance may yield null, so the close is guarded.
    if (auto *c = TMeineFDConnection::getInstance())
        c->close();
}

std::unique_ptr<TDatenAusCloudThread> UploadRunFixture::neuerLauf()
{
    // Each of the four URLs is this base plus a fixed path, e.g. base +
    // "/sorvanto/remotedb/Version3a/".
    const QString basis = m_server->baseUrl();
    auto lauf = TDatenAusCloudThread::CreateWithSync(
        TMeineFDConnection::getInstance()->clone(),
        {.RemoteDBURLa = basis + QStringLiteral("/sorvanto/remotedb/Version3a/"),
         .RemoteDBURLb = basis + QStringLiteral("/sorvanto/remotedb/Version3b/"),
         .RemoteSparkleURLa = basis + QStringLiteral("/sorvanto/sparkle/Version3a/"),
         .RemoteSparkleURLb = basis + QStringLiteral("/sorvanto/sparkle/Version3b/"),
         .MandantPin = kPin,
         .MandantKennwort = QStringLiteral("palk"),
         .LPE_ID = kLPE,
         .NotifyStatus = [this](QObject *, TSyncStatus s, bool, int, int) {
             // Reports may arrive on the run's thread while the test reads, hence the lock; the
             // accessors return copies under the same lock.
             std::lock_guard<std::mutex> l(m_lock);
             m_status.push_back(s);
         }});
    lauf->SetNotifyFileUpload([this](int s, qint64 c) {
        std::lock_guard<std::mutex> l(m_lock);
        m_upload.emplace_back(s, c);
    });
    lauf->SetNotifyFileUplaodAnzDateien([this](int n) {
        std::lock_guard<std::mutex> l(m_lock);
        m_anzahl.push_back(n);
    });
    lauf->SetDateienPfad(m_files.path());
    return lauf;
}

std::unique_ptr<TDatenAusCloudThread>
UploadRunFixture::laufen(const std::function<void(TDatenAusCloudThread &)> &vorher)
{
    // Closes the main connection first, in case the test queried the store since the last helper.
    gibDateiFrei();
    auto lauf = neuerLauf();
    if (vorher)
        vorher(*lauf);
    // Any exception is swallowed, so a failed run still returns its object and its recorded
    // reports.
    try {
        lauf->Execute();
    } catch (...) {
        // a run that ends with an error ends quietly
    }
    return lauf;
}

std::vector<TSyncStatus> UploadRunFixture::status()
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_status;
}

std::vector<std::pair<int, qint64>> UploadRunFixture::uploadMeldungen()
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_upload;
}

std::vector<int> UploadRunFixture::anzahlMeldungen()
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_anzahl;
}

void UploadRunFixture::meldungenLeeren()
{
    std::lock_guard<std::mutex> l(m_lock);
    m_status.clear();
    m_upload.clear();
    m_anzahl.clear();
}

QUuid UploadRunFixture::journalAendern(int mandantID, int pldID, int objID, const QString &feld, const QVariant &wert,
                                       int typSql, QUuid guid)
{
    // One column list serves both as the INSERT targets and as the SELECT list, so the copy takes
    // these columns from the existing row.
    QStringList spalten{QStringLiteral("MandantID"), QStringLiteral("PLD_ID"),     QStringLiteral("OBJ_ID"),
                        QStringLiteral("PAR_ID"),    QStringLiteral("Sortierung"), QStringLiteral("Header")};
    spalten << tables::wertSpaltenNamen();
    const QString liste = spalten.join(QStringLiteral(", "));

    if (guid.isNull())
        guid = QUuid::createUuid();
    // Copies only the row with SUB_ID 0; when none matches, nothing is inserted, the updates below
    // touch no row, and the GUID is still returned.
    m_store->exec(QStringLiteral("INSERT INTO QXU_SyncTabelleEDIT (") + liste
                      + QStringLiteral(", FlagGeloescht, EDITGUID, EDITistNeu, EDITstatus, LPE_ID, MUTTimeStamp, "
                                       "TYPSQL, SUB_ID) SELECT ")
                      + liste
                      + QStringLiteral(", 0, :guid, 0, 1, :lpe, :ts, 2, SUB_ID FROM QXU_SyncTabelle "
                                       "WHERE MandantID = :m AND PLD_ID = :p AND OBJ_ID = :o AND SUB_ID = 0"),
                  {{QStringLiteral("guid"), guid},
                   {QStringLiteral("lpe"), kLPE},
                   {QStringLiteral("ts"), QDateTime::currentDateTime()},
                   {QStringLiteral("m"), mandantID},
                   {QStringLiteral("p"), pldID},
                   {QStringLiteral("o"), objID}});
    // feld is joined into the SQL as a column name, so it must name a column of
    // QXU_SyncTabelleEDIT; only the value is bound.
    m_store->exec(QStringLiteral("update QXU_SyncTabelleEDIT set ") + feld
                      + QStringLiteral(" = :wert where EDITGUID = :dieGuid"),
                  {{QStringLiteral("wert"), wert}, {QStringLiteral("dieGuid"), guid}});
    // TYPSQL and status 2 come last, so the entry reads as finished only after its value is in
    // place.
    m_store->exec(
        QStringLiteral("update QXU_SyncTabelleEDIT set TYPSQL = :t, EDITStatus = 2 where EDITGUID = :dieGuid"),
        {{QStringLiteral("t"), typSql}, {QStringLiteral("dieGuid"), guid}});
    gibDateiFrei();
    return guid;
}

QUuid UploadRunFixture::journalNeu(int mandantID, int pldID, const QVariantMap &werte)
{
    const QUuid guid = QUuid::createUuid();
    m_store->exec(
        QStringLiteral("insert into QXU_SyncTabelleEDIT (MandantID, PLD_ID, OBJ_ID, PAR_ID, SUB_ID, EDITGUID, "
                       "EDITistNeu, EDITstatus, LPE_ID, MUTTimeStamp, TYPSQL) values (:MandantID, :PLD_ID, "
                       "-1, 0, 0, :EDITGUID, 1, 1, :LPE_ID, :MUTTimeStamp, 1)"),
        {{QStringLiteral("MandantID"), mandantID},
         {QStringLiteral("PLD_ID"), pldID},
         {QStringLiteral("EDITGUID"), guid},
         {QStringLiteral("LPE_ID"), kLPE},
         {QStringLiteral("MUTTimeStamp"), QDateTime::currentDateTime()}});
    // One UPDATE per key, each key used as a column name; QVariantMap visits keys in sorted order.
    for (auto it = werte.cbegin(); it != werte.cend(); ++it)
        m_store->exec(QStringLiteral("update QXU_SyncTabelleEDIT set ") + it.key()
                          + QStringLiteral(" = :wert where EDITGUID = :dieGuid"),
                      {{QStringLiteral("wert"), it.value()}, {QStringLiteral("dieGuid"), guid}});
    // Status 2 only after every value is written.
    m_store->exec(QStringLiteral("update QXU_SyncTabelleEDIT set EDITStatus = 2 where EDITGUID = :dieGuid"),
                  {{QStringLiteral("dieGuid"), guid}});
    gibDateiFrei();
    return guid;
}

QList<QVariantList> UploadRunFixture::lokal(const QString &sql, const QVariantMap &params)
{
    // The rows are taken before the connection is closed, then returned.
    auto r = m_store->rows(sql, params);
    gibDateiFrei();
    return r;
}

QVariant UploadRunFixture::lokalWert(const QString &sql, const QVariantMap &params)
{
    // Same order as lokal: read first, then release the file.
    auto r = m_store->value(sql, params);
    gibDateiFrei();
    return r;
}
