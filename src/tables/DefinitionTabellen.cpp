/*
 * Builds fixed descriptions of the eight definition tables, one builder per table, and keeps them
 * in a static list built on first use. Each column comes from fromHost, numbers or localOnly.
 * These set whether the download copies it, and any host-side name or type. DefTabelle::lokal
 * turns a description into the local Tabelle, vomHost filters the copied columns, and
 * definitionsTabelle looks a table up by name.
 */
#include "tables/DefinitionTabellen.h"

#include <initializer_list>

namespace tables {

namespace {

// NN0 is the local type that numbers() gives. HOST_ZAHL is passed as hostDef where the local
// number type differs, for example a local "integer default 0".
const char *const NN0 = "integer not null default 0";
// The host declares every number and flag of these tables so.
const char *const HOST_ZAHL = "integer not null default 0";

// A column the download copies; hostDef: the host's declared type where it
// differs from the local one.
DefSpalte fromHost(const char *name, const char *def, const char *hostDef = nullptr)
{
    // A null hostDef leaves hostDef empty, so defAufHost falls back to the local def. hostName
    // stays empty, so the host uses the local spelling.
    return {sp(name, def), true, {}, hostDef ? QString::fromLatin1(hostDef) : QString()};
}

// Copied columns declared "integer not null default 0" on both sides.
QList<DefSpalte> numbers(std::initializer_list<const char *> names)
{
    QList<DefSpalte> l;
    // No hostDef is passed, so each column's host type equals NN0. Names keep the order given.
    for (const char *n : names)
        l << fromHost(n, NN0);
    return l;
}

// A column only the local table has.
DefSpalte localOnly(const char *name, const char *def)
{
    // vomHost false keeps the column out of vomHost(), while lokal() still creates it.
    return {sp(name, def), false, {}, {}};
}

DefTabelle listenDef()
{
    // The two localOnly columns sit among host columns, so the host's column list is shorter than
    // the local one and its positions shift after PLD_Bezeichnung.
    DefTabelle t{QStringLiteral("QXU_ListenDef"), QStringLiteral("PLD_ID"), {}};
    t.spalten << fromHost("MandantID", "integer default 0", HOST_ZAHL)
              << fromHost("PLD_ID", "integer default 0", HOST_ZAHL)
              << fromHost("PLD_Parent", "integer default 0", HOST_ZAHL)
              << fromHost("PLD_Bezeichnung", "nvarchar(100) default ''", "text default ''")
              << localOnly("PLD_Searchtext", "text not null default ''")
              << localOnly("PLD_OrderAscDesc", "int not null default 0")
              << fromHost("PLD_KeldObjektTyp", "int not null default 0", HOST_ZAHL)
              << fromHost("PLD_KeldIDSpalte", "nvarchar(25) not null default ''", "text not null default ''")
              << fromHost("PLD_SQLInsert", "text default ''") << fromHost("PLD_SQLUpdate", "text default ''")
              << fromHost("PLD_SQLDelete", "text default ''") << fromHost("PLD_ZusatzFeld", "nvarchar(20)", "text")
              << fromHost("PLD_FarbeFeld", "nvarchar(20)", "text")
              << fromHost("PLD_BelegTyp", "nvarchar(20) not null default ''", "text not null default ''")
              << numbers({"PLD_Unterschrift", "PLD_Dokumente"}) << fromHost("PLD_SQLSign", "text default ''")
              << numbers({"PLD_ErlaubeEditNachSign", "PLD_OrderBy"})
              << fromHost("PLD_DokumentePfad", "nvarchar(20)", "text")
              << fromHost("PLD_DokNurAnzeige", "int not null default 0", HOST_ZAHL);
    return t;
}

DefTabelle felderDef()
{
    // The colour column is spelt PFD_TextFarbe on the host and in the
    // download's statements, PFD_Textfarbe in the local CREATE TABLE.
    DefSpalte textfarbe = fromHost("PFD_Textfarbe", "nvarchar(5) default 'S'", "text default 'S'");
    // Only the host spelling changes; the local name, def and kind stay those given to fromHost.
    textfarbe.hostName = QStringLiteral("PFD_TextFarbe");
    DefTabelle t{QStringLiteral("QXU_FelderDef"), QStringLiteral("PFD_KEY"), {}};
    t.spalten << numbers({"MandantID", "PFD_KEY", "PFD_PLD_ID"})
              << fromHost("PFD_Bezeichnung", "nvarchar(100) default ''", "text default ''")
              << fromHost("PFD_FeldName", "nvarchar(100) default ''", "text default ''")
              << fromHost("PFD_Reihenfolge", "int not null default 0", HOST_ZAHL)
              << fromHost("PFD_FeldTyp", "int not null default 0", HOST_ZAHL) << textfarbe
              << fromHost("PFD_AnzDezStellen", "int not null default 0", HOST_ZAHL)
              << numbers({"PFD_DropDownKey", "PFD_DDerlaubeEdit"})
              << fromHost("PFD_NurFuerEdit", "int not null default 0", HOST_ZAHL);
    return t;
}

// PFI_Standard is declared bit locally, so artVon makes it Art::Wahrheitswert, while the host
// declares it as an integer.
DefTabelle filterDef()
{
    DefTabelle t{QStringLiteral("QXU_FilterDef"), QStringLiteral("PFI_ID"), {}};
    t.spalten << numbers({"MandantID", "PFI_ID", "PFI_PLD_ID"})
              << fromHost("PFI_Name", "nvarchar(100) default ''", "text default ''")
              << fromHost("PFI_SQL", "nvarchar(500) default ''", "text default ''")
              << fromHost("PFI_Standard", "bit not null default 0", HOST_ZAHL);
    return t;
}

DefTabelle user()
{
    DefTabelle t{QStringLiteral("QXU_User"), QStringLiteral("USR_UserID"), {}};
    t.spalten << numbers({"MandantID", "USR_UserID"})
              << fromHost("USR_UserName", "nvarchar(100) not null default ''", "text not null default ''")
              << fromHost("USR_Kurz", "nvarchar(100) not null default ''", "text not null default ''")
              << fromHost("USR_UserPW", "nvarchar(254) not null default ''", "text not null default ''")
              << numbers({"USR_BER_ID", "USR_UserBO"});
    return t;
}

DefTabelle userGruppen()
{
    DefTabelle t{QStringLiteral("QXU_UserGruppen"), QStringLiteral("BER_ID"), {}};
    t.spalten << numbers({"MandantID", "BER_ID"})
              << fromHost("BER_Bezeichnung", "nvarchar(50) not null default ''", "text not null default ''")
              << numbers({"BER_AlleListen", "BER_ImmerAnmelden", "BER_DataNEU", "BER_DataEDIT", "BER_DataDelete",
                          "BER_ScanAktivListe", "BER_ScanAktivAuswahl"});
    return t;
}

DefTabelle userListen()
{
    // Tables made only of id columns pass the numbers() list straight in as spalten.
    return {QStringLiteral("QXU_UserListen"), QStringLiteral("BLI_ID"),
            numbers({"MandantID", "BLI_ID", "BLI_BER_ID", "BLI_PLD_ID"})};
}

DefTabelle userFilter()
{
    return {QStringLiteral("QXU_UserFilter"), QStringLiteral("UFI_ID"),
            numbers({"MandantID", "UFI_ID", "UFI_BER_ID", "UFI_PLD_ID", "UFI_PFI_ID"})};
}

DefTabelle parentDef()
{
    DefTabelle t{QStringLiteral("QXU_ParentDef"), QStringLiteral("PAR_ID"), {}};
    t.spalten << numbers({"MandantID", "PAR_ID"}) << fromHost("PAR_PLD_ID", "integer default 0", HOST_ZAHL)
              << fromHost("PAR_PLD_ID_PAR", "integer default 0", HOST_ZAHL)
              << fromHost("PAR_FeldBez", "nvarchar(20)", "text")
              << fromHost("PAR_FeldBezChild", "nvarchar(20)", "text");
    return t;
}

} // namespace

Tabelle DefTabelle::lokal() const
{
    // The key is always MandantID followed by the table's own key, for example "MandantID, PLD_ID"
    // for QXU_ListenDef.
    Tabelle t{name, {}, QStringLiteral("MandantID, ") + schluessel};
    for (const DefSpalte &s : spalten)
        t.spalten << s.lokal;
    return t;
}

QList<DefSpalte> DefTabelle::vomHost() const
{
    QList<DefSpalte> l;
    // localOnly columns drop out here. For example, QXU_ListenDef loses PLD_Searchtext and
    // PLD_OrderAscDesc.
    for (const DefSpalte &s : spalten)
        if (s.vomHost)
            l << s;
    return l;
}

const QList<DefTabelle> &definitionsTabellen()
{
    // C++ initialises this list once, on the first call. The references and pointers handed out
    // therefore stay valid for the rest of the program's run.
    static const QList<DefTabelle> t{listenDef(),   felderDef(),  filterDef(),  user(),
                                     userGruppen(), userListen(), userFilter(), parentDef()};
    return t;
}

const DefTabelle *definitionsTabelle(QStringView name)
{
    for (const DefTabelle &t : definitionsTabellen())
        if (name.compare(t.name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

} // namespace tables
