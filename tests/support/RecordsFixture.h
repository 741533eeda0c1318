#pragma once
// A local store with list definitions, fields, records and the tables around
// them, written through the real store (the shared connection), and list
// forms configured the way the host configures them. Two companies share the
// file, so a test can see that nothing of the other one shows.

#include "records/SorvantoListe.h"
#include "support/StoreFixture.h"

#include <QDateTime>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>

struct ListenDef {
    int parent = 0;
    int orderBy = 0;
    QString insertSql, updateSql, deleteSql;
    QString zusatzFeld, farbeFeld;
    int unterschrift = 0, dokumente = 0, erlaubeEditNachSign = 0, dokNurAnzeige = 0;
};

class RecordsFixture {
public:
    static constexpr int M1 = 11; // the company the tests look at
    static constexpr int M2 = 22; // another company in the same file

    // On a store of its own, started.
    RecordsFixture();
    // On a store that someone else started (the main window's fixture).
    explicit RecordsFixture(StoreFixture &fremd);
    ~RecordsFixture();

    StoreFixture &store() { return *m_store; }

    // definitions
    void liste(int mandant, int pld, const QString &name, const ListenDef &d = {});
    void feld(int mandant, int key, int pld, const QString &bez, const QString &feldName, int reihenfolge, int typ,
              const QString &farbe = QStringLiteral("S"), int dez = 2, int nurEdit = 0);
    // A parent definition (a data row of list 99996 behind QXU_ParentView).
    void parentDef(int mandant, int id, int childPld, int parentPld, const QString &feldBez,
                   const QString &feldBezChild, const QString &beschriftung, int allowEdit);
    void gruppenListe(int mandant, int id, int berId, int pld);
    void filter(int mandant, int pfiId, int pld, const QString &sql);
    void gruppenFilter(int mandant, int id, int berId, int pld, int pfiId);

    // data rows
    void datensatz(int mandant, int pld, int obj, const QString &sortierung, const QVariantMap &werte = {}, int par = 0,
                   int sub = 0);
    // n records "<prefix> 001" .. in list pld, OBJ_ID from objStart.
    void vieleDatensaetze(int mandant, int pld, int n, const QString &prefix, int objStart = 1);
    void journal(int mandant, int pld, int obj, int par, bool neu);
    void registerDatei(int mandant, int obj, int pld, int istUnterschrift, const QString &typ, const QString &name,
                       const QString &cloud);
    void lokaleDatei(int mandant, int pld, int obj, const QString &typ, const QString &name, const QString &cloud,
                     bool hochgeladen);

    // A demo set of company M1 (and a little of M2): lists 10 "Kunden"
    // (every display type, extra and colour column, signatures, documents),
    // 20 "Aufträge", 30 "Ansprechpartner" (child of 10, accepts new records),
    // 40 "Notizen" (child of 10, no inserts), 50 "Geräte" (reached from
    // Kunden through a parent definition Text4 -> Text5).
    void demo();

    // A list form configured as the host does it, placed in a shown host
    // widget of the given size. Rights: all lists, insert, edit, delete.
    TSorvantoListe *neueListe(bool phone = true, QSize groesse = QSize(900, 700));
    QWidget *host() const { return m_host.get(); }
    // Frees the list form (the host widget stays).
    void listeFreigeben();

private:
    std::optional<StoreFixture> m_eigen;
    StoreFixture *m_store = nullptr;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<TSorvantoListe> m_liste;
};
