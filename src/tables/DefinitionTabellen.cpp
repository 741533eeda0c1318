#include "tables/DefinitionTabellen.h"

namespace tables {

namespace {

const char *const NN0 = "integer not null default 0";
// The host declares every number and flag of these tables so.
const char *const HOST_ZAHL = "integer not null default 0";

// A column the download copies; hostDef: the host's declared type where it
// differs from the local one.
DefSpalte kopiert(const char *name, const char *def, const char *hostDef = nullptr)
{
    return {sp(name, def), true, {}, hostDef ? QString::fromLatin1(hostDef) : QString()};
}

// A column only the local table has.
DefSpalte nurLokal(const char *name, const char *def)
{
    return {sp(name, def), false, {}, {}};
}

DefTabelle listenDef()
{
    return {QStringLiteral("QXU_ListenDef"),
            QStringLiteral("PLD_ID"),
            {kopiert("MandantID", "integer default 0", HOST_ZAHL),
             kopiert("PLD_ID", "integer default 0", HOST_ZAHL),
             kopiert("PLD_Parent", "integer default 0", HOST_ZAHL),
             kopiert("PLD_Bezeichnung", "nvarchar(100) default ''", "text default ''"),
             nurLokal("PLD_Searchtext", "text not null default ''"),
             nurLokal("PLD_OrderAscDesc", "int not null default 0"),
             kopiert("PLD_KeldObjektTyp", "int not null default 0", HOST_ZAHL),
             kopiert("PLD_KeldIDSpalte", "nvarchar(25) not null default ''", "text not null default ''"),
             kopiert("PLD_SQLInsert", "text default ''"),
             kopiert("PLD_SQLUpdate", "text default ''"),
             kopiert("PLD_SQLDelete", "text default ''"),
             kopiert("PLD_ZusatzFeld", "nvarchar(20)", "text"),
             kopiert("PLD_FarbeFeld", "nvarchar(20)", "text"),
             kopiert("PLD_BelegTyp", "nvarchar(20) not null default ''", "text not null default ''"),
             kopiert("PLD_Unterschrift", NN0),
             kopiert("PLD_Dokumente", NN0),
             kopiert("PLD_SQLSign", "text default ''"),
             kopiert("PLD_ErlaubeEditNachSign", NN0),
             kopiert("PLD_OrderBy", NN0),
             kopiert("PLD_DokumentePfad", "nvarchar(20)", "text"),
             kopiert("PLD_DokNurAnzeige", "int not null default 0", HOST_ZAHL)}};
}

DefTabelle felderDef()
{
    // The colour column is spelt PFD_TextFarbe on the host and in the
    // download's statements, PFD_Textfarbe in the local CREATE TABLE.
    DefSpalte textfarbe = kopiert("PFD_Textfarbe", "nvarchar(5) default 'S'", "text default 'S'");
    textfarbe.hostName = QStringLiteral("PFD_TextFarbe");
    return {QStringLiteral("QXU_FelderDef"),
            QStringLiteral("PFD_KEY"),
            {kopiert("MandantID", NN0),
             kopiert("PFD_KEY", NN0),
             kopiert("PFD_PLD_ID", NN0),
             kopiert("PFD_Bezeichnung", "nvarchar(100) default ''", "text default ''"),
             kopiert("PFD_FeldName", "nvarchar(100) default ''", "text default ''"),
             kopiert("PFD_Reihenfolge", "int not null default 0", HOST_ZAHL),
             kopiert("PFD_FeldTyp", "int not null default 0", HOST_ZAHL),
             textfarbe,
             kopiert("PFD_AnzDezStellen", "int not null default 0", HOST_ZAHL),
             kopiert("PFD_DropDownKey", NN0),
             kopiert("PFD_DDerlaubeEdit", NN0),
             kopiert("PFD_NurFuerEdit", "int not null default 0", HOST_ZAHL)}};
}

DefTabelle filterDef()
{
    return {QStringLiteral("QXU_FilterDef"),
            QStringLiteral("PFI_ID"),
            {kopiert("MandantID", NN0),
             kopiert("PFI_ID", NN0),
             kopiert("PFI_PLD_ID", NN0),
             kopiert("PFI_Name", "nvarchar(100) default ''", "text default ''"),
             kopiert("PFI_SQL", "nvarchar(500) default ''", "text default ''"),
             kopiert("PFI_Standard", "bit not null default 0", HOST_ZAHL)}};
}

DefTabelle user()
{
    return {QStringLiteral("QXU_User"),
            QStringLiteral("USR_UserID"),
            {kopiert("MandantID", NN0),
             kopiert("USR_UserID", NN0),
             kopiert("USR_UserName", "nvarchar(100) not null default ''", "text not null default ''"),
             kopiert("USR_Kurz", "nvarchar(100) not null default ''", "text not null default ''"),
             kopiert("USR_UserPW", "nvarchar(254) not null default ''", "text not null default ''"),
             kopiert("USR_BER_ID", NN0),
             kopiert("USR_UserBO", NN0)}};
}

DefTabelle userGruppen()
{
    return {QStringLiteral("QXU_UserGruppen"),
            QStringLiteral("BER_ID"),
            {kopiert("MandantID", NN0),
             kopiert("BER_ID", NN0),
             kopiert("BER_Bezeichnung", "nvarchar(50) not null default ''", "text not null default ''"),
             kopiert("BER_AlleListen", NN0),
             kopiert("BER_ImmerAnmelden", NN0),
             kopiert("BER_DataNEU", NN0),
             kopiert("BER_DataEDIT", NN0),
             kopiert("BER_DataDelete", NN0),
             kopiert("BER_ScanAktivListe", NN0),
             kopiert("BER_ScanAktivAuswahl", NN0)}};
}

DefTabelle userListen()
{
    return {QStringLiteral("QXU_UserListen"),
            QStringLiteral("BLI_ID"),
            {kopiert("MandantID", NN0), kopiert("BLI_ID", NN0), kopiert("BLI_BER_ID", NN0),
             kopiert("BLI_PLD_ID", NN0)}};
}

DefTabelle userFilter()
{
    return {QStringLiteral("QXU_UserFilter"),
            QStringLiteral("UFI_ID"),
            {kopiert("MandantID", NN0), kopiert("UFI_ID", NN0), kopiert("UFI_BER_ID", NN0),
             kopiert("UFI_PLD_ID", NN0), kopiert("UFI_PFI_ID", NN0)}};
}

DefTabelle parentDef()
{
    return {QStringLiteral("QXU_ParentDef"),
            QStringLiteral("PAR_ID"),
            {kopiert("MandantID", NN0),
             kopiert("PAR_ID", NN0),
             kopiert("PAR_PLD_ID", "integer default 0", HOST_ZAHL),
             kopiert("PAR_PLD_ID_PAR", "integer default 0", HOST_ZAHL),
             kopiert("PAR_FeldBez", "nvarchar(20)", "text"),
             kopiert("PAR_FeldBezChild", "nvarchar(20)", "text")}};
}

} // namespace

Tabelle DefTabelle::lokal() const
{
    Tabelle t{name, {}, QStringLiteral("MandantID, ") + schluessel};
    for (const DefSpalte &s : spalten)
        t.spalten << s.lokal;
    return t;
}

QList<DefSpalte> DefTabelle::vomHost() const
{
    QList<DefSpalte> l;
    for (const DefSpalte &s : spalten)
        if (s.vomHost)
            l << s;
    return l;
}

const QList<DefTabelle> &definitionsTabellen()
{
    static const QList<DefTabelle> t{listenDef(),  felderDef(),  filterDef(),  user(),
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
