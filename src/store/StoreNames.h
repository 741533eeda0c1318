#pragma once
// The names of the local store that every layer above it spells the same
// way: its tables, the permission columns of the group table, and the keys
// of the device store INTERNAL, the company store QXU_Grundlagen and the
// company settings.

#include <QString>

// Tables.
inline const QString QXU_ListenDef = QStringLiteral("QXU_ListenDef");
inline const QString QXU_FelderDef = QStringLiteral("QXU_FelderDef");
inline const QString QXU_FilterDef = QStringLiteral("QXU_FilterDef");
inline const QString QXU_SyncTabelle = QStringLiteral("QXU_SyncTabelle");
inline const QString QXU_User = QStringLiteral("QXU_User");
inline const QString QXU_UserGruppen = QStringLiteral("QXU_UserGruppen");
inline const QString QXU_UserListen = QStringLiteral("QXU_UserListen");
inline const QString QXU_UserFilter = QStringLiteral("QXU_UserFilter");
inline const QString QXU_ParentDef = QStringLiteral("QXU_ParentDef");
inline const QString QXU_ParentView = QStringLiteral("QXU_ParentView");
inline const QString QXU_Aenderungen = QStringLiteral("QXU_Aenderungen");
inline const QString QXU_Dateien = QStringLiteral("QXU_Dateien");
inline const QString TabINTERNAL = QStringLiteral("INTERNAL");
inline const QString QXU_Grundlagen = QStringLiteral("QXU_Grundlagen");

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

// Key names of the device store INTERNAL and the company store
// QXU_Grundlagen, for the main window and the sync thread alike.
namespace Schluessel {
// INTERNAL
inline const QString DBVERSION = QStringLiteral("DBVERSION");
inline const QString Mandant_ID = QStringLiteral("Mandant_ID");
inline const QString User_Kurz = QStringLiteral("User_Kurz");
inline const QString DeviceGuid = QStringLiteral("DeviceGuid");
inline const QString LastMandantID = QStringLiteral("LastMandantID");
inline const QString IstFirstLoad = QStringLiteral("IstFirstLoad"); // also a company key
inline const QString AusrichtungNurVertikal = QStringLiteral("AusrichtungNurVertikal");
inline const QString AnzeigeSplitten = QStringLiteral("AnzeigeSplitten");
inline const QString AktualisiereAlle30Sekunden = QStringLiteral("AktualisiereAlle30Sekunden");
inline const QString BilderPixelMax = QStringLiteral("BilderPixelMax");
inline const QString BilderInLibrary = QStringLiteral("BilderInLibrary");
inline const QString UseGoogleMaps = QStringLiteral("UseGoogleMaps");
// QXU_Grundlagen
inline const QString Crypto1 = QStringLiteral("Crypto1");
inline const QString Crypto2 = QStringLiteral("Crypto2");
inline const QString Crypto3 = QStringLiteral("Crypto3");
inline const QString SyncVersion = QStringLiteral("SyncVersion");
inline const QString LastSyncVersion = QStringLiteral("LastSyncVersion");
inline const QString SyncTimeStamp = QStringLiteral("SyncTimeStamp");
inline const QString LastSyncDate = QStringLiteral("LastSyncDate");
inline const QString LastFullSyncDate = QStringLiteral("LastFullSyncDate");
inline const QString LastSyncTimeStamp = QStringLiteral("LastSyncTimeStamp");
inline const QString threadFlagGeloeschtNichtLaden = QStringLiteral("threadFlagGeloeschtNichtLaden");
inline const QString threadIstRestart = QStringLiteral("threadIstRestart");
inline const QString threadRestartPos = QStringLiteral("threadRestartPos");
inline const QString threadRestartGesamt = QStringLiteral("threadRestartGesamt");
// The server's highest change counter when a full resynchronisation began:
// rows changed after it are fetched again with their deletion flags.
inline const QString threadVollabgleichAbMUT = QStringLiteral("threadVollabgleichAbMUT");
// While a full resynchronisation flags the company's rows (in slices): the
// row id (rowid) from which on rows are still to be flagged; empty once
// every row is flagged. Written with each slice's flags in one commit.
inline const QString threadVollabgleichMarkierenAb = QStringLiteral("threadVollabgleichMarkierenAb");
// The records whose rows a download left unwritten because a saved change
// of the user waited for them, each with the change counter of the newest
// row held back (HeldBackRecords); empty when none. Once a record's change
// is done, the next download asks for its row again, so that a version the
// server made before this device heard the change was applied still comes.
inline const QString ZurueckgehalteneSaetze = QStringLiteral("ZurueckgehalteneSaetze");
// Written by earlier builds: the lowest change counter of a row held back,
// without its record. A device that still has it starts a full
// resynchronisation, which removes it (see VollabgleichPruefen).
inline const QString ZurueckgehaltenAbMUT = QStringLiteral("ZurueckgehaltenAbMUT");
inline const QString DTLastLocalFullSync = QStringLiteral("DTLastLocalFullSync");
inline const QString DTLastServerSync = QStringLiteral("DTLastServerSync");
inline const QString ServerVersion = QStringLiteral("ServerVersion");
inline const QString GrundlagenChanged = QStringLiteral("GrundlagenChanged");
inline const QString PersonalID = QStringLiteral("PersonalID");
inline const QString MandantStatus = QStringLiteral("MandantStatus");
inline const QString User_Anmeldung_OK = QStringLiteral("User_Anmeldung_OK");
} // namespace Schluessel
