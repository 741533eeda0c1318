#pragma once
// The list form's published names for its statements: the tables, the
// company and user they are built for, and the lookups and list copies,
// each forwarding to ListQuery or ListCopies. TSorvantoListe derives from it.

#include "platform/sql.h"
#include "records/ListCopies.h"
#include "records/ListPreselect.h"
#include "records/ListQuery.h"
#include "records/ListSearchText.h"

#include <QStringList>

#include <functional>
#include <memory>

class ListFormQueries {
public:
    ListFormQueries(const ListFormQueries &) = delete;
    ListFormQueries &operator=(const ListFormQueries &) = delete;

protected:
    ListFormQueries() = default;
    ~ListFormQueries() = default;

    // The statements and the state they are built from, published below
    // under the form's own names.
    ListQuery FAbfrage;
    ListCopies FKopien{FAbfrage};
    ListPreselect FVorauswahl{FAbfrage};
    ListSearchText FSuchtext{FAbfrage};

public:
    // tables
    const QString &TableListen() const { return FAbfrage.TableListen(); }
    // Probes the table for its optional columns (search text, extra and colour column).
    void SetTableListen(const QString &v) { FAbfrage.setTableListen(v); }
    QString &TableFelder = FAbfrage.TableFelder, &TableDaten = FAbfrage.TableDaten,
            &TableFilterDef = FAbfrage.TableFilterDef, &TableUserFilter = FAbfrage.TableUserFilter,
            &TableUserListen = FAbfrage.TableUserListen, &TableEDIT = FAbfrage.TableEDIT,
            &TableParentDef = FAbfrage.TableParentDef, &TableDateien = FAbfrage.TableDateien;
    int &TableUserBerID = FAbfrage.TableUserBerID;

    // company and user
    int &MandantID = FAbfrage.MandantID;
    int &UserLPE_ID = FAbfrage.UserLPE_ID;
    QString &UserKurz = FAbfrage.UserKurz;
    bool &ZeigeAlleListen = FAbfrage.ZeigeAlleListen;

    // database access
    TFDQueryGet &FDQueryGet = FAbfrage.Factory;
    // A new query from the factory. Throws SqlError when none is set.
    std::unique_ptr<platform::sql::Query> QueryHolen() { return FAbfrage.newQuery(); }
    // Test hook: runs before every query of a fill; it may throw.
    std::function<void(const QString &Sql)> &FVorAbfrage = FAbfrage.BeforeQuery;

    // lookups
    int DezimalStellenLesen(int PLD_ID, int PFD_Key) { return FAbfrage.decimalPlaces(PLD_ID, PFD_Key); }
    bool DokNurAnzeige(int PLD_ID) { return FAbfrage.documentsViewOnly(PLD_ID); }
    void NurFuerEditFilter(QString &Filter) { Filter = FAbfrage.editOnlyFilter(); }

    // search and sort, stored per list and user
    int SortierungLesen(int PLD_ID) { return FAbfrage.storedSort(PLD_ID); }
    void SortierungSpeichern(int PLD_ID, int Wert) { FAbfrage.storeSort(PLD_ID, Wert); }
    // The list's search text, a typed one not written yet included.
    QString SuchtextLesen(int PLD_ID) { return FSuchtext.text(MandantID, UserKurz, PLD_ID); }
    // Writes at once (leaving the list, clearing the search). Throws SqlError.
    void SuchtextSpeichern(const QString &Text, int PLD_ID) { FSuchtext.store(MandantID, UserKurz, PLD_ID, Text); }
    // A typed text: written when the typing settles, or by SuchtextJetztSpeichern.
    void SuchtextVormerken(const QString &Text, int PLD_ID) { FSuchtext.note(MandantID, UserKurz, PLD_ID, Text); }
    // Writes a typed text still waiting; the host calls it before it lets go
    // of the database. Errors are logged.
    void SuchtextJetztSpeichern() { FSuchtext.flush(); }
    bool SuchtextWartet() const { return FSuchtext.waiting(); }
    // Milliseconds without a key before a typed text is written.
    int &SuchtextRuheMs = FSuchtext.SettleMs;
    bool SearchTextSpeichern() const { return FAbfrage.searchTextColumn(); }
    // The bounds of a search text: characters and words beyond them are not
    // searched for (any text then gives a result).
    static constexpr int SuchMaxZeichen = 1000;
    static constexpr int SuchMaxWoerter = 50;
    // The words of a search text within these bounds (the first may be blank).
    static QStringList SuchWoerter(const QString &S)
    {
        return ListQuery::searchWords(S, SuchMaxZeichen, SuchMaxWoerter);
    }
    // The search condition and its bound values (each word one parameter).
    using TSuchFilter = ListQuery::SearchFilter;
    TSuchFilter SuchFilterSQL(const QString &S, const QString &Z) { return ListQuery::searchFilter(SuchWoerter(S), Z); }
    // The role's filter condition (" and (...)") or empty.
    QString UserFilterSQL(int PLD) { return FAbfrage.groupFilterSql(PLD); }

    // The in-memory copies of the lists shown, their bounds and what they hold.
    int &SchnellwegMaxZeilen = FKopien.MaxRows;
    // Lists of at least this many rows get their first rows picked in
    // slices, the list showing that it is loading meanwhile.
    int &VorauswahlAbZeilen = FVorauswahl.MinRows;
    int &VorauswahlScheibeIds = FVorauswahl.SliceIds;
    bool ListeWirdGeladen() const { return FVorauswahl.busy(); }
    int VorauswahlGaenge() const { return FVorauswahl.walksBegun(); }
    qint64 &KopieMaxBytes = FKopien.MaxBytes;
    int &KopieHaltenMs = FKopien.HoldMs;
    int &KopieScheibeMs = FKopien.SliceMs;
    int &KopieScheibeZeilen = FKopien.SliceRows;
    bool ListenKopieAktiv(int PLD) const { return FKopien.active(PLD); }
    int SchnellwegFuellungen() const { return FKopien.Answered; }
    bool ListenKopieImBau() const { return FKopien.building(); }
    bool ListenKopieWirdSortiert() const { return FKopien.sorting(); }
    qint64 ListenKopienBytes() const { return FKopien.bytes(); }
    qint64 ListenKopienSpitze() const { return FKopien.peak(); }
    int ListenKopienZeilen() const { return FKopien.rows(); }
    void ListenKopienVerwerfen() { FKopien.drop(); }

protected:
    int ProbeCache(int &Cache, const QString &Tabelle, const QString &Spalte)
    {
        return FAbfrage.probe(Cache, Tabelle, Spalte);
    }
    bool ListeErlaubt(int PLD) { return FAbfrage.listAllowed(PLD); }
    const QString &FTableListen = FAbfrage.TableListen();
};
