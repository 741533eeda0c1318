#pragma once
// The data module: the one object through which the main window, the SQLite
// module and the list form's query factory reach the local database and the
// remote-database service. It also holds the unit state that the main window
// keeps between its handlers and the text constants of the local store.
//
// Its operations are grouped by subject; each group is implemented in its own
// dm1_<subject>.cpp file.

#include "platform/remotedb.h"
#include "store/DM_Sqlite1.h"

#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <memory>

class SQLiteTurnMarks;
class QListWidget;

// ------------------------------------------------------------- constants

inline const QString QXU_ListenDef = QStringLiteral("QXU_ListenDef");
inline const QString QXU_FelderDef = QStringLiteral("QXU_FelderDef");
inline const QString QXU_FilterDef = QStringLiteral("QXU_FilterDef");
inline const QString QXU_SyncTabelle = QStringLiteral("QXU_SyncTabelle");
inline const QString QXU_User = QStringLiteral("QXU_User");
inline const QString QXU_UserGruppen = QStringLiteral("QXU_UserGruppen");
inline const QString QXU_UserListen = QStringLiteral("QXU_UserListen");
inline const QString QXU_UserFilter = QStringLiteral("QXU_UserFilter");
inline const QString QXU_SyncTabelleEDIT = QStringLiteral("QXU_SyncTabelleEDIT");
inline const QString QXU_ParentDef = QStringLiteral("QXU_ParentDef");
inline const QString QXU_ParentView = QStringLiteral("QXU_ParentView");
inline const QString QXU_Aenderungen = QStringLiteral("QXU_Aenderungen");
inline const QString QXU_Dateien = QStringLiteral("QXU_Dateien");
inline const QString TabINTERNAL = QStringLiteral("INTERNAL");
inline const QString QXU_Grundlagen = QStringLiteral("QXU_Grundlagen");

inline const QString DBFileName = QStringLiteral("DB_sorvanto.sqlite");

inline constexpr int DBVersionSoll = 56;
inline constexpr int ServerVersionMindest = 15;
inline const QString VersionsText = QStringLiteral("Version 1.33.2");
inline constexpr int MinutenNeuStart = 15;
inline constexpr int AuswahlMaxAnzahl = 200;

// Permission columns of the group table.
inline const QString BER_DataNEU = QStringLiteral("BER_DataNEU");
inline const QString BER_DataEdit = QStringLiteral("BER_DataEdit");
inline const QString BER_DataDelete = QStringLiteral("BER_DataDelete");
inline const QString BER_ScanAktivListe = QStringLiteral("BER_ScanAktivListe");
inline const QString BER_ScanAktivAuswahl = QStringLiteral("BER_ScanAktivAuswahl");

// Keys of the company settings that describe the document FTP account.
inline const QString KeyFTPEigener = QStringLiteral("FTPEigener");
inline const QString KeyFTPServer = QStringLiteral("FTPServer");
inline const QString KeyFTPUser = QStringLiteral("FTPUser");
inline const QString KeyFTPPassword = QStringLiteral("FTPPassword");
inline const QString KeyFTPPort = QStringLiteral("FTPPort");
inline const QString KeyFTPDirectory = QStringLiteral("FTPDirectory");
inline const QString KeyFTPAESverwenden = QStringLiteral("FTPAESverwenden");
inline const QString KeyFTPAESKey = QStringLiteral("FTPAESKey");
inline const QString KeyFTPPassive = QStringLiteral("FTPPassive");
inline const QString KeyFTPuseSSH = QStringLiteral("FTPuseSSH");

enum class TAuswahlTyp { awtNone, awtLogIn };

// ------------------------------------------------------------ unit state
// Main thread only.

extern int LoginMandantID;
extern QString LoginFirmaPin, LoginFirmaPW, LoginFirmaName, LoginUserKurz, LoginUserPW, LoginUserName;
extern int LoginPersonalID;
extern bool LoginIstAngemeldet;
extern bool SyncIstRestart;
extern int SyncRestartPos, SyncRestartGesamt;
extern float UploadFortschrittPos;
extern bool IgnoreAppEvent;
extern QDateTime IgnoreAppEventTimeStamp;
extern bool AufrufAnstehend;
extern QString AufrufAnstehendParameter;
extern bool LoginVonAufruferApp;
extern int AufrufStartListenID, AufrufStartObjektID;
extern QString AufruferAppCode;
extern TAuswahlTyp AktuellerAuswahlTyp;
extern QRgb FarbeHintergrund, FarbeSchriftTop, FarbeBeschriftung, FarbeGelb, FarbeWarnung;

// Resets the unit state to its initial values (program start; tests).
void ResetDm1UnitState();

// ------------------------------------------------------------------- Tdm

class Tdm : public QObject {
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

    // --- query factories and connections
    std::unique_ptr<TMeineFDQuery> GetQueryInstance();
    std::unique_ptr<platform::remotedb::Query> GetXQueryInstance();
    bool RemoteDBverbinden(bool Connect);
    bool SQLiteVerbinden(bool Connect);
    QString GetDBFilePathAndName();

    // --- date texts and text measurement
    static QString DTDatetimeToString(const QDateTime &dt);
    static QDateTime DTstringToDatetime(const QString &s, const QDateTime &StandartDT);
    // Height in pixels that a text needs at a width with the given font
    // and alignment/wrapping flags (Qt::TextWordWrap and the like).
    static int GetTextHeight(const QFont &font, int flags, double Width, const QString &Text);
    void AusrichtungEinstellen() {}

    // --- document FTP account (properties)
    bool FTP_EigenerFTP() const { return FFTP_EigenerFTP; }
    void SetFTP_EigenerFTP(bool v) { FFTP_EigenerFTP = v; }
    const QString &FTP_Server() const { return FFTP_Server; }
    void SetFTP_Server(const QString &v) { FFTP_Server = v; }
    const QString &FTP_User() const { return FFTP_User; }
    void SetFTP_User(const QString &v) { FFTP_User = v; }
    const QString &FTP_Kennwort() const { return FFTP_Kennwort; }
    void SetFTP_Kennwort(const QString &v) { FFTP_Kennwort = v; }
    const QString &FTP_Port() const { return FFTP_Port; }
    void SetFTP_Port(const QString &v) { FFTP_Port = v; }
    const QString &FTP_Ordner() const { return FFTP_Ordner; }
    void SetFTP_Ordner(const QString &v) { FFTP_Ordner = v; }
    bool FTP_AESVerwenden() const { return FFTP_AESVerwenden; }
    void SetFTP_AESVerwenden(bool v) { FFTP_AESVerwenden = v; }
    const QString &FTP_AESKey() const { return FFTP_AESKey; }
    void SetFTP_AESKey(const QString &v) { FFTP_AESKey = v; }
    bool FTP_Passive() const { return FFTP_Passive; }
    void SetFTP_Passive(bool v) { FFTP_Passive = v; }
    bool FTP_UseSSH() const { return FFTP_UseSSH; }
    void SetFTP_UseSSH(bool v) { FFTP_UseSSH = v; }

    // --- schema creation and upgrade (dm1_Schema.cpp)
    void SQLiteDB_Erstellen();
    // BEGIN schema section
    // END schema section

    // --- key/value stores (dm1_Stores.cpp)
    // BEGIN stores section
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
    // END stores section

    // --- text cipher wrappers (dm1_Crypto.cpp)
    // BEGIN crypto section
    // END crypto section

    // --- login check and stored logins (dm1_Login.cpp)
    // BEGIN login section
    // END login section

    // --- permission lookups (dm1_Berechtigung.cpp)
    // BEGIN permission section
    // END permission section

    // --- company file folders and database reset (dm1_Dateien.cpp)
    // BEGIN files section
    // END files section

    // --- document FTP account (dm1_FTP.cpp)
    // BEGIN ftp section
    // END ftp section

    // --- launch lookups, version numbers, log list (dm1_Start.cpp)
    // BEGIN start section
    // END start section

private:
    QString FFTP_Ordner;
    QString FFTP_Port;
    bool FFTP_EigenerFTP = false;
    QString FFTP_User;
    QString FFTP_Server;
    QString FFTP_Kennwort;
    QString FFTP_AESKey;
    bool FFTP_AESVerwenden = false;
    bool FFTP_UseSSH = false;
    bool FFTP_Passive = false;
};

extern Tdm *dm;
