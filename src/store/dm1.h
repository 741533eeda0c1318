#pragma once
// The data module: the one object through which the main window, the SQLite
// module and the list form's query factory reach the local database and the
// remote-database service. The version numbers of the local store are here;
// the names of its tables and keys are in StoreNames.h, the state that the
// main window keeps between its handlers in its member session.
//
// Its operations are grouped by subject; each group is implemented in its own
// dm1_<subject>.cpp file.

#include "platform/logging.h" // every area logs the errors it survives
#include "platform/remotedb.h"
#include "store/DM_Sqlite1.h"
#include "store/EditJournal.h"
#include "store/EntryList.h"
#include "store/FTPKonto.h"
#include "store/LoginDaten.h"
#include "store/SessionState.h"
#include "store/StoreNames.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class SQLiteTurnMarks;

// The database file, the schema version, and the window's version text and limits.

inline const QString DBFileName = QStringLiteral("DB_sorvanto.sqlite");

inline constexpr int DBVersionSoll = 56;
inline constexpr int ServerVersionMindest = 15;
inline const QString VersionsText = QStringLiteral("Version 1.33.2");
inline constexpr int MinutenNeuStart = 15;
inline constexpr int AuswahlMaxAnzahl = 200;

class Tdm : public QObject, public TFTPKontoEigenschaften {
    Q_OBJECT
public:
    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;

    void DataModuleCreate();

    // The client of the remote-database service, with the built-in account.
    platform::remotedb::Database RemoteDBDatabase1;

    // Public fields.
    int Fcrypto1 = 0, Fcrypto2 = 0, Fcrypto3 = 0;
    SQLiteTurnMarks *FThreadDatenAusCloud = nullptr; // the registered sync run (a TDatenAusCloudThread)
    SQLiteTurnMarks *Fqxu = nullptr;                 // the list form (a TSorvantoListe)
    QObject *FMeinTimer = nullptr;                   // the timer thread (a TMeinTimer)
    QDateTime FTimeStampEditAbholen;

    // The login, the restart state and the launch parameter the main window
    // keeps between its handlers.
    SessionState session;

    // --- query factories and connections
    std::unique_ptr<TMeineFDQuery> GetQueryInstance();
    std::unique_ptr<platform::remotedb::Query> GetXQueryInstance();
    bool RemoteDBverbinden(bool Connect);
    bool SQLiteVerbinden(bool Connect);
    QString GetDBFilePathAndName();

    // --- date texts
    static QString DTDatetimeToString(const QDateTime &dt);
    static QDateTime DTstringToDatetime(const QString &s, const QDateTime &StandartDT);
    void AusrichtungEinstellen() {}

    // --- the document FTP account's properties come from TFTPKontoEigenschaften

    // --- schema creation and upgrade (dm1_Schema.cpp)
    void SQLiteDB_Erstellen();
    // Brings the file only up to version bisVersion (at most DBVersionSoll);
    // tests build files of older versions with it.
    void SQLiteDB_Erstellen(int bisVersion);
    // Version up to which SQLiteDB_Erstellen() brings the file: DBVersionSoll
    // unless a test lowers it before the SQLite module is created.
    int FSchemaBisVersion = DBVersionSoll;
    // Test hook: called before every statement of the schema ladder with the
    // step number (0 for the start and the end) and the statement's text; it
    // may throw to make that statement fail.
    void (*FSchemaVorAnweisung)(int Schritt, const QString &Anweisung) = nullptr;

    // --- key/value stores (dm1_Stores.cpp)
    // Device store INTERNAL: errors are not caught (SqlError reaches the caller).
    int InternalLeseINT(const QString &keyname, int standard);
    QString InternalLeseTXT(const QString &keyname, const QString &standard);
    bool InternalLeseBool(const QString &keyname, bool standard);
    void InternalSchreibeINT(const QString &keyname, int IntValue);
    void InternalSchreibeTXT(const QString &keyname, const QString &TxtValue);
    void InternalSchreibeBool(const QString &keyname, bool BoolValue);
    bool InternalVorhanden(const QString &keyname);
    // Company store QXU_Grundlagen: reads give the default on any error,
    // writes swallow their errors. A write replaces the whole row.
    int GrundlagenLeseINT(int MandantID, const QString &keyname, int standard);
    QString GrundlagenLeseTXT(int MandantID, const QString &keyname, const QString &standard);
    bool GrundlagenLeseBool(int MandantID, const QString &keyname, bool standard);
    QDateTime GrundlagenLeseDT(int MandantID, const QString &keyname, const QDateTime &standard);
    void GrundlagenSchreibeINT(int MandantID, const QString &keyname, int IntValue);
    void GrundlagenSchreibeTXT(int MandantID, const QString &keyname, const QString &TxtValue);
    void GrundlagenSchreibeBool(int MandantID, const QString &keyname, bool BoolValue);
    void GrundlagenSchreibeDT(int MandantID, const QString &keyname, const QDateTime &DTValue);
    // Company settings: data rows with list id 99995, read only.
    int Grundlagen99995INT(int MandantID, const QString &keyname, int standard);
    QString Grundlagen99995TXT(int MandantID, const QString &keyname, const QString &standard);
    bool Grundlagen99995Bool(int MandantID, const QString &keyname, bool standard);

    // --- text cipher wrappers (dm1_Crypto.cpp)
    // Text cipher with the built-in standard keys; static because they touch
    // no state (callable from any thread).
    static QString cryptoStandart(const QString &s, bool verschluesseln);
    static QString CryptoVerschluessleStandart(const QString &s);
    static QString CryptoEntschluessleStandart(const QString &s);

    // --- login check and stored logins (dm1_Login.cpp)
    // Stored login first, then the server. A failing local statement of the
    // stored-login lookup reaches the caller; server failures give False.
    // ServerErreichbar (when given) tells a refused login from a server
    // that did not answer. Blocks while the server is asked: the window
    // asks the server through CheckUserdatenServer on a worker thread.
    bool CheckUserdatenMitBerechtigungUndStatus(int MandantPIN, const QString &MandantKennwort, const QString &UserKurz,
                                                const QString &userKennwort, QString &FirmaName, QString &UserName,
                                                int &LPEID, int &Status, int &MandantID,
                                                bool *ServerErreichbar = nullptr);

    // The check in its two halves (LoginDaten.h), so that the network half
    // can run off the main thread.
    using TLoginDaten = ::TLoginDaten;
    using TServerLoginErgebnis = ::TServerLoginErgebnis;
    // Step 1: a stored login (all four values exactly). Main thread.
    bool CheckGespeichertesLogin(const TLoginDaten &d, QString &FirmaName, QString &UserName, int &LPEID, int &Status,
                                 int &MandantID);
    // Step 2 without its local writes, on a client of the caller's own
    // (thread-safe: any thread, one client per thread). Connects with
    // RemoteDBverbindenMit and asks the server; never throws.
    static TServerLoginErgebnis CheckUserdatenServer(platform::remotedb::Database &db, const TLoginDaten &d);
    // RemoteDBverbinden(True) on any client: the primary address, then the
    // fall-back, each with a time-out of RemoteDBTimeoutMs; an existing connection is
    // left alone. *NichtErreichbar: neither address answered at all;
    // *ZertifikatAbgelehnt: because the host's certificate was not accepted.
    static bool RemoteDBverbindenMit(platform::remotedb::Database &db, bool *NichtErreichbar = nullptr,
                                     bool *ZertifikatAbgelehnt = nullptr);
    // The connect time-out of RemoteDBverbinden (5000 ms); tests shorten it.
    static inline std::atomic<int> RemoteDBTimeoutMs{5000};
    // Applies a server answer: the company id of an unknown company is
    // written under "Mandant_ID", the out values are set, and an accepted
    // login is stored. Main thread. Answers whether the login is valid.
    bool ServerLoginUebernehmen(const TServerLoginErgebnis &e, const TLoginDaten &d, QString &FirmaName,
                                QString &UserName, int &LPEID, int &Status, int &MandantID);
    // userKennwort already scrambled; the short name matches in any (ASCII) case.
    int GibLPE_IDvonUser(int MandantID, const QString &UserKurz, const QString &userKennwort);
    // UserPW already scrambled. Failures are ignored.
    void LoginDatenSpeichern(int FirmaPin, const QString &FirmaPW, const QString &UserKurz, const QString &UserPW,
                             const QString &FirmaName, const QString &UserName, int MandantID);
    QString LoginDatenGibFirmaPW(int FirmaPin, const QString &UserKurz);
    // The stored user password, unscrambled.
    QString LoginDatenGibUserPW(int FirmaPin, const QString &UserKurz);
    int LoginDatenGibMandantID(int FirmaPin, const QString &UserKurz);
    // Deletes one stored login; when it was the company's last one, the
    // company's mirrored data goes too.
    void LoginDatenLoeschen(int FirmaPin, const QString &UserKurz);
    // Purges the mirrored data of one company (logins and files stay).
    void LoginDatenAlleLoeschen(int MandantID);
    // Stores the cipher numbers as entered; a change resets the company's sync state.
    void LoginDatenSetCrypto(int FirmaPin, int MandantID, const QString &Crypto1, const QString &Crypto2,
                             const QString &Crypto3);
    // Fills the stored-login picker (awtLogIn only).
    void ZeigeAuswahlRefreshDaten(EntryList *LVAuswahl, TAuswahlTyp AuswahlTyp, bool AllowDelete, int Top,
                                  const QString &Filter, int Pro_ID);
    static QString entferneZeilenumbruch(const QString &s);

    // --- permission lookups (dm1_Berechtigung.cpp)
    // The user's permission group; 0 when no user matches the short name
    // (any case) and the plain password (exactly).
    int BerechtigungGibBerID(int MandantID, const QString &LPE_kurz, const QString &USR_UserPW);
    // A stored login (password already scrambled) still fits the mirrored
    // user table; True as well when the user is not mirrored or the read fails.
    bool CheckUserKennwortMitMandantIDundUserKurz(int MandantID, const QString &UserKurz, const QString &UserPW);
    // Group flags: True when the group's column is not 0. A missing group
    // grants nothing. Database errors reach the caller (SqlError).
    bool BerechtigungGibAlleListenErlaubt(int MandantID, int BERID);
    bool BerechtigungGibImmerKennwortAbfragen(int MandantID, int BERID);
    bool BerechtigungGibInsert(int MandantID, int BERID);
    bool BerechtigungGibEdit(int MandantID, int BERID);
    bool BerechtigungGibDelete(int MandantID, int BERID);
    bool BerechtigungGibScanAktivListe(int MandantID, int BERID);
    bool BerechtigungGibScanAktivAuswahl(int MandantID, int BERID);

    // --- company file folders and database reset (dm1_Dateien.cpp)
    // <documents>/TARN_Files/Mandant_<session.LoginFirmaPin>, created when
    // missing: the company's folder the user's alone (0700), the documents
    // folder and TARN_Files as the user keeps them.
    QString GetDateienPfad();
    // At start: every company folder in TARN_Files, with everything in it,
    // loses the rights of group and others that an older version gave.
    static void FirmenordnerSchuetzen();
    // Deletes the plain files of the company's "Unterschriften" and
    // "Dokumente" folders on the thread pool; returns at once.
    void DateienDeleteAllFiles();
    void DateienDeleteQxuDateien();
    void EditDeleteFromEditTempTables();
    // Makes the next sync run of the PIN's company reload everything.
    void DBzuruecksetzen(int FirmaPin);

    // --- document FTP account (dm1_FTP.cpp)
    // The default document FTP account's password, port and root folder.
    static inline const QString FTPStandardKennwort = QStringLiteral("Tq7Wm2Kx@vnde41PR");
    static inline const QString FTPStandardPort = QStringLiteral("21");
    static inline const QString FTPStandardOrdner = QStringLiteral("TARN");
    // Fills the FTP_ properties for the company session.LoginMandantID from its
    // settings rows: its own server, or the built-in default account.
    void DokumenteSetFTPDaten();

    // --- launch lookups, version numbers, log list (dm1_Start.cpp)
    // The fields of a program file's version resource.
    struct TEXEVersionData {
        QString CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, LegalTrademarks,
            OriginalFileName, ProductName, ProductVersion, Comments, PrivateBuild, SpecialBuild;
    };
    // The record a sibling product asks for by object type and id, among the
    // lists and rows of the company session.LoginMandantID. False (outs 0, PLDID
    // possibly the list id) when not found.
    bool GibStartIDs(int ObjektArt, int ObjektID, int &PLDID, int &OBJID, int &PARID);
    // PAR_ID of the record (0 or more), -1 when it does not exist.
    int GibStartExistiertDatensatz(int iMandantID, int iPLD_ID, int iOBJ_ID);
    // "1.33.2" -> 10003300002: the first part, then every later part cut or
    // zero-padded to five digits. Throws std::invalid_argument for an empty
    // text, a part that is no number, or more digits than a qint64 holds.
    // Thread-safe (the update check calls it on a pool thread).
    static qint64 GibVersionsinfoAlsZahl(const QString &ver);
    static QString ZahlLinksAuffuellen(const QString &text, int width, bool cut);
    // The text without the characters of codes up to 32 at both ends.
    static QString TrimSteuerzeichen(const QString &s);
    // The version resource of the running program (FileVersion four parts,
    // "1.33.2.0"). Throws std::runtime_error for any other file: only the
    // program itself carries a version here. Thread-safe.
    static TEXEVersionData GetEXEVersionData(const QString &FileName);
    // Adds a line at the top of the log list ("hh:mm:ss.zzz text"), only when
    // bLogAktiv is True.
    void LogInTempListView(const QString &sText, EntryList *LV, bool bLogAktiv);
    // The log list of the main window and the test whether its page is
    // shown; LogZeile writes a line through both.
    void SetLogListView(EntryList *LV);
    EntryList *LogListView() const;
    void SetLogAktivAbfrage(std::function<bool()> istAktiv);
    bool LogAktiv() const;
    void LogZeile(const QString &sText);

private:
    QPointer<EntryList> FLogListView; // cleared when the widget is destroyed
    std::function<bool()> FLogAktivAbfrage;
};

extern Tdm *dm;
