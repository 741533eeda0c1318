#pragma once
// The server side of the cloud stand-in: a SQLite file with the tables that
// the client's server SQL names, the runner of that SQL, the server's half of
// the change protocol and the helpers that seed and inspect the data.
//
// Server tables (beyond what the client reads, marked *):
//   Mandant               Mandant_ID, Mandant_PIN, Mandant_Kennwort, Mandant_inaktiv,
//                         Mandant_ServerVersion, LastServerDT, Mandant_Firma, Mandant_Status,
//                         *Mandant_Crypto1..3 (the company's cipher numbers),
//                         *Mandant_SyncVersion (the company's definition version)
//   QXU_ListenDef, QXU_FelderDef, QXU_FilterDef, QXU_User, QXU_UserGruppen,
//   QXU_UserListen, QXU_UserFilter, QXU_ParentDef
//                         the client's columns + SyncVersion; a trigger raises the
//                         company's definition version on every insert, update and
//                         delete and stamps the changed row with it
//   QXU_SyncTabelle       the client's 43 columns + MUTZahl (int64); a trigger gives
//                         every inserted or changed row the next MUTZahl
//   QXU_Aenderungen       ID, MandantID, GUIDDevice, GUIDEintrag, PLD_ID, OBJ_ID, PAR_ID,
//                         Text1..20, Zahl1..10, Datum1..3, Memo1, Memo2, EditStatus,
//                         UserLPE_ID, TYPSQL, MUTTimeStamp, SUB_ID, *Verarbeitet,
//                         *Fehler (why a change could not be applied), *ErgebnisOBJ_ID
//   QXU_Dateien           ID, MandantID, DAT_PLD_ID, DAT_OBJ_ID, DAT_IstUnterschrift, DAT_Typ,
//                         DAT_FileName, DAT_Status, DAT_TimeStamp, DAT_LPE_ID,
//                         DAT_FileNameInCloud, *DAT_Registriert
//   ServerZaehler*        Name, Wert: the last MUTZahl handed out
// Texts of data rows (Sortierung, Header, Text1..20, Memo1, Memo2) are held
// scrambled with the company's cipher numbers, as the real host holds them.
//
// Writes and everything else go one at a time through one lock and one
// connection, so the HTTP threads and a test thread may call in at the same
// time; row-returning read-only statements of the client (selectJson) run
// beside them on read connections of their own, as a database server answers
// reads side by side. The file is in write-ahead-log mode, so a read does not
// wait for a write nor a write for a read: each read sees what was committed
// when it started.

#include "platform/sql.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TVerschluesseln;

namespace cloud {

struct StatementResult {
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
    int rowsAffected = 0;
};

struct MandantInfo {
    int id = 0;
    int pin = 0;
    QString kennwort;
    QString firma;
    int serverVersion = 20;
    int status = 0;
    bool inaktiv = false;
    int crypto1 = 0;
    int crypto2 = 0;
    int crypto3 = 0;
};

// Where the demo company's documents go (company settings rows 99995).
struct DemoOptions {
    QString ftpHost = QStringLiteral("127.0.0.1");
    int ftpPort = 21;
    QString ftpUser;
    QString ftpPassword;
    QString ftpDirectory = QStringLiteral("Sorvanto");
    bool ftpAes = false;
    QString ftpAesKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    bool ftpPassive = true;
    // The whole demo company, as the demo program shows it: seven lists
    // with child lists, extra and colour columns, several hundred records,
    // group filters and documents in the server's file register. Without it
    // only the small core (three lists, ten records) that many tests build on.
    // With it also the fitters' company (kDemoMonteurPin) with the same lists
    // and records.
    bool fullCompany = false;
};

class CloudStore {
public:
    // The sample account of the login page.
    static constexpr int kDemoMandantID = 1;
    static constexpr int kDemoPin = 4772;
    // The whole demo company once more under a PIN of its own, for its
    // users besides the sample account (the fitter Mia): a login with the
    // sample PIN always becomes the sample user.
    static constexpr int kDemoMonteurMandantID = 2;
    static constexpr int kDemoMonteurPin = 4773;
    // The one large document of the whole demo company (Bäckerei Sommer):
    // a few megabytes, so the download bar has something to show.
    static constexpr const char *kDemoGrossesDokument = "Anlagenhandbuch.pdf";
    // Records of the whole demo company (DemoOptions::fullCompany), list by
    // list: customers (1), orders (2), appliances (3), maintenance reports
    // (4), articles (5), contacts (6).
    static constexpr int kDemoKunden = 60;
    static constexpr int kDemoAuftraege = 150;
    static constexpr int kDemoGeraete = 80;
    static constexpr int kDemoBerichte = 200;
    static constexpr int kDemoArtikel = 150;
    static constexpr int kDemoKontakte = 90;

    // Opens (creating when missing) the server file and brings its tables up.
    explicit CloudStore(const QString &path);
    ~CloudStore();
    CloudStore(const CloudStore &) = delete;
    CloudStore &operator=(const CloudStore &) = delete;

    const QString &path() const { return m_path; }

    // Runs one statement of the client as it comes (after the dialect
    // rewrite), then applies pending changes and file rows. Throws
    // platform::sql::SqlError with SQLite's message.
    StatementResult execute(const QString &sql, const QVariantMap &params, bool wantRows);
    // A row-returning statement's answer written as JSON straight from
    // SQLite (a data page is megabytes). std::nullopt when it needs the
    // general path: a parameter of another kind, or any SQLite error, which
    // execute() then reports with its usual message. binaer: the answer in
    // the binary row form (platform/remotedb_binary.h) instead.
    std::optional<std::string> selectJson(const QString &sql, const QVariantMap &params, bool binaer = false);
    // Test hold point: row statements taken by selectJson whose SQL contains
    // text (empty: none) stop once their read has begun (the file's state is
    // fixed for them and their read lock is held) until releaseReads().
    void holdReadsContaining(const QString &text);
    void releaseReads();
    // Reads that have arrived at the hold so far.
    int heldReads() const { return m_heldReads; }

    // Plain SQL on the server tables, without rewrite (tests look with it).
    QList<QVariantMap> select(const QString &sql, const QVariantMap &params = {});
    int exec(const QString &sql, const QVariantMap &params = {});

    // the change protocol
    // Applies every change row with EditStatus 3 and sets it to 4, and gives
    // every new file row its register row. Returns the number of changes applied.
    int processPending();

    // companies and users
    void addMandant(const MandantInfo &m);
    std::optional<MandantInfo> mandant(int mandantID);
    void setServerVersion(int mandantID, int version);
    void setMandantInaktiv(int mandantID, bool inaktiv);
    // The company's definition version (the answer of GetSyncVersionOnServer).
    int syncVersion(int mandantID);
    // The password is given plain and stored scrambled with the standard keys.
    void addUser(int mandantID, int userID, const QString &kurz, const QString &passwordPlain, const QString &userName,
                 int berID, int userBO);

    // definitions (QXU_ListenDef ... QXU_ParentDef), values by column
    // name; the key column must be among them. Insert or change; raises the
    // company's definition version.
    void putDefinition(const QString &table, int mandantID, const QVariantMap &values);
    void removeDefinition(const QString &table, int mandantID, int key);
    static QString definitionKey(const QString &table); // "PLD_ID" for QXU_ListenDef, ...
    static QStringList definitionTables();

    // data rows of QXU_SyncTabelle, values by column name with texts
    // plain (they are scrambled with the company's numbers here). Sortierung
    // and Header, when not given for a new row, come from the list's first
    // text field. Insert or change; returns the row's new MUTZahl.
    qint64 putDataRow(int mandantID, int pldID, int objID, const QVariantMap &values, int subID = 0);
    // Marks a row deleted (a change: it travels with a new MUTZahl).
    qint64 flagDataRowDeleted(int mandantID, int pldID, int objID, int subID = 0);
    // Removes a row without trace (no client learns of it).
    void removeDataRow(int mandantID, int pldID, int objID, int subID = 0);
    // Inserts count rows into list pldID with OBJ_ID firstObjID.. (texts
    // "Datensatz <n>" and friends), each with its own MUTZahl, in one transaction.
    void bulkInsertDataRows(int mandantID, int pldID, int count, int firstObjID = 1);
    // A row with its texts unscrambled (plus MUTZahl); nullopt when absent.
    std::optional<QVariantMap> dataRow(int mandantID, int pldID, int objID, int subID = 0);
    QList<QVariantMap> dataRows(int mandantID, int pldID);
    qint64 maxMUTZahl();
    // A company setting (list id 99995): key in Text1, number in Zahl1, text in Memo1.
    void putSetting(int mandantID, int objID, const QString &key, int number, const QString &text);

    // Texts as the company's cipher numbers scramble them.
    QString scramble(int mandantID, const QString &plain);

    // The demo company: the sample account of the login page with lists,
    // fields of every type, users, permission groups, records and company
    // settings that point at the given FTP server. Seeding again only
    // refreshes the FTP settings.
    void seedDemo(const DemoOptions &options);
    // The documents and signatures of a demo company's file register as
    // (cloud file name, file type) pairs, for whoever puts the files on the
    // FTP server.
    QList<std::pair<QString, QString>> demoRegisterFiles(int mandantID = kDemoMandantID);
    // The demo companies that seedDemo created, as (MandantID, PIN) pairs.
    QList<std::pair<int, int>> demoCompanies();

private:
    void createSchema();
    TVerschluesseln cipher(int mandantID);
    QString headerFieldOf(int mandantID, int pldID);
    void applyChange(const QVariantMap &change);
    // The steps of a new (kind 1) and a changed (kind 2) record: values holds
    // the change's columns; the record's header field gives its Sortierung
    // and Header.
    int insertChangedRecord(const QVariantMap &change, QVariantMap values, const QVariant &header);
    void updateChangedRecord(const QVariantMap &keys, QVariantMap values, const QVariant &header);
    void registerFile(const QVariantMap &file);
    QList<QVariantMap> selectLocked(const QString &sql, const QVariantMap &params);
    int execLocked(const QString &sql, const QVariantMap &params);
    qint64 putDataRowLocked(int mandantID, int pldID, int objID, const QVariantMap &values, int subID);
    int processPendingLocked();
    // A read connection of the file for one statement, from the idle ones
    // or opened anew; given back when the statement is done.
    std::unique_ptr<platform::sql::Connection> takeReadConnection();
    void giveBackReadConnection(std::unique_ptr<platform::sql::Connection> con);
    std::optional<std::string> selectJsonOn(platform::sql::Connection &con, const QString &sql,
                                            const QVariantMap &params, bool binaer);
    bool holdRead(const QString &sql);
    void waitWhileHeld();

    QString m_path;
    std::recursive_mutex m_lock;
    std::unique_ptr<platform::sql::Connection> m_con;

    // Idle read connections; closed with the store (reads in flight have
    // ended by then: the server stops before its store goes).
    std::mutex m_readPoolLock;
    std::vector<std::unique_ptr<platform::sql::Connection>> m_readPool;

    std::mutex m_readHoldLock;
    std::condition_variable m_readHoldCv;
    QString m_readHoldText;
    std::atomic<bool> m_readHoldOn{false};
    std::atomic<int> m_heldReads{0};
};

} // namespace cloud
