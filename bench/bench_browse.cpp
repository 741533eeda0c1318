// Browsing benchmark: a local database (schema 56 as the store creates it,
// no extra index) with 100,000 wide records in one list, 10,000 in another,
// child lists, parent definitions, documents and an edit journal of 2,000
// rows. It times, through the real list form under the offscreen platform,
// the list of lists, a records fill, a detail with child lists, a child list
// and searches of one and of two words typed key by key; before that it
// times the statements of those screens one by one on the shared connection
// (rows, pages and sorts each needs), which tells where a fill's time goes.
//
//   sorvanto_bench_browse [--records N] [--second N] [--journal N]
//                         [--repeat N] [--pause-ms MS] [--burst-ms MS]
//                         [--word W] [--words "W1 W2"] [--split] [--trace]
//                         [--no-sql] [--no-form] [--no-copy] [--mmap MB] [--keep DIR]
//
// Not a test: it asserts nothing about timing, it prints.

#include "BenchZeilen.h"
#include "platform/sql.h"
#include "store/DM_Sqlite1.h"
#include "store/dm1.h"
#include "support/StoreFixture.h"

#include "records/SorvantoListe.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace {

using bench::Clock;
using bench::ms;
using bench::zeile;

// Every benchmark row and definition belongs to this company, and every measured statement filters
// on it, so rows of kFremdMandant must never show.
constexpr int kMandant = 42;
constexpr int kFremdMandant = 43; // a second company in the same file
constexpr int kListeAuftraege = 1;
constexpr int kListeKunden = 2;
constexpr int kListePositionen = 3; // child of 1
constexpr int kListeKontakte = 4;   // child of 2
constexpr int kListeGeraete = 5;    // top level, small
// The permission group that may see every list; kBerID + 1 is the restricted group.
constexpr int kBerID = 7;
// Given to the user and to every journal row as LPE_ID.
constexpr int kLpeID = 815;

// Defaults for a run; main overrides them from the command line.
struct Optionen {
    int datensaetze = 100000; // list 1
    int zweite = 10000;       // list 2
    int journal = 2000;
    // Each of the four repeated form steps is measured this many times.
    int wiederholungen = 15;
    int pauseMs = 200; // between keystrokes: a person typing, longer than the connection's close delay
    int burstMs = 30;  // fast typing
    QString wort = QStringLiteral("prüfung");
    QString zweiWoerter = QStringLiteral("pumpe nord");
    // Two-pane layout (QXUiAmPhone off); the default is the phone layout.
    bool split = false;
    // Prints the statements that each traced fill runs, with their times.
    bool spur = false;
    bool sql = true;
    bool form = true;
    bool kopie = true; // the list's copy in memory (--no-copy: the statement answers every fill and key)
    int mmapMB = 0;    // PRAGMA mmap_size on the main connection for the form's part (0: none)
    // The folder from --keep; empty means a temporary folder.
    QString behalten;
};

// median takes the element at size / 2 of a sorted copy, the upper middle for an even count. For
// example, {4, 1, 3, 2} gives 3. An empty set reports 0 for both median and max.
struct Statistik {
    std::vector<double> werte;
    void add(double v) { werte.push_back(v); }
    double median() const
    {
        if (werte.empty())
            return 0;
        std::vector<double> w = werte;
        std::sort(w.begin(), w.end());
        return w[w.size() / 2];
    }
    double max() const { return werte.empty() ? 0 : *std::max_element(werte.begin(), werte.end()); }
};

void leer()
{
    std::printf("\n");
    std::fflush(stdout);
}

// the database

struct Bestand {
    // What datenbankBauen wrote, for the summary line.
    int datenZeilen = 0;
    int journalZeilen = 0;
    double sekunden = 0;
    qint64 dateiBytes = 0;
    int positionenJeAuftrag = 0; // children of each of the first records of list 1
    int auftraegeMitPositionen = 0;
};

// Sixteen bytes from the caller's generator, shown with braces in upper case; with the journal's
// fixed seed the same GUIDs come out in every run.
QString guidText(std::mt19937 &rng)
{
    QByteArray b(16, 0);
    for (auto &c : b)
        c = static_cast<char>(rng() & 0xff);
    return QUuid::fromRfc4122(b).toString(QUuid::WithBraces).toUpper();
}

// Writes the metadata the form reads before any record: eight list definitions plus one of the
// other company, their fields, two permission groups, a user and a role filter.
void definitionenSchreiben(StoreFixture &store)
{
    struct Liste {
        int id, parent, orderBy;
        const char *name;
        const char *zusatz, *farbe;
        int unterschrift, dokumente;
    };
    // Lists 3 and 4 are children of lists 1 and 2. Every list gets a non-empty PLD_SQLInsert,
    // which the child-list statement requires before it offers a list. zusatz becomes
    // PLD_ZusatzFeld and farbe becomes PLD_FarbeFeld, so list 1 shows Text2 as its extra text and
    // takes its colour from Text4.
    const Liste listen[] = {
        {kListeAuftraege, 0, 1, "Aufträge", "Text2", "Text4", 1, 1},
        {kListeKunden, 0, 2, "Kunden", "Text3", "Text4", 0, 1},
        {kListePositionen, kListeAuftraege, 1, "Positionen", "Text2", "", 0, 0},
        {kListeKontakte, kListeKunden, 1, "Ansprechpartner", "", "", 0, 0},
        {kListeGeraete, 0, 3, "Geräte", "Text2", "", 0, 0},
        {6, 0, 4, "Prüfprotokolle", "", "", 0, 0},
        {7, 0, 5, "Lagerorte", "", "", 0, 0},
        {8, 0, 5, "Fahrzeuge", "", "", 0, 0},
    };
    for (const Liste &l : listen)
        store.exec(
            QStringLiteral("INSERT INTO QXU_ListenDef (MandantID, PLD_ID, PLD_Parent, PLD_Bezeichnung, PLD_OrderBy, "
                           "PLD_SQLInsert, PLD_SQLUpdate, PLD_SQLDelete, PLD_ZusatzFeld, PLD_FarbeFeld, "
                           "PLD_Unterschrift, PLD_Dokumente) VALUES (:m, :id, :p, :n, :o, 'insert', 'update', "
                           "'delete', :z, :f, :u, :d)"),
            {{"m", kMandant},
             {"id", l.id},
             {"p", l.parent},
             {"n", QString::fromUtf8(l.name)},
             {"o", l.orderBy},
             {"z", QString::fromLatin1(l.zusatz)},
             {"f", QString::fromLatin1(l.farbe)},
             {"u", l.unterschrift},
             {"d", l.dokumente}});
    // The other company has a list of the same id.
    store.exec(QStringLiteral("INSERT INTO QXU_ListenDef (MandantID, PLD_ID, PLD_Bezeichnung) VALUES (:m, 1, 'Fremd')"),
               {{"m", kFremdMandant}});

    // Fields of every display type on the big lists.
    struct Feld {
        const char *name, *spalte;
        int typ;
        const char *farbe;
    };
    // Fifteen fields covering display types 1 to 12; typ goes to PFD_FeldTyp and farbe to
    // PFD_Textfarbe.
    const Feld felder1[] = {
        {"Bezeichnung", "Text1", 1, "S"},  {"Kurztext", "Text2", 1, "S"},  {"Status", "Text4", 1, "B"},
        {"Beschreibung", "Memo1", 2, "S"}, {"Menge", "Zahl1", 3, "S"},     {"Betrag", "Zahl3", 4, "G"},
        {"Termin", "Datum1", 5, "S"},      {"Erfasst", "Datum2", 6, "S"},  {"Adresse", "Text5", 7, "S"},
        {"Telefon", "Text6", 8, "S"},      {"E-Mail", "Text7", 9, "S"},    {"Webseite", "Text8", 10, "S"},
        {"Bemerkung", "Memo2", 11, "S"},   {"Uhrzeit", "Datum3", 12, "S"}, {"Kundennummer", "Zahl2", 3, "S"},
    };
    const Feld felder2[] = {
        {"Name", "Text1", 1, "S"},    {"Ort", "Text3", 1, "S"},    {"Strasse", "Text5", 7, "S"},
        {"Telefon", "Text6", 8, "S"}, {"E-Mail", "Text7", 9, "S"}, {"Notiz", "Memo1", 2, "S"},
        {"Nummer", "Zahl1", 3, "S"},  {"Umsatz", "Zahl3", 4, "S"},
    };
    const Feld felderKlein[] = {
        {"Bezeichnung", "Text1", 1, "S"}, {"Text", "Text2", 1, "S"},  {"Menge", "Zahl1", 4, "S"},
        {"Datum", "Datum1", 5, "S"},      {"Notiz", "Memo1", 2, "S"},
    };
    // PFD_KEY runs on across all lists through the lambda's capture. List 1 takes keys 1 to 15,
    // list 2 takes 16 to 23, and lists 3 to 8 take 24 to 53.
    int key = 1;
    auto feldSchreiben = [&](int pld, const Feld &f, int pos) {
        store.exec(
            QStringLiteral("INSERT INTO QXU_FelderDef (MandantID, PFD_KEY, PFD_PLD_ID, PFD_Bezeichnung, PFD_FeldName, "
                           "PFD_Reihenfolge, PFD_FeldTyp, PFD_Textfarbe, PFD_AnzDezStellen) "
                           "VALUES (:m, :k, :p, :b, :n, :r, :t, :f, 2)"),
            {{"m", kMandant},
             {"k", key++},
             {"p", pld},
             {"b", QString::fromUtf8(f.name)},
             {"n", QString::fromLatin1(f.spalte)},
             {"r", pos},
             {"t", f.typ},
             {"f", QString::fromLatin1(f.farbe)}});
    };
    // Positions restart at 1 for each list, so PFD_Reihenfolge orders the fields within one list.
    int pos = 0;
    for (const Feld &f : felder1)
        feldSchreiben(kListeAuftraege, f, ++pos);
    pos = 0;
    for (const Feld &f : felder2)
        feldSchreiben(kListeKunden, f, ++pos);
    // Lists 3 to 8 all get the same five small fields, 30 rows in all.
    for (int pld = kListePositionen; pld <= 8; ++pld) {
        pos = 0;
        for (const Feld &f : felderKlein)
            feldSchreiben(pld, f, ++pos);
    }

    // A permission group that may see every list and do everything, and one
    // that sees only some lists (the list-of-lists permission query).
    store.exec(QStringLiteral(
                   "INSERT INTO QXU_UserGruppen (MandantID, BER_ID, BER_Bezeichnung, BER_AlleListen, BER_DataNEU, "
                   "BER_DataEDIT, BER_DataDelete) VALUES (:m, :b, 'Alle', 1, 1, 1, 1), (:m, :b2, 'Lager', 0, 1, 1, 0)"),
               {{"m", kMandant}, {"b", kBerID}, {"b2", kBerID + 1}});
    // The restricted group's visible lists: one QXU_UserListen row for each of the five named
    // lists, with BLI_ID 1 to 5.
    int bli = 1;
    for (int pld : {kListeAuftraege, kListeKunden, kListePositionen, kListeKontakte, kListeGeraete})
        store.exec(
            QStringLiteral(
                "INSERT INTO QXU_UserListen (MandantID, BLI_ID, BLI_BER_ID, BLI_PLD_ID) VALUES (:m, :i, :b, :p)"),
            {{"m", kMandant}, {"i", bli++}, {"b", kBerID + 1}, {"p", pld}});
    // The user belongs to the unrestricted group.
    store.exec(
        QStringLiteral("INSERT INTO QXU_User (MandantID, USR_UserID, USR_UserName, USR_Kurz, USR_BER_ID, USR_UserBO) "
                       "VALUES (:m, 1, 'Bench Benutzer', 'bench', :b, :l)"),
        {{"m", kMandant}, {"b", kBerID}, {"l", kLpeID}});
    // A role filter on the customers (the group "Lager" only).
    store.exec(QStringLiteral("INSERT INTO QXU_FilterDef (MandantID, PFI_ID, PFI_PLD_ID, PFI_Name, PFI_SQL) "
                              "VALUES (:m, 1, :p, 'Eigene', 'Text20 <> ''[UserKurz]'' or Text20 is null')"),
               {{"m", kMandant}, {"p", kListeKunden}});
    // Ties filter 1 of list 2 to the restricted group only.
    store.exec(QStringLiteral("INSERT INTO QXU_UserFilter (MandantID, UFI_ID, UFI_BER_ID, UFI_PLD_ID, UFI_PFI_ID) "
                              "VALUES (:m, 1, :b, :p, 1)"),
               {{"m", kMandant}, {"b", kBerID + 1}, {"p", kListeKunden}});
}

// Special rows: parent definitions (99996), list functions (99997), the file
// register (99998), drop-down values (99999).
void sonderZeilenSchreiben(StoreFixture &store, int auftraege)
{
    // Inserts one special row with the fixed columns plus one column per key of werte, each bound
    // under its own key name. The column list and the placeholders come from the same walk over
    // werte, so they always line up. Sortierung is always the empty string.
    auto sonder = [&](int pld, int obj, int par, const QVariantMap &werte) {
        QString spalten = QStringLiteral("MandantID, PLD_ID, OBJ_ID, PAR_ID, Sortierung");
        QString platz = QStringLiteral(":m, :pld, :obj, :par, ''");
        QVariantMap p = werte;
        for (auto it = werte.begin(); it != werte.end(); ++it) {
            spalten += QStringLiteral(", ") + it.key();
            platz += QStringLiteral(", :") + it.key();
        }
        // These four are added after the walk, so they fill the fixed placeholders without adding
        // a column.
        p.insert(QStringLiteral("m"), kMandant);
        p.insert(QStringLiteral("pld"), pld);
        p.insert(QStringLiteral("obj"), obj);
        p.insert(QStringLiteral("par"), par);
        store.exec(QStringLiteral("INSERT INTO QXU_SyncTabelle (%1) VALUES (%2)").arg(spalten, platz), p);
    };
    // Orders belong to customers: order.Zahl2 = customer.Zahl1 (the customer number).
    sonder(99996, 1, 0,
           {{"Text1", "Zahl1"},
            {"Text2", "Zahl2"},
            {"Text3", QStringLiteral("Aufträge des Kunden")},
            {"Zahl1", kListeAuftraege},
            {"Zahl2", kListeKunden},
            {"Zahl3", 1}});
    // The reverse link, from an order to its customer.
    sonder(99996, 2, 0,
           {{"Text1", "Zahl2"},
            {"Text2", "Zahl1"},
            {"Text3", QStringLiteral("Kunde des Auftrags")},
            {"Zahl1", kListeKunden},
            {"Zahl2", kListeAuftraege},
            {"Zahl3", 0}});
    // One list function for list 1, with PAR_ID holding the list id.
    sonder(99997, 1, kListeAuftraege, {{"Text1", QStringLiteral("Auftrag abschliessen")}});
    // Documents and a signature of the first orders, on the server register.
    for (int obj = 1; obj <= std::min(auftraege, 50); ++obj) {
        // Up to 50 orders get two register rows each, with OBJ_IDs obj * 10 + 1 and obj * 10 + 2,
        // which never collide; for example, order 7 gets 71 and 72. PAR_ID is the order, Zahl1 its
        // list and Zahl2 is 0, the values dokumenteSql selects.
        sonder(99998, obj * 10 + 1, obj,
               {{"Text1", "PDF"},
                {"Text2", QStringLiteral("Bericht %1.pdf").arg(obj)},
                {"Text3", QStringLiteral("cloud_%1_1.pdf").arg(obj)},
                {"Zahl1", kListeAuftraege},
                {"Zahl2", 0}});
        sonder(99998, obj * 10 + 2, obj,
               {{"Text1", "JPG"},
                {"Text2", QStringLiteral("Foto %1.jpg").arg(obj)},
                {"Text3", QStringLiteral("cloud_%1_2.jpg").arg(obj)},
                {"Zahl1", kListeAuftraege},
                {"Zahl2", 0}});
    }
    // Twenty drop-down values, all under PAR_ID 1, with Zahl2 running from 1 to 20.
    for (int i = 1; i <= 20; ++i)
        sonder(99999, i, 1, {{"Text1", QStringLiteral("Wert %1").arg(i)}, {"Zahl2", i}});
}

// Rows go straight through one prepared statement on the shared connection
// in one transaction, as a first sync leaves them.
Bestand datenbankBauen(StoreFixture &store, const Optionen &o)
{
    // Timed from the first definition to the last file row, so b.sekunden covers the whole build.
    const auto t0 = Clock::now();
    Bestand b;
    definitionenSchreiben(store);
    sonderZeilenSchreiben(store, o.datensaetze);

    // With one list, zeile(quelle) sets obj to quelle + 1, and Text1 starts with that number. The
    // lambda later overwrites pld and obj, but the texts keep the number: the first customer
    // (quelle 200000) gets a sort text starting "200001 ".
    const bench::Generator gen(1);
    auto *con = TMeineFDConnection::getInstance();
    con->ensureOpen();
    // All data and journal rows go into this one transaction, committed below once both statements
    // are finalized; without it, each insert would commit on its own.
    con->startTransaction();
    {
        bench::Roh st(con->handle(), bench::einfuegeSql(false));
        // The colour letter cycles through the six letters by source number; for example, quelle 7
        // gives farben[1], 'R'.
        const QString farben = QStringLiteral("SRGBVS");
        int n = 0;
        auto schreibe = [&](int pld, int obj, int par, int quelle, bool mitKundennummer) {
            bench::Zeile z = gen.zeile(quelle);
            z.pld = pld;
            z.obj = obj;
            z.texte[5] = QString(farben[quelle % farben.size()]); // Text4: the colour letter
            if (mitKundennummer) {
                // An order's customer is obj % zweite + 1; with 10,000 customers, order 10,001
                // belongs to customer 2. The max(1, ...) keeps --second 0 from dividing by zero.
                z.zahlen[1] = double(obj % std::max(1, o.zweite) + 1); // Zahl2 of an order: its customer
                z.zahlNull[1] = false;
            }
            if (pld == kListeKunden) {
                // Equal to the customer's own number, so the parent definition order.Zahl2 =
                // customer.Zahl1 finds the customer's orders.
                z.zahlen[0] = double(obj); // Zahl1 of a customer: its number
                z.zahlNull[0] = false;
            }
            // The identity function: the local file keeps its texts exactly as generated.
            bench::binde(st, z, kMandant, par, [](const QString &s) { return s; });
            st.schritt();
            ++n;
        };
        // Source numbers keep the lists apart. With the default sizes, orders use 0 upward,
        // customers 200000, positions 300000, contacts 310000, devices 320000, the other company
        // 400000 and the journal 500000.
        for (int i = 0; i < o.datensaetze; ++i)
            schreibe(kListeAuftraege, i + 1, 0, i, true);
        for (int i = 0; i < o.zweite; ++i)
            schreibe(kListeKunden, i + 1, 0, 200000 + i, false);
        // Child records: three positions for each of the first orders, two
        // contacts for each of the first customers.
        b.positionenJeAuftrag = 3;
        // Positions are numbered on across orders, so order a owns OBJ_IDs 3a - 2 to 3a. For
        // example, order 7 has 19, 20 and 21, each with PAR_ID 7.
        b.auftraegeMitPositionen = std::min(o.datensaetze, 2000);
        int obj = 0;
        for (int a = 1; a <= b.auftraegeMitPositionen; ++a)
            for (int k = 0; k < b.positionenJeAuftrag; ++k) {
                ++obj;
                schreibe(kListePositionen, obj, a, 300000 + obj, false);
            }
        obj = 0;
        // Up to 1,000 customers get two contacts each, numbered on in the same way.
        for (int c = 1; c <= std::min(o.zweite, 1000); ++c)
            for (int k = 0; k < 2; ++k) {
                ++obj;
                schreibe(kListeKontakte, obj, c, 310000 + obj, false);
            }
        for (int g = 1; g <= 300; ++g)
            schreibe(kListeGeraete, g, 0, 320000 + g, false);
        // The other company: same list id, its own rows.
        bench::Generator fremd(1);
        // A second generator with the same fixed pool. Its 500 rows use list id 1 under
        // kFremdMandant, so only the company filter keeps them out of list 1.
        for (int i = 0; i < 500; ++i) {
            bench::Zeile z = fremd.zeile(400000 + i);
            z.pld = 1;
            z.obj = i + 1;
            bench::binde(st, z, kFremdMandant, 0, [](const QString &s) { return s; });
            st.schritt();
            ++n;
        }
        // Counts the rows of both loops, the other company's included; the special rows are not
        // counted.
        b.datenZeilen = n;
    }

    // The edit journal: changes of existing orders and customers in every
    // state, and new orders not uploaded yet.
    {
        // The journal table takes the data columns, then its own six, then SUB_ID last. The bind
        // order below follows this list and must change with it.
        QStringList spalten = bench::datenSpalten();
        spalten.removeLast(); // SUB_ID comes after the journal's own columns
        spalten << "EDITGUID"
                << "EDITistNeu"
                << "EDITstatus"
                << "LPE_ID"
                << "MUTTimeStamp"
                << "TYPSQL"
                << "SUB_ID";
        QStringList fragen;
        for (int i = 0; i < spalten.size(); ++i)
            fragen << QStringLiteral("?");
        bench::Roh st(con->handle(), QStringLiteral("INSERT INTO QXU_SyncTabelleEDIT (%1) VALUES (%2)")
                                         .arg(spalten.join(QStringLiteral(", ")), fragen.join(QStringLiteral(", "))));
        // The seed is fixed, so the journal's targets and GUIDs are the same in every run.
        std::mt19937 rng(99);
        for (int j = 0; j < o.journal; ++j) {
            // Every 20th row is a new order with OBJ_ID 0, and every fifth row from j = 4 on is a
            // change to a customer. A new row is never a customer, because j % 20 == 0 implies j %
            // 5 == 0.
            const bool neu = j % 20 == 0;
            const bool kunde = j % 5 == 4;
            const int pld = kunde ? kListeKunden : kListeAuftraege;
            const int anzahl = kunde ? o.zweite : o.datensaetze;
            bench::Zeile z = gen.zeile(500000 + j);
            z.pld = pld;
            // A random existing record of the list, from 1 to anzahl; max(1, ...) keeps an empty
            // list from dividing by zero.
            z.obj = neu ? 0 : 1 + static_cast<int>(rng() % static_cast<unsigned>(std::max(1, anzahl)));
            int p = 1;
            st.zahl(p++, kMandant);
            st.zahl(p++, z.pld);
            st.zahl(p++, z.obj);
            st.zahl(p++, 0);
            // Texts go in unchanged, nulls included, with no conversion function.
            for (int t = 0; t < 22; ++t)
                st.text(p++, z.texte[t]);
            for (int k = 0; k < 10; ++k)
                st.dbl(p++, z.zahlen[k], z.zahlNull[k]);
            for (int d = 0; d < 3; ++d)
                st.text(p++, z.daten[d]);
            st.text(p++, z.texte[22]);
            st.text(p++, z.texte[23]);
            st.zahl(p++, 0); // FlagGeloescht
            st.text(p++, guidText(rng));
            st.zahl(p++, neu ? 1 : 0);
            // EDITstatus cycles 1, 2, 3 over j.
            st.zahl(p++, 1 + j % 3);
            st.zahl(p++, kLpeID);
            // MUTTimeStamp uses minute j % 60, zero-padded; for example, j = 65 gives "10:05".
            st.text(p++, QStringLiteral("2026-12-01 10:%1:00.000").arg(j % 60, 2, 10, QLatin1Char('0')));
            // TYPSQL is 1 for a new row and 2 for a change.
            st.zahl(p++, neu ? 1 : 2);
            st.zahl(p++, 0);
            st.schritt();
            ++b.journalZeilen;
        }
    }
    // Both Roh statements are finalized by now, since their scopes have ended.
    con->commit();
    // One file row of order 1 that is not yet uploaded (DAT_FTPuploaded 0); the documents
    // statement unions it with the register rows.
    store.exec(
        QStringLiteral(
            "INSERT INTO QXU_Dateien (MandantID, DAT_GUID, DAT_PLD_ID, DAT_OBJ_ID, DAT_Typ, DAT_FileName, "
            "DAT_Pfad, DAT_FTPuploaded, DAT_FileNameInCloud) VALUES (:m, '{00000000-0000-0000-0000-000000000001}', "
            ":p, 1, 'JPG', 'Neu.jpg', '', 0, 'cloud_neu.jpg')"),
        {{"m", kMandant}, {"p", kListeAuftraege}});
    b.sekunden = std::chrono::duration<double>(Clock::now() - t0).count();
    // Read after the commit, so the size includes every row.
    b.dateiBytes = QFileInfo(store.dbPath()).size();
    return b;
}

// statements

// The statements of the screens as the fill builds them (values the user or
// the server gives are bound). Used to see what each part of a fill costs.
const QString D = QStringLiteral("QXU_SyncTabelle");
// Table names and the company id as text, spliced into the statements; only search words are
// bound.
const QString E = QStringLiteral("QXU_SyncTabelleEDIT");
const QString L = QStringLiteral("QXU_ListenDef");
const QString P = QStringLiteral("QXU_ParentView");
const QString M = QString::number(kMandant);

// A correlated subquery that sums MandantID over the record's journal rows. A record with two
// journal rows gets 84, and one without any gets 0 through ifnull.
QString editStatusSpalte()
{
    return QStringLiteral(" ifnull((select sum(mandantID) from ") + E + QStringLiteral(" where MandantID = ") + D
           + QStringLiteral(".MandantID AND  PLD_ID = ") + D + QStringLiteral(".PLD_ID AND OBJ_ID = ") + D
           + QStringLiteral(".OBJ_ID ),0) as IstEditStatus ");
}

// The search condition of n words over the sort text and the extra column;
// each word is a pair of bound parameters :wlN / :wuN.
QString suchBedingung(int woerter, const QString &zusatz, bool faltung)
{
    // The searched expression. With an extra column such as Text2, it is the sort text and that
    // column joined by a space, with a NULL column counting as empty.
    const QString ex = zusatz.isEmpty()
                           ? QStringLiteral("Sortierung")
                           : QStringLiteral("Sortierung || ' ' || ifnull(") + zusatz + QStringLiteral(",'')");
    QString r;
    for (int i = 0; i < woerter; ++i) {
        // With folding, each word costs one foldcase() call per row; without folding, each word
        // has a lower() test and an upper() test, and either one may match.
        const QString c = faltung ? QStringLiteral("(foldcase(%1) like :wl%2)").arg(ex).arg(i)
                                  : QStringLiteral("((lower(%1) like :wl%2) or (upper(%1) like :wu%2))").arg(ex).arg(i);
        // Words are joined by "and", so a row must match every word. For example, two folded words
        // give " AND ((foldcase(ex) like :wl0) and (foldcase(ex) like :wl1))".
        r += (i == 0 ? QString() : QStringLiteral(" and ")) + c;
    }
    return QStringLiteral(" AND (") + r + QStringLiteral(")");
}

// One records page: OBJ_ID, sort text, journal mark, the optional extra and colour columns, and
// SUB_ID. A bedingung such as " AND PAR_ID = 7" comes before the search condition. Rows are
// ordered by upper(Sortierung) and capped at 200, the value the form gets as MaxListenEintraege.
QString recordsSql(int pld, const QString &zusatz, const QString &farbe, const QString &suche,
                   const QString &bedingung = {})
{
    return QStringLiteral(" Select OBJ_ID, Sortierung, ") + editStatusSpalte()
           + (zusatz.isEmpty() ? QString() : "," + zusatz) + (farbe.isEmpty() ? QString() : "," + farbe)
           + QStringLiteral(" , SUB_ID  from  ") + D + QStringLiteral(" Where MandantID = ") + M
           + QStringLiteral(" AND PLD_ID = ") + QString::number(pld) + bedingung + suche
           + QStringLiteral(" order by upper(Sortierung)   LIMIT 200 ");
}

// The journal mark from one grouped pass over the journal instead of one
// pass per row shown.
QString recordsJournalJoinSql(int pld, const QString &zusatz, const QString &farbe, const QString &suche)
{
    // The journal is grouped once per OBJ_ID of this list and left-joined, so records without
    // journal rows keep 0. This variant takes no extra condition.
    const QString p = QString::number(pld);
    return QStringLiteral(" Select OBJ_ID, Sortierung, ifnull(j.s, 0) as IstEditStatus ")
           + (zusatz.isEmpty() ? QString() : "," + zusatz) + (farbe.isEmpty() ? QString() : "," + farbe)
           + QStringLiteral(" , SUB_ID  from  ") + D
           + QStringLiteral(" LEFT JOIN (select OBJ_ID jo, sum(MandantID) s from ") + E
           + QStringLiteral(" where MandantID = ") + M + QStringLiteral(" and PLD_ID = ") + p
           + QStringLiteral(" group by OBJ_ID) j ON j.jo = ") + D + QStringLiteral(".OBJ_ID Where MandantID = ") + M
           + QStringLiteral(" AND PLD_ID = ") + p + suche + QStringLiteral(" order by upper(Sortierung)   LIMIT 200 ");
}

// The 200 rows picked without reading the wide rows: the list's row ids from
// the key index, their sort texts from the existing Sortierung index (both
// covering), and only the rows shown read from the table.
QString recordsUeberIndexSql(int pld, const QString &zusatz, const QString &farbe, const QString &ordnung)
{
    // The innermost select takes the list's rowids, and the middle one orders them by ordnung
    // through the named index and keeps 200. Only those rows are read from the table and sorted
    // again by upper(Sortierung). INDEXED BY makes the prepare fail if that index does not exist.
    // With ordnung "s.Sortierung", the 200 rows picked follow plain Sortierung order, not upper().
    const QString p = QString::number(pld);
    return QStringLiteral(" Select OBJ_ID, Sortierung, ifnull(j.s, 0) as IstEditStatus ")
           + (zusatz.isEmpty() ? QString() : "," + zusatz) + (farbe.isEmpty() ? QString() : "," + farbe)
           + QStringLiteral(" , SUB_ID  from  ") + D
           + QStringLiteral(" LEFT JOIN (select OBJ_ID jo, sum(MandantID) s from ") + E
           + QStringLiteral(" where MandantID = ") + M + QStringLiteral(" and PLD_ID = ") + p
           + QStringLiteral(" group by OBJ_ID) j ON j.jo = ") + D + QStringLiteral(".OBJ_ID Where ") + D
           + QStringLiteral(".rowid in (select s.rowid from ") + D
           + QStringLiteral(" s INDEXED BY QXU_SyncTabelle_idx_Sortierung where s.rowid in (select rowid from ") + D
           + QStringLiteral(" where MandantID = ") + M + QStringLiteral(" and PLD_ID = ") + p
           + QStringLiteral(") order by ") + ordnung + QStringLiteral(" limit 200) order by upper(Sortierung) ");
}

// The detail's record: all columns plus the journal mark, for the main row only (SUB_ID 0).
QString detailSql(int pld, int obj)
{
    return QStringLiteral(" Select *, ") + editStatusSpalte() + QStringLiteral(" from  ") + D
           + QStringLiteral(" Where MandantID = ") + M + QStringLiteral(" AND PLD_ID = ") + QString::number(pld)
           + QStringLiteral(" AND OBJ_ID = ") + QString::number(obj)
           + QStringLiteral(" AND SUB_ID = 0 order by Sortierung ");
}

// The child lists of record obj in list pld, built from four parts joined by UNION ALL. A: lists
// whose parent is pld and that allow inserts. B: parent definitions pointing from pld to lists
// that allow inserts. C: child lists holding records with PAR_ID obj. D: the same parent
// definitions, marked IstParentDef. The outer GROUP BY folds each list into one row and sums
// IstInsert and IstParentDef.
QString kindListenSql(int pld, int obj, bool listenZuerst = false)
{
    const QString p = QString::number(pld), ob = QString::number(obj);
    QStringList z;
    z << "SELECT PLD_ID, PLD_Bezeichnung, FeldBez, FeldBezChild, Sum(IstInsert) IstInsert, SUM(IstParentDef) "
         "IstParentDef, "
         "PLD_OrderBy, AllowEdit from"
      << "(";
    z << "SELECT " << L + ".PLD_ID," << L + ".PLD_Bezeichnung,"
      << "'OBJ_ID' as FeldBez,"
      << "'PAR_ID' as FeldBezChild, "
      << "1 as IstInsert, 0 as IstParentDef," << L + ".PLD_OrderBy"
      << ", 1 as AllowEdit"
      << "FROM" << L << "WHERE " << L + ".MandantID = " + M + " AND " << L + ".PLD_Parent = " + p + " AND"
      << L + ".PLD_SQLInsert <> ''"
      << "  union all";
    z << "SELECT" << P + ".PAR_PLD_ID AS PLD_ID," << P + ".PAR_Beschriftung as PLD_Bezeichnung,"
      << P + ".PAR_FeldBez AS FeldBez," << P + ".PAR_FeldBezChild as FeldBezChild, "
      << "1 as IstInsert, 0 as IstParentDef,"
      << "99 as PLD_OrderBy"
      << ", " + P + ".PAR_AllowEdit as AllowEdit"
      << "FROM" << P << "INNER JOIN " + L + " ON (" + P + ".MandantID = " + L + ".MandantID)"
      << "AND (" + P + ".PAR_PLD_ID = " + L + ".PLD_ID)"
      << "WHERE" << P + ".MandantID = " + M + " AND" << P + ".PAR_PLD_ID_PAR = " + p + " AND"
      << L + ".PLD_SQLInsert <> ''"
      << "union all";
    // With listenZuerst, the CROSS JOIN keeps QXU_ListenDef as the outer loop, since SQLite does
    // not reorder a CROSS JOIN; otherwise the planner picks which table leads.
    z << "SELECT " << L + ".PLD_ID," << L + ".PLD_Bezeichnung,"
      << "'OBJ_ID' as FeldBez,"
      << "'PAR_ID' as FeldBezChild, "
      << "0 as IstInsert,0 as IstParentDef," << L + ".PLD_OrderBy"
      << ", 1 as AllowEdit"
      << "FROM" << (listenZuerst ? L + " CROSS JOIN" : L + ",") << D << "WHERE" << L + ".PLD_ID = " + D + ".PLD_ID AND "
      << L + ".MandantID = " + M + "  AND " << L + ".PLD_Parent = " + p + " AND "
      << "  (" + D + ".PAR_ID = " + ob + " AND " << D + ".MandantID = " + M + "  )"
      << "  "
      << "UNION ALL"
      << "";
    z << "SELECT " << P + ".PAR_PLD_ID as PLD_ID," << P + ".PAR_Beschriftung as PLD_Bezeichnung,"
      << P + ".PAR_FeldBez as FeldBez,  " << P + ".PAR_FeldBezChild as FeldBezChild, "
      << "0 as IstInsert, 1 as IstParentDef,"
      << "99 as PLD_OrderBy"
      << ", " + P + ".PAR_AllowEdit as AllowEdit"
      << "FROM" << P << "  INNER JOIN " + L + " ON (" + P + ".MandantID = " + L + ".MandantID)"
      << "  AND (" + P + ".PAR_PLD_ID = " + L + ".PLD_ID)"
      << "WHERE " + P + ".PAR_PLD_ID_PAR = " + p + " AND " << P + ".MandantID = " + M;
    z << "  ) t"
      << "GROUP BY"
      << "  t.PLD_ID,"
      << "  t.PLD_Bezeichnung,"
      << "  t.FeldBez,"
      << "  t.FeldBezChild"
      << "  Order by t.PLD_OrderBy, t.PLD_Bezeichnung";
    // The pieces carry no spaces of their own (for example "FROM" and then the table name), so the
    // newline separator is what keeps the tokens apart.
    return z.join(QLatin1Char('\n'));
}

// Documents of one record. Register rows (list 99998 with Zahl2 0) count as uploaded 1, and file
// rows give DAT_FTPuploaded. Grouping by type, name and cloud name sums both, so a file listed in
// both places shows once.
QString dokumenteSql(int pld, int obj)
{
    return QStringLiteral(" Select Text1, Text2, Text3, sum(Uploaded) Uploaded  from (  SELECT  Text1, Text2, Text3, 1 "
                          "Uploaded  FROM ")
           + D + QStringLiteral(" WHERE   pld_id = 99998 AND   PAR_ID = ") + QString::number(obj)
           + QStringLiteral(" AND   Zahl1 = ") + QString::number(pld)
           + QStringLiteral(" AND   Zahl2 = 0 AND   MandantID = ") + M
           + QStringLiteral(
               " UNION ALL  SELECT  DAT_Typ Text1,  DAT_Filename Text2,  Dat_FilenameInCloud Text3,  DAT_FTPuploaded "
               "Uploaded  FROM QXU_Dateien  Where   MandantID = ")
           + M + QStringLiteral(" AND   DAT_PLD_ID = ") + QString::number(pld) + QStringLiteral(" AND   DAT_OBJ_ID = ")
           + QString::number(obj) + QStringLiteral(" AND   DAT_IstUnterschrift = 0  )  group by Text1,Text2,Text3");
}

// Figures from one raw run: the counters come from SQLite's statement status, the page counts from
// the connection's cache status.
struct Messung {
    double ms = 0;
    int zeilen = 0;
    int fullscan = 0;
    int vmSchritte = 0;
    int sortierungen = 0;
    int autoIndex = 0;
    int seitenGelesen = 0; // cache misses: pages read from the file (OS cache)
    int seitenTreffer = 0;
};

using Bindung = std::vector<std::pair<QString, QString>>;

// Bytes of the file SQLite maps instead of reading pages into its cache (0: off).
qint64 gMmapBytes = 0;

// Runs a statement without reading results; an error is printed with a leading "!!" and the run
// goes on.
void pragma(sqlite3 *db, const QString &sql)
{
    char *fehler = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &fehler) != SQLITE_OK) {
        zeile("!! %s: %s", qPrintable(sql), fehler ? fehler : "?");
        sqlite3_free(fehler);
    }
}

// One statement on the shared connection's handle, every row read as text
// (as a fill reads them). The connection stays open between statements.
Messung rohMessen(const QString &sql, const Bindung &b = {})
{
    // Uses the connection's current handle after ensureOpen. The mmap setting is applied before
    // each run, so it always follows gMmapBytes.
    auto *con = TMeineFDConnection::getInstance();
    con->ensureOpen();
    sqlite3 *db = con->handle();
    pragma(db, QStringLiteral("PRAGMA mmap_size = %1").arg(gMmapBytes));
    // Hits and misses are cumulative on the connection, so the difference before and after is this
    // statement's share. For example, 1,200 misses before and 1,450 after mean 250 pages read.
    int hit0 = 0, miss0 = 0, dummy = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_HIT, &hit0, &dummy, 0);
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &miss0, &dummy, 0);
    Messung m;
    const auto t0 = Clock::now();
    sqlite3_stmt *st = nullptr;
    const QByteArray s = sql.toUtf8();
    if (sqlite3_prepare_v2(db, s.constData(), -1, &st, nullptr) != SQLITE_OK) {
        zeile("!! %s", sqlite3_errmsg(db));
        // A statement that fails to prepare yields a Messung of zeros.
        return m;
    }
    for (const auto &[name, wert] : b) {
        // Names carry their ':' as SQLite expects. A name the statement lacks gives index 0 and is
        // skipped, for example :wu0 against a folded search that has only :wl0.
        const int i = sqlite3_bind_parameter_index(st, name.toUtf8().constData());
        if (i > 0)
            sqlite3_bind_text16(st, i, wert.utf16(), static_cast<int>(wert.size() * 2), SQLITE_TRANSIENT);
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++m.zeilen;
        // Each column is fetched as UTF-16 text, so the conversions a fill pays are paid here too.
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            (void)sqlite3_column_text16(st, c);
    }
    // Read before finalize, which frees the statement and its counters.
    m.fullscan = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
    m.vmSchritte = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0);
    m.sortierungen = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_SORT, 0);
    m.autoIndex = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_AUTOINDEX, 0);
    sqlite3_finalize(st);
    m.ms = ms(Clock::now() - t0);
    int hit1 = 0, miss1 = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_HIT, &hit1, &dummy, 0);
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &miss1, &dummy, 0);
    m.seitenGelesen = miss1 - miss0;
    m.seitenTreffer = hit1 - hit0;
    return m;
}

// Column 3 of an EXPLAIN QUERY PLAN row is its detail text. A statement that fails to prepare
// gives its error message as the only line.
QStringList plan(const QString &sql, const Bindung &b = {})
{
    auto *con = TMeineFDConnection::getInstance();
    con->ensureOpen();
    sqlite3 *db = con->handle();
    sqlite3_stmt *st = nullptr;
    QStringList r;
    const QByteArray s = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    if (sqlite3_prepare_v2(db, s.constData(), -1, &st, nullptr) != SQLITE_OK)
        return {QString::fromUtf8(sqlite3_errmsg(db))};
    for (const auto &[name, wert] : b) {
        const int i = sqlite3_bind_parameter_index(st, name.toUtf8().constData());
        if (i > 0)
            sqlite3_bind_text16(st, i, wert.utf16(), static_cast<int>(wert.size() * 2), SQLITE_TRANSIENT);
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        r << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return r;
}

// The same statement through our query class (all rows into a row set), with
// the connection open or closed before it (as after the close delay).
double schichtMessen(const QString &sql, const Bindung &b, bool kalt)
{
    // With kalt, the connection is closed first, so the time includes reopening it. The query's
    // scope ends before the clock stops, so closing the query is timed too.
    auto *con = TMeineFDConnection::getInstance();
    if (kalt && con->connected())
        con->close();
    const auto t0 = Clock::now();
    {
        auto q = dm->GetQueryInstance();
        q->setSql(sql);
        for (const auto &[name, wert] : b)
            q->setParam(name, wert);
        q->open();
    }
    return ms(Clock::now() - t0);
}

// Runs the raw measurement wdh times and reports its median and maximum, then runs the statement
// once through the query class with the connection open and once after closing it. The counters
// shown come from the last raw run, and "pages read" sums cache hits and misses.
void messeUndZeige(const char *name, const QString &sql, const Bindung &b = {}, int wdh = 5, bool mitPlan = false)
{
    Statistik warm;
    Messung m;
    for (int i = 0; i < wdh; ++i) {
        m = rohMessen(sql, b);
        warm.add(m.ms);
    }
    const double schicht = schichtMessen(sql, b, false);
    const double kalt = schichtMessen(sql, b, true);
    zeile("  %-34s %8.2f ms (max %7.2f) | our layer %8.2f, reopened %8.2f | %5d rows, %7d scan steps, %8d VM steps, "
          "%d sorts, %d auto-index, %6d pages read",
          name, warm.median(), warm.max(), schicht, kalt, m.zeilen, m.fullscan, m.vmSchritte, m.sortierungen,
          m.autoIndex, m.seitenGelesen + m.seitenTreffer);
    if (mitPlan)
        for (const QString &z : plan(sql, b))
            zeile("      plan: %s", qPrintable(z));
}

// One pattern per word when folded, two otherwise. For example, "pumpe nord" unfolded gives :wl0
// "%pumpe%", :wu0 "%PUMPE%", :wl1 "%nord%" and :wu1 "%NORD%".
Bindung suchParameter(const QStringList &woerter, bool faltung)
{
    Bindung b;
    for (int i = 0; i < woerter.size(); ++i) {
        if (faltung) {
            b.push_back({QStringLiteral(":wl%1").arg(i), u'%' + platform::sql::unicodeFold(woerter[i]) + u'%'});
        } else {
            b.push_back({QStringLiteral(":wl%1").arg(i), u'%' + woerter[i].toLower() + u'%'});
            b.push_back({QStringLiteral(":wu%1").arg(i), u'%' + woerter[i].toUpper() + u'%'});
        }
    }
    return b;
}

// A search over a copy of the list's search texts held in memory: one pass
// over the rows when the list opens, then per keystroke a filter in memory
// and only the 200 rows shown read by row id. Measured, not proposed as is:
// the copy must follow every sync run and edit.
void speicherSucheMessen(const Optionen &o)
{
    struct Text {
        qint64 rowid;
        QString gefaltet; // sort text and extra column, folded
        QString ordnung;  // upper(Sortierung) as SQLite makes it
    };
    std::vector<Text> texte;
    // Loads once, for every list 1 row of the company, the rowid, the folded search text (sort
    // text plus Text2) and upper(Sortierung).
    const auto t0 = Clock::now();
    {
        auto q = dm->GetQueryInstance();
        q->setSql(QStringLiteral("select rowid, Sortierung || ' ' || ifnull(Text2,''), upper(Sortierung) from ") + D
                  + QStringLiteral(" where MandantID = ") + M + QStringLiteral(" and PLD_ID = 1"));
        q->open();
        // Reserves space for all the rows the query reports.
        texte.reserve(static_cast<size_t>(q->recordCount()));
        for (; !q->eof(); q->next())
            texte.push_back({q->fields(0).asInteger(), platform::sql::unicodeFold(q->fields(1).asString()),
                             q->fields(2).asString()});
    }
    const double laden = ms(Clock::now() - t0);
    zeile("  search over a copy in memory: loading %zu texts of list 1 took %.1f ms (once per list and sync run)",
          texte.size(), laden);
    Statistik je;
    // The typed prefixes of the word, the whole word and the two words; with the defaults these
    // are "p", "prü", "prüfung" and "pumpe nord".
    for (const QString &text : {o.wort.left(1), o.wort.left(3), o.wort, o.zweiWoerter}) {
        const auto t1 = Clock::now();
        QStringList woerter;
        for (const QString &w : text.split(u' ', Qt::SkipEmptyParts))
            woerter << platform::sql::unicodeFold(w);
        std::vector<const Text *> treffer;
        // One linear pass: a text matches when it contains every folded word.
        for (const Text &t : texte) {
            bool alle = true;
            for (const QString &w : woerter)
                if (!t.gefaltet.contains(w)) {
                    alle = false;
                    break;
                }
            if (alle)
                treffer.push_back(&t);
        }
        // Only the first n matches are ordered, with n at most 200, the size of a page.
        const size_t n = std::min<size_t>(200, treffer.size());
        std::partial_sort(treffer.begin(), treffer.begin() + static_cast<long>(n), treffer.end(),
                          [](const Text *a, const Text *b) { return a->ordnung < b->ordnung; });
        QStringList ids;
        for (size_t i = 0; i < n; ++i)
            ids << QString::number(treffer[i]->rowid);
        const double filtern = ms(Clock::now() - t1);
        const auto t2 = Clock::now();
        auto q = dm->GetQueryInstance();
        // Reads only the picked rows, by rowid, with the grouped journal mark. An empty match list
        // becomes "in (0)", which keeps the statement valid.
        q->setSql(
            QStringLiteral(" Select OBJ_ID, Sortierung, ifnull(j.s, 0) as IstEditStatus, Text2, Text4, SUB_ID from ")
            + D + QStringLiteral(" LEFT JOIN (select OBJ_ID jo, sum(MandantID) s from ") + E
            + QStringLiteral(" where MandantID = ") + M
            + QStringLiteral(" and PLD_ID = 1 group by OBJ_ID) j ON j.jo = ") + D + QStringLiteral(".OBJ_ID where ") + D
            + QStringLiteral(".rowid in (") + (ids.isEmpty() ? QStringLiteral("0") : ids.join(u','))
            + QStringLiteral(")") + QStringLiteral(" order by upper(Sortierung)"));
        q->open();
        const double lesen = ms(Clock::now() - t2);
        // The time per text: filtering in memory plus reading the rows.
        je.add(filtern + lesen);
        zeile("    \"%s\": %zu matches, filter and order in memory %.1f ms, %d rows read by row id %.1f ms",
              qPrintable(text), treffer.size(), filtern, q->recordCount(), lesen);
    }
}

void anweisungenMessen(const Optionen &o)
{
    leer();
    zeile(
        "== statements of the screens, one by one (warm median of 5, then once through our query class with the file");
    zeile("   open, and once after the connection was closed, as it is 100 ms after the last query)");
    auto *con = TMeineFDConnection::getInstance();
    con->ensureOpen();
    // Page size and cache size are read once for the header line. A negative cache_size is in KiB
    // and a positive one in pages.
    int cache = 0;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(con->handle(), "PRAGMA cache_size", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            cache = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    int seite = 0;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(con->handle(), "PRAGMA page_size", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            seite = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    zeile("  (page size %d bytes, page cache %d %s)", seite, cache, cache < 0 ? "KiB" : "pages");

    zeile("list of lists:");
    // The statement behind the list of lists.
    messeUndZeige("top-level lists", QStringLiteral(" Select * from  ") + L + " Where PLD_Parent = 0 AND MandantID = "
                                         + M + " order by PLD_OrderBy, PLD_Bezeichnung ");

    zeile("records of list 1 (%d records):", o.datensaetze);
    // New entries of list 1 still waiting to be uploaded.
    messeUndZeige("pending-new count", QStringLiteral(" Select count(*) Anzahl from  ") + E + " where MandantID = " + M
                                           + " and PLD_ID = 1 and PAR_ID = 0 and EditIstNeu = 1");
    messeUndZeige("records (the fill's statement)", recordsSql(1, "Text2", "Text4", {}), {}, 5, true);
    // Variants of the fill's statement, each changing one part so that part's share of the time
    // shows.
    messeUndZeige("  without the journal column",
                  QStringLiteral(" Select OBJ_ID, Sortierung, Text2, Text4, SUB_ID from ") + D
                      + " Where MandantID = " + M + " AND PLD_ID = 1 order by upper(Sortierung) LIMIT 200 ");
    // The journal column is rewritten to refer to the inner result t, so it runs only for the 200
    // rows kept.
    messeUndZeige("  journal column after the limit",
                  QStringLiteral(" Select t.*, ") + editStatusSpalte().replace(D + ".", "t.")
                      + " from (Select MandantID, PLD_ID, "
                        "OBJ_ID, Sortierung, Text2, Text4, SUB_ID from "
                      + D + " Where MandantID = " + M + " AND PLD_ID = 1 order by upper(Sortierung) LIMIT 200) t ");
    messeUndZeige("  order by the indexed Sortierung",
                  QStringLiteral(" Select OBJ_ID, Sortierung, Text2, Text4, SUB_ID from ") + D
                      + " Where MandantID = " + M + " AND PLD_ID = 1 order by Sortierung LIMIT 200 ",
                  {}, 5, true);
    // The same statement with a different colour column.
    messeUndZeige("  colour column Text20 instead", recordsSql(1, "Text2", "Text20", {}));
    // The size of list 1, counted on the table itself.
    messeUndZeige("  count of the list",
                  QStringLiteral(" Select count(*) from ") + D + " Where MandantID = " + M + " AND PLD_ID = 1");
    messeUndZeige("records of list 2", recordsSql(2, "Text3", "Text4", {}));

    zeile("detail of record 7 of list 1:");
    messeUndZeige("field definitions", QStringLiteral(" select * from QXU_FelderDef Where MandantID = ") + M
                                           + " AND PFD_PLD_ID = 1 order by PFD_Reihenfolge ");
    // Record 7, as the form's detail opens it.
    messeUndZeige("record", detailSql(1, 7));
    messeUndZeige("child lists", kindListenSql(1, 7), {}, 5, true);
    messeUndZeige("documents", dokumenteSql(1, 7));
    messeUndZeige("signature on the register", QStringLiteral(" select Text2 from ") + D + " where MandantID = " + M
                                                   + " and PLD_ID = 99998 and PAR_ID = 7 and Zahl1 = 1 and Zahl2 = 1");
    messeUndZeige("list functions", QStringLiteral("SELECT count(*) a\nFROM\n") + D
                                        + "\nWHERE\nPLD_ID = 99997 AND\nMandantID = " + M + " AND\nPar_id = 1");
    zeile("detail of customer 7 (list 2), its child lists, and the orders of that customer (parent definition):");
    messeUndZeige("child lists of a customer", kindListenSql(2, 7));
    // With the default sizes, Zahl2 = 8 holds for orders whose obj % 10000 is 7: the ten orders 7,
    // 10007 and so on up to 90007.
    messeUndZeige("orders of the customer (Zahl2 = 8)",
                  recordsSql(1, "Text2", "Text4", {}, QStringLiteral(" AND Zahl2 = 8")), {}, 5, true);
    // Order 7's positions are OBJ_IDs 19 to 21, three rows.
    messeUndZeige("positions of order 7 (PAR_ID)", recordsSql(3, "Text2", "", {}, QStringLiteral(" AND PAR_ID = 7")));

    zeile("search in list 1, word by word as typed (lower/upper like, the words bound):");
    // Builds the fill's statement with one search term per word over the sort text and Text2,
    // together with its bound parameters.
    auto suche = [&](const QString &text, bool faltung) {
        const QStringList w = text.split(u' ', Qt::SkipEmptyParts);
        const QString sql =
            recordsSql(1, "Text2", "Text4", suchBedingung(static_cast<int>(w.size()), "Text2", faltung));
        return std::pair{sql, suchParameter(w, faltung)};
    };
    for (const QString &text : {o.wort.left(1), o.wort.left(3), o.wort, o.zweiWoerter}) {
        auto [sql, b] = suche(text, false);
        // Three raw runs per text; a plan is printed only for the whole word.
        messeUndZeige(qPrintable(QStringLiteral("\"%1\"").arg(text)), sql, b, 3, text == o.wort);
    }
    zeile("  the same with the connection's folding function foldcase() (one call per row, as the form searches):");
    for (const QString &text : {o.wort, o.zweiWoerter}) {
        auto [sql, b] = suche(text, true);
        messeUndZeige(qPrintable(QStringLiteral("\"%1\" folded").arg(text)), sql, b, 3);
    }
    {
        auto [sql, b] = suche(o.wort, true);
        // The journal subquery is replaced by a constant 0, to show its share.
        sql.replace(editStatusSpalte(), QStringLiteral(" 0 as IstEditStatus "));
        messeUndZeige("  \"" + o.wort.toUtf8() + "\" folded, no journal column", sql, b, 3);
    }

    zeile("what would change it (the same file and rows; only the statement or a connection setting differs):");
    messeUndZeige("records, journal as one grouped join", recordsJournalJoinSql(1, "Text2", "Text4", {}), {}, 5, true);
    messeUndZeige("child lists, part C led by the lists", kindListenSql(1, 7, true), {}, 5);
    messeUndZeige("records picked through the indexes",
                  recordsUeberIndexSql(1, "Text2", "Text4", "upper(s.Sortierung)"), {}, 5, true);
    messeUndZeige("  the same ordered by Sortierung", recordsUeberIndexSql(1, "Text2", "Text4", "s.Sortierung"));
    {
        const QStringList w = o.wort.split(u' ', Qt::SkipEmptyParts);
        messeUndZeige(
            qPrintable(QStringLiteral("\"%1\" folded, grouped journal").arg(o.wort)),
            recordsJournalJoinSql(1, "Text2", "Text4", suchBedingung(static_cast<int>(w.size()), "Text2", true)),
            suchParameter(w, true), 3);
    }
    speicherSucheMessen(o);
    // 2 << 30 bytes, which is 2,147,483,648; it applies from the next rohMessen.
    gMmapBytes = qint64(2) << 30;
    zeile("  with the file mapped (PRAGMA mmap_size = 2 GB, pages read straight from the OS cache):");
    messeUndZeige("records (the fill's statement)", recordsSql(1, "Text2", "Text4", {}));
    messeUndZeige("records, grouped journal", recordsJournalJoinSql(1, "Text2", "Text4", {}));
    messeUndZeige("child lists, part C led by the lists", kindListenSql(1, 7, true));
    messeUndZeige("records picked through the indexes",
                  recordsUeberIndexSql(1, "Text2", "Text4", "upper(s.Sortierung)"));
    messeUndZeige("orders of the customer (Zahl2 = 8)",
                  recordsSql(1, "Text2", "Text4", {}, QStringLiteral(" AND Zahl2 = 8")));
    for (const QString &text : {o.wort, o.zweiWoerter}) {
        const QStringList w = text.split(u' ', Qt::SkipEmptyParts);
        messeUndZeige(
            qPrintable(QStringLiteral("\"%1\" folded, grouped journal").arg(text)),
            recordsJournalJoinSql(1, "Text2", "Text4", suchBedingung(static_cast<int>(w.size()), "Text2", true)),
            suchParameter(w, true), 3);
    }
    // Turns mapping off on the handle, then closes the connection, so the form part starts from a
    // closed connection without the map.
    gMmapBytes = 0;
    con->ensureOpen();
    pragma(con->handle(), QStringLiteral("PRAGMA mmap_size = 0"));
    con->close();
}

// the list form

// The statements a fill runs, with the moment each starts.
struct SpurEintrag {
    QString sql;
    Clock::time_point start{};
    // The statement was executed for its effect (beforeExecute), not opened for rows.
    bool schreibt = false;
};
// Set only while spurVon measures one step; while it is null, merke records nothing.
std::vector<SpurEintrag> *gSpur = nullptr;

// The query class the form gets from FDQueryGet. It notes each statement just before it runs,
// after the base class's own step.
class SpurQuery : public TMeineFDQuery {
public:
    SpurQuery() { setConnection(TMeineFDConnection::getInstance()); }

protected:
    void beforeOpen() override
    {
        TMeineFDQuery::beforeOpen();
        merke(false);
    }
    void beforeExecute() override
    {
        TMeineFDQuery::beforeExecute();
        merke(true);
    }

private:
    void merke(bool schreibt)
    {
        if (!gSpur)
            return;
        // Whitespace runs are collapsed, so the statement prints on one line.
        gSpur->push_back({sql().simplified(), Clock::now(), schreibt});
    }
};

void druckeSpur(const char *was, const std::vector<SpurEintrag> &spur, Clock::time_point t0, Clock::time_point t1)
{
    // Queries may stay open while later ones run (the detail keeps its field
    // and record queries), so each statement is given the time until the
    // next one starts: its own run plus what the form did with its rows.
    zeile("  %s: %.1f ms to the end of the fill; each statement with the time from its start to the next one's", was,
          ms(t1 - t0));
    if (!spur.empty())
        zeile("    %7.1f ms before the first statement", ms(spur.front().start - t0));
    for (size_t i = 0; i < spur.size(); ++i) {
        // For example, statements starting 2, 5 and 9 ms after t0, with the fill ending at 12 ms,
        // print 2 ms before the first, then 3, 4 and 3 ms. max(0, ...) clamps a negative span.
        const auto bis = i + 1 < spur.size() ? spur[i + 1].start : t1;
        zeile("    %7.1f ms %s %s", std::max(0.0, ms(bis - spur[i].start)), spur[i].schreibt ? "W" : "R",
              qPrintable(spur[i].sql.left(120)));
    }
}

// Drives the real list form inside a window of the offscreen platform.
class FormTreiber {
public:
    // The form's container goes into a 1280 by 860 window that is shown at once; processEvents
    // lets it show and lay out before any step is timed.
    FormTreiber(const Optionen &o) : m_o(o)
    {
        m_fenster.resize(1280, 860);
        auto *lay = new QVBoxLayout(&m_fenster);
        lay->setContentsMargins(0, 0, 0, 0);
        m_liste = std::make_unique<TSorvantoListe>();
        konfigurieren();
        lay->addWidget(m_liste->ContainerLayout);
        m_fenster.show();
        QCoreApplication::processEvents();
    }

    // What the host sets (its order: factory, tables, company, position,
    // behaviour, rights, callbacks).
    void konfigurieren()
    {
        TSorvantoListe &l = *m_liste;
        // Every query the form makes is a SpurQuery, so tracing needs no change in the form.
        l.FDQueryGet = []() -> std::unique_ptr<platform::sql::Query> { return std::make_unique<SpurQuery>(); };
        l.SetTableListen(QStringLiteral("QXU_ListenDef"));
        l.TableFelder = QStringLiteral("QXU_FelderDef");
        l.TableDaten = QStringLiteral("QXU_SyncTabelle");
        l.TableFilterDef = QStringLiteral("QXU_FilterDef");
        l.TableUserFilter = QStringLiteral("QXU_UserFilter");
        l.TableEDIT = QStringLiteral("QXU_SyncTabelleEDIT");
        l.TableParentDef = QStringLiteral("QXU_ParentView");
        l.TableDateien = QStringLiteral("QXU_Dateien");
        l.MandantID = kMandant;
        l.MandantPIN = QStringLiteral("4242");
        l.SetStartListenID(0);
        l.SetStartObjektID(0);
        l.StartSubID = 0;
        l.SetStartParentID(0);
        l.ListenID = 0;
        l.ObjektID = 0;
        l.SubID = 0;
        l.ParentID = 0;
        l.bListenAnsicht = true;
        l.ZeigeSortierungASCDESC = true;
        // The form calls this when a fill ends. messe waits for m_fuellungen to move and takes
        // m_letzteFuellung as the moment the fill ended.
        l.QXUGibListenEbene = [this](QObject *, int, bool) {
            // A list still loading its first rows has not ended its fill.
            if (m_liste && m_liste->ListeWirdGeladen())
                return;
            ++m_fuellungen;
            m_letzteFuellung = Clock::now();
        };
        l.QXUStyleBookVorhanden = true;
        l.MaxListenEintraege = 200;
        l.TableUserListen = QStringLiteral("QXU_UserListen");
        l.TableUserBerID = kBerID;
        l.ZeigeAlleListen = true;
        l.bBerechtigtInsert = true;
        l.bBerechtigtEdit = true;
        l.bBerechtigtDelete = true;
        l.UserLPE_ID = kLpeID;
        l.UserKurz = QStringLiteral("bench");
        l.QXUDateienPfad = QDir::tempPath() + QStringLiteral("/sorvanto_bench_dateien");
        // Phone layout unless --split is given.
        l.QXUiAmPhone = !m_o.split;
        // --no-copy sets this row limit to 0.
        if (!m_o.kopie)
            l.SchnellwegMaxZeilen = 0;
    }

    QAbstractItemView *rechts() const
    {
        // Found by object name; null if the form has no such view.
        return m_liste->ContainerLayout->findChild<QAbstractItemView *>(QStringLiteral("ListView_Rechts"));
    }
    // The view that shows a list's records: the left one in the split view.
    QAbstractItemView *liste(bool datensaetze) const
    {
        // In the split view the records are on the left; in the phone view every list uses the
        // right view.
        if (datensaetze && m_o.split)
            return m_liste->ContainerLayout->findChild<QAbstractItemView *>(QStringLiteral("ListView_Links"));
        return rechts();
    }
    QLineEdit *suchfeld() const
    {
        return m_liste->ContainerLayout->findChild<QLineEdit *>(QStringLiteral("Edit_AuswahlSearch"));
    }
    QAbstractButton *knopf(const char *name) const
    {
        return m_liste->ContainerLayout->findChild<QAbstractButton *>(QString::fromLatin1(name));
    }

    int zeilen(bool datensaetze = false) const
    {
        auto *v = liste(datensaetze);
        // -1 when there is no view or model yet, which tells it apart from an empty list's 0.
        return v && v->model() ? v->model()->rowCount() : -1;
    }

    // Records shown: entries with a main text (the pending-new notice has none).
    int eintraegeMitText() const
    {
        auto *v = liste(true);
        int n = 0;
        // Counts over column 0 of the records view.
        for (int r = 0; v && r < v->model()->rowCount(); ++r)
            n += v->model()->index(r, 0).data(Qt::DisplayRole).toString().isEmpty() ? 0 : 1;
        return n;
    }

    // The row whose shown text (its main text) starts with text.
    int zeileMit(const QString &text, bool datensaetze = false) const
    {
        auto *v = liste(datensaetze);
        // -1 when no row matches.
        for (int r = 0; v && r < v->model()->rowCount(); ++r)
            if (v->model()->index(r, 0).data(Qt::DisplayRole).toString().startsWith(text))
                return r;
        return -1;
    }

    // Waits until a fill ended after the call (a search may fill off the
    // keystroke), then until the window has painted. Returns the time the
    // main thread was busy inside the call, the time to the fill's end and
    // the time until painted.
    struct Schritt {
        double blockiert = 0, gefuellt = 0, gezeichnet = 0, groessteLuecke = 0;
        int zeilen = 0, zeilenLinks = -1;
        bool ok = false;
    };
    Schritt messe(const std::function<void()> &aktion, int warteMs = 5000)
    {
        Schritt s;
        // The fill count before the action, so only a fill ending after the action starts counts.
        const int vorher = m_fuellungen;
        const auto t0 = Clock::now();
        aktion();
        // The time spent inside the action itself: the part where the main thread blocks.
        s.blockiert = ms(Clock::now() - t0);
        // The event loop's longest gap while waiting shows a window that froze.
        auto letzte = Clock::now();
        QElapsedTimer w;
        w.start();
        // Waits at most warteMs, processing events for up to 1 ms at a time. A fill that ended
        // inside the action skips the loop.
        while (m_fuellungen == vorher && w.elapsed() < warteMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const auto jetzt = Clock::now();
            s.groessteLuecke = std::max(s.groessteLuecke, ms(jetzt - letzte));
            letzte = jetzt;
        }
        s.ok = m_fuellungen != vorher;
        // Without a fill, the time until giving up is reported and ok stays false.
        s.gefuellt = ms((s.ok ? m_letzteFuellung : Clock::now()) - t0);
        // repaint paints at once instead of scheduling a paint, so gezeichnet includes a full
        // paint.
        m_fenster.repaint();
        QCoreApplication::processEvents();
        s.gezeichnet = ms(Clock::now() - t0);
        s.zeilen = zeilen();
        s.zeilenLinks = m_o.split ? zeilen(true) : -1;
        return s;
    }

    // Clicks the middle of the row's cell in column 0.
    void klickeZeile(int r, bool datensaetze = false)
    {
        auto *v = liste(datensaetze);
        const QRect rect = v->visualRect(v->model()->index(r, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Keeps the event loop running, so timers fire during the pause, the connection's close delay
    // among them.
    void ruhe(int msWarten)
    {
        QElapsedTimer w;
        w.start();
        while (w.elapsed() < msWarten)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    void start() { m_liste->StarteDatenanzeige(-1, false); }
    void zurueck()
    {
        // Goes through messe, so it waits for the fill that the back step starts.
        messe([this] { knopf("Button_Retour")->click(); });
    }

    // Public, so formMessen reads the form and the fill count directly.
    QWidget m_fenster;
    std::unique_ptr<TSorvantoListe> m_liste;
    const Optionen &m_o;
    int m_fuellungen = 0;
    Clock::time_point m_letzteFuellung;
};

void druckeSchritt(const char *name, const Statistik &fill, const Statistik &shown, const Statistik &block, int zeilen,
                   int zeilenLinks)
{
    // In the split view, the counts of both panes are shown.
    const QString eintraege = zeilenLinks >= 0
                                  ? QStringLiteral("%1 entries right, %2 left").arg(zeilen).arg(zeilenLinks)
                                  : QStringLiteral("%1 entries").arg(zeilen);
    zeile(
        "  %-30s fill median %7.2f ms, max %7.2f | shown median %7.2f, max %7.2f | main thread blocked max %7.2f | %s",
        name, fill.median(), fill.max(), shown.median(), shown.max(), block.max(), qPrintable(eintraege));
}

// The window's longest pause over the whole form part, copy building
// included: a 1 ms timer on the main thread notes every gap between its
// ticks, with the step it fell in. The benchmark's own checks (the hits
// counted by SQL) are left out.
class Stillstand {
public:
    // A precise 1 ms timer. Each tick measures the time since the previous one, so a long gap
    // means the main thread did not return to the event loop.
    void starten()
    {
        m_uhr.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_uhr, &QTimer::timeout, [this] { tick(); });
        m_letzte = Clock::now();
        m_uhr.start(1);
    }
    void tick()
    {
        const auto jetzt = Clock::now();
        const double luecke = ms(jetzt - m_letzte);
        // Only gaps outside an Aus count; the largest is kept together with its step's name.
        if (m_aus == 0 && luecke > m_max) {
            m_max = luecke;
            m_wo = m_schritt;
        }
        m_letzte = jetzt;
    }
    void schritt(const char *name)
    {
        // Closes the gap so far under the old step's name before switching to the new one.
        tick();
        m_schritt = name;
    }
    // Leaves out what the benchmark does for itself.
    struct Aus {
        // Ticks first, so the gap up to here is judged, and then suspends counting. The destructor
        // restarts the gap at its own moment, so the benchmark's own work never shows as a pause.
        // A null pointer, as outside formMessen, does nothing.
        explicit Aus(Stillstand *s) : m_s(s)
        {
            if (m_s) {
                m_s->tick();
                ++m_s->m_aus;
            }
        }
        ~Aus()
        {
            if (m_s) {
                --m_s->m_aus;
                m_s->m_letzte = Clock::now();
            }
        }
        Stillstand *m_s;
    };
    double groesste() const { return m_max; }
    const char *wo() const { return m_wo; }

private:
    QTimer m_uhr;
    Clock::time_point m_letzte;
    double m_max = 0;
    const char *m_schritt = "start";
    const char *m_wo = "";
    int m_aus = 0;
};
Stillstand *gStillstand = nullptr;

// The peak resident memory since the last reset (Linux: VmHWM, reset by
// writing 5 to clear_refs); elsewhere the process's whole peak.
void spitzeZuruecksetzen()
{
    // On Linux, writing 5 to clear_refs resets VmHWM to the current resident size. If the file
    // cannot be opened, nothing happens.
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
double spitzeMB()
{
    // VmHWM in kB from the status file; for example, 524288 kB gives 512 MB.
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char zeile[256];
        long kb = -1;
        while (std::fgets(zeile, sizeof zeile, f))
            if (std::sscanf(zeile, "VmHWM: %ld kB", &kb) == 1)
                break;
        std::fclose(f);
        if (kb >= 0)
            return kb / 1024.0;
    }
    // Otherwise the process's peak from getrusage, in kB on Linux, which spitzeZuruecksetzen does
    // not reset.
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024.0;
}

// How many records of list 1 a search for text shows: every word in the sort
// text or the extra column, whatever the case of any letter, at most 200.
int erwarteteTreffer(const QString &text)
{
    // Left out of the pause measure, since this check is the benchmark's work, not the form's.
    const Stillstand::Aus aus(gStillstand);
    const QStringList w = text.split(u' ', Qt::SkipEmptyParts);
    auto q = dm->GetQueryInstance();
    // Counts at most 200, the same cap the list has, using the folded condition over Sortierung
    // and Text2. For example, "pumpe nord" counts the rows that hold both words.
    q->setSql(QStringLiteral("select count(*) from (select 1 from ") + D + QStringLiteral(" Where MandantID = ") + M
              + QStringLiteral(" AND PLD_ID = 1")
              + suchBedingung(static_cast<int>(w.size()), QStringLiteral("Text2"), true)
              + QStringLiteral(" limit 200)"));
    for (const auto &[name, wert] : suchParameter(w, true))
        q->setParam(name, wert);
    q->open();
    return q->fields(0).asInteger();
}

struct FormErgebnis {
    // Medians and maxima in ms of the form steps. Fields that start at -1 stay so when their part
    // does not run.
    double listenMedian = 0, recordsMedian = 0, recordsMax = 0, detailMedian = 0, einWortMedian = 0, einWortMax = 0,
           zweiWortMedian = 0, zweiWortMax = 0, burstLuecke = 0;
    // The copy: load time, the window's longest pause while it was read, its memory.
    double kopieMs = -1, kopieLueckeMs = -1, kopieMB = -1, kopieBytesJeZeile = -1;
    double ersteMs = -1; // from the first click on list 1 to its rows
    int kopieZeilen = 0;
    // The window's longest pause over the whole form part and where; the
    // peak resident memory of the form part.
    double stillstandMs = 0, spitzeMB = 0;
    QString stillstandWo;
    // Typed every burstMs: last key to its result, the event loop's longest gap.
    double schnell1Ms = -1, schnell1Luecke = -1, schnell2Ms = -1, schnell2Luecke = -1;
    // True only if no check of the form part printed "!!".
    bool ok = false;
};

FormErgebnis formMessen(const Optionen &o)
{
    FormErgebnis e;
    bool fehler = false;
    FormTreiber f(o);
    leer();
    zeile("== through the list form (%s layout, window 1280 x 860, offscreen; fill: to the end of the fill; shown: "
          "painted; %d repetitions)",
          o.split ? "split" : "phone", o.wiederholungen);
    // One kind of step over the repetitions; a step whose fill never ended
    // is counted apart, not timed.
    struct Reihe {
        Statistik fill, shown, block;
        int zeilen = 0, zeilenLinks = -1, fehl = 0;
        // A step that did not end only raises fehl. The counts shown are those of the last step
        // that succeeded.
        void add(const FormTreiber::Schritt &s)
        {
            if (!s.ok) {
                ++fehl;
                return;
            }
            fill.add(s.gefuellt);
            shown.add(s.gezeichnet);
            block.add(s.blockiert);
            zeilen = s.zeilen;
            zeilenLinks = s.zeilenLinks;
        }
    };
    Reihe listen, records, detail, kinder;
    // The pause timer runs for the whole form part; through gStillstand, erwarteteTreffer can
    // suspend it.
    Stillstand still;
    still.starten();
    gStillstand = &still;
    // Clears gStillstand on every way out, the early return included, and does so before still is
    // destroyed.
    struct Ende {
        ~Ende() { gStillstand = nullptr; }
    } ende;
    still.schritt("the list of lists");
    // The list of lists, filled for the first time.
    f.messe([&] { f.start(); });
    if (o.kopie) {
        still.schritt("list 1 opened, its copy read");
        // The first fill of the list is the statement's; it starts reading
        // the list's copy in slices while the window goes on.
        const int r = f.zeileMit(QStringLiteral("Aufträge"));
        const auto t0 = Clock::now();
        // A large list shows that it loads, then its first rows.
        const FormTreiber::Schritt erste = f.messe([&] { f.klickeZeile(r); }, 120000);
        e.ersteMs = erste.ok ? erste.gefuellt : -1;
        if (!erste.ok) {
            zeile("!! the first fill of list 1 never ended");
            fehler = true;
        }
        auto letzte = Clock::now();
        double luecke = 0;
        QElapsedTimer w;
        w.start();
        // The copy is read in slices while events run. The loop ends once it is complete or after
        // two minutes, noting the longest gap along the way.
        while (f.m_liste->ListenKopieImBau() && w.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const auto jetzt = Clock::now();
            luecke = std::max(luecke, ms(jetzt - letzte));
            letzte = jetzt;
        }
        e.kopieMs = ms(Clock::now() - t0);
        e.kopieLueckeMs = luecke;
        e.kopieMB = f.m_liste->ListenKopienBytes() / 1e6;
        e.kopieZeilen = f.m_liste->ListenKopienZeilen();
        // Bytes per row; for example, 80,000,000 bytes for 100,000 rows give 800.
        e.kopieBytesJeZeile = e.kopieZeilen > 0 ? double(f.m_liste->ListenKopienBytes()) / e.kopieZeilen : -1;
        // The MB figure is scaled to 100,000 rows, so 40 MB for 50,000 rows prints 80.
        zeile("copy of list 1: %d rows read in %.0f ms (from the click, its first fill included), longest pause of the "
              "window meanwhile %.1f ms, %.1f MB (%.1f MB per 100,000 rows)",
              e.kopieZeilen, e.kopieMs, luecke, e.kopieMB,
              e.kopieZeilen > 0 ? e.kopieMB * 100000.0 / e.kopieZeilen : 0.0);
        zeile("first fill of list 1: its rows shown %.0f ms after the click", e.ersteMs);
        // The copy of list 1 should now be in use.
        if (!f.m_liste->ListenKopieAktiv(kListeAuftraege)) {
            zeile("!! the copy of list 1 is not in use");
            fehler = true;
        }
        // Back to the list of lists before the repeated fills.
        f.zurueck();
    }
    still.schritt("the repeated fills");
    // Each round: list of lists, records of list 1, one record's detail, its child list, then back
    // step by step to the list of lists.
    for (int i = 0; i < o.wiederholungen; ++i) {
        // The list of lists, fresh.
        listen.add(f.messe([&] { f.m_liste->ResetAufAnfang(); }));
        const int r = f.zeileMit(QStringLiteral("Aufträge"));
        if (r < 0) {
            zeile("!! the list of lists shows no \"Aufträge\" (%d entries)", f.zeilen());
            // Returns without the summary, and e.ok stays false.
            return e;
        }
        // The records of the list with 100,000 records.
        records.add(f.messe([&] { f.klickeZeile(r); }));
        // A record's detail (a different record each time).
        const int rec = std::min(f.zeilen(true) - 1, 2 + i);
        detail.add(f.messe([&] { f.klickeZeile(rec, true); }));
        // A child list of that record.
        const int kind = f.zeileMit(QStringLiteral("Positionen"));
        // Goes back from the child list only if one was opened, so the two back steps below always
        // end at the list of lists.
        if (kind >= 0) {
            kinder.add(f.messe([&] { f.klickeZeile(kind); }));
            f.zurueck();
        }
        f.zurueck();
        f.zurueck();
        // Between the steps a person takes longer than the close delay.
        f.ruhe(o.pauseMs);
    }
    // Prints one row of steps and turns any fill that did not end into a failed run.
    auto drucke = [&](const char *name, const Reihe &r) {
        druckeSchritt(name, r.fill, r.shown, r.block, r.zeilen, r.zeilenLinks);
        if (r.fehl > 0) {
            zeile("!! %d of these fills did not end (see the log line above)", r.fehl);
            fehler = true;
        }
    };
    drucke("list of lists", listen);
    drucke("records of list 1", records);
    drucke("detail with child lists", detail);
    drucke("child list \"Positionen\"", kinder);
    e.listenMedian = listen.fill.median();
    e.recordsMedian = records.fill.median();
    e.recordsMax = records.fill.max();
    e.detailMedian = detail.fill.median();

    // Searches typed key by key in the records of list 1.
    auto zurListe = [&]() -> QLineEdit * {
        f.messe([&] { f.m_liste->ResetAufAnfang(); });
        const int r = f.zeileMit(QStringLiteral("Aufträge"));
        if (r < 0)
            return nullptr;
        f.messe([&] { f.klickeZeile(r); });
        QLineEdit *edit = f.suchfeld();
        if (edit && !edit->isVisible())
            f.messe([&] { f.knopf("Button_showSearch")->click(); });
        if (!edit || !edit->isVisible())
            return nullptr;
        edit->setFocus();
        return edit;
    };
    auto taste = [](QLineEdit *edit, QChar c) {
        // The key of a Latin-1 letter (ü too) is its upper-case code.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    };
    auto verlassen = [&]() {
        // Leave the list as the user does: empty the search box, go back.
        if (QLineEdit *edit = f.suchfeld())
            f.messe([&] { edit->clear(); });
        f.zurueck();
    };
    // Types the text one key at a time with pauseMs between keys. After each key, the records
    // shown must equal the count the data hold, and a key whose fill never ends stops the typing.
    // Returns the fill times.
    auto tippen = [&](const QString &text, int pauseMs) {
        Statistik fill;
        QLineEdit *edit = zurListe();
        if (!edit) {
            zeile("!! no search box in the records of list 1");
            return fill;
        }
        for (const QChar c : text) {
            auto s = f.messe([&] { taste(edit, c); });
            fill.add(s.gefuellt);
            // The box's text after this key, for example "prü" after the third key of "prüfung".
            const int soll = erwarteteTreffer(edit->text());
            if (f.eintraegeMitText() != soll) {
                zeile("!! \"%s\" shows %d records, the data hold %d", qPrintable(edit->text()), f.eintraegeMitText(),
                      soll);
                fehler = true;
            }
            zeile("    key %-3s \"%s\": blocked %7.2f ms, filled %7.2f ms, shown %7.2f ms, longest event-loop gap "
                  "%6.2f ms, "
                  "%d entries%s",
                  qPrintable(QString(c)), qPrintable(edit->text()), s.blockiert, s.gefuellt, s.gezeichnet,
                  s.groessteLuecke, f.zeilen(true), s.ok ? "" : " (no fill ended)");
            if (!s.ok) {
                fehler = true;
                break;
            }
            f.ruhe(pauseMs);
        }
        verlassen();
        return fill;
    };
    // Fast typing: keys every burstMs from a timer, as they come from the
    // keyboard; the window should take each key at once and show the last
    // text's result without working through every older one first.
    auto schnell = [&](const QString &text, double &nachLetzter, double &luecke) {
        QLineEdit *edit = zurListe();
        if (!edit)
            return;
        // Fills are counted from here, for the "fills for keys" figure.
        const int vorher = f.m_fuellungen;
        int gesendet = 0;
        Clock::time_point letzteTaste{};
        double groessteLuecke = 0;
        auto tick = Clock::now();
        QTimer tasten, uhr;
        // Sends one key per tick. Before sending the last key, it notes the time and stops itself.
        QObject::connect(&tasten, &QTimer::timeout, [&] {
            if (gesendet >= text.size())
                return;
            if (gesendet == text.size() - 1) {
                letzteTaste = Clock::now();
                tasten.stop();
            }
            taste(edit, text[gesendet++]);
        });
        // A 1 ms timer like Stillstand's, local to this run.
        QObject::connect(&uhr, &QTimer::timeout, [&] {
            const auto jetzt = Clock::now();
            groessteLuecke = std::max(groessteLuecke, ms(jetzt - tick));
            tick = jetzt;
        });
        uhr.setTimerType(Qt::PreciseTimer);
        tasten.setTimerType(Qt::PreciseTimer);
        const auto t0 = Clock::now();
        uhr.start(1);
        tasten.start(o.burstMs);
        QElapsedTimer w;
        w.start();
        // Runs until every key is sent, a fill has ended after the last key and the box holds the
        // whole text, or until 30 s have passed.
        while (w.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (gesendet == text.size() && f.m_letzteFuellung > letzteTaste && edit->text() == text)
                break;
        }
        // Requires a fill after the last key; fills for older texts do not count.
        const bool ok = gesendet == text.size() && f.m_letzteFuellung > letzteTaste;
        uhr.stop();
        // The shown count is checked only when the run finished.
        if (ok && f.eintraegeMitText() != erwarteteTreffer(text)) {
            zeile("!! \"%s\" typed fast shows %d records, the data hold %d", qPrintable(text), f.eintraegeMitText(),
                  erwarteteTreffer(text));
            fehler = true;
        }
        if (!ok)
            fehler = true;
        zeile("  \"%s\" typed with %d ms between keys: last key at +%.0f ms, its result filled at +%.0f ms (%.0f ms "
              "after the "
              "last key), %d fills for %d keys, longest event-loop gap %.0f ms, %d entries%s",
              qPrintable(text), o.burstMs, ms(letzteTaste - t0), ms(f.m_letzteFuellung - t0),
              ms(f.m_letzteFuellung - letzteTaste), f.m_fuellungen - vorher, static_cast<int>(text.size()),
              groessteLuecke, f.zeilen(true), ok ? "" : " (NOT FINISHED)");
        nachLetzter = ms(f.m_letzteFuellung - letzteTaste);
        luecke = groessteLuecke;
        verlassen();
    };
    if (o.spur) {
        // Traces one step: its statements go into a local vector for as long as the step runs.
        auto spurVon = [&](const char *was, const std::function<void()> &aktion) {
            std::vector<SpurEintrag> v;
            gSpur = &v;
            const auto t0 = Clock::now();
            const FormTreiber::Schritt sch = f.messe(aktion);
            gSpur = nullptr;
            druckeSpur(was, v, t0, sch.ok ? f.m_letzteFuellung : Clock::now());
        };
        leer();
        zeile("== where a fill's time goes");
        // Starts from the list of lists after a pause longer than the close delay, so the traced
        // fill meets the connection as a user's would.
        f.messe([&] { f.m_liste->ResetAufAnfang(); });
        f.ruhe(o.pauseMs);
        spurVon("the records fill of list 1", [&] { f.klickeZeile(f.zeileMit(QStringLiteral("Aufträge"))); });
        f.ruhe(o.pauseMs);
        spurVon("a detail", [&] { f.klickeZeile(3, true); });
        f.zurueck();
        if (QLineEdit *edit = zurListe()) {
            f.ruhe(o.pauseMs);
            // The word's first letter.
            spurVon("the first keystroke of a search", [&] { taste(edit, o.wort[0]); });
            verlassen();
        }
    }
    zeile("search in list 1, one word typed key by key (%d ms between keys):", o.pauseMs);
    still.schritt("one word typed");
    const Statistik ein = tippen(o.wort, o.pauseMs);
    zeile("  one word: per keystroke median %.2f ms, max %.2f ms", ein.median(), ein.max());
    zeile("search in list 1, two words typed key by key:");
    still.schritt("two words typed");
    const Statistik zwei = tippen(o.zweiWoerter, o.pauseMs);
    zeile("  two words: per keystroke median %.2f ms, max %.2f ms", zwei.median(), zwei.max());
    zeile("fast typing:");
    still.schritt("fast typing");
    schnell(o.wort, e.schnell1Ms, e.schnell1Luecke);
    schnell(o.zweiWoerter, e.schnell2Ms, e.schnell2Luecke);
    // One last tick, so a gap at the end of the last step counts.
    still.tick();
    e.stillstandMs = still.groesste();
    e.stillstandWo = QString::fromLatin1(still.wo());
    // The peak since main's reset just before formMessen.
    e.spitzeMB = spitzeMB();
    e.einWortMedian = ein.median();
    e.einWortMax = ein.max();
    e.zweiWortMedian = zwei.median();
    e.zweiWortMax = zwei.max();
    e.ok = !fehler;
    return e;
}

} // namespace

// The offscreen platform says this for every window that sizes itself.
void meldungen(QtMsgType typ, const QMessageLogContext &ctx, const QString &text)
{
    // Dropped; every other message is formatted and written to stderr.
    if (text.contains(QLatin1String("propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(typ, ctx, text)));
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(meldungen);
    // Uses the offscreen platform unless the environment names another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Optionen o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Returns the next argument and moves past it. A missing value gives an empty string,
        // which toInt reads as 0.
        auto naechste = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == "--records")
            o.datensaetze = naechste().toInt();
        else if (a == "--second")
            o.zweite = naechste().toInt();
        else if (a == "--journal")
            o.journal = naechste().toInt();
        else if (a == "--repeat")
            o.wiederholungen = std::max(1, naechste().toInt());
        else if (a == "--pause-ms")
            o.pauseMs = naechste().toInt();
        else if (a == "--burst-ms")
            o.burstMs = naechste().toInt();
        else if (a == "--word")
            o.wort = naechste();
        else if (a == "--words")
            o.zweiWoerter = naechste();
        else if (a == "--split")
            o.split = true;
        else if (a == "--trace")
            o.spur = true;
        else if (a == "--no-sql")
            o.sql = false;
        else if (a == "--no-form")
            o.form = false;
        else if (a == "--no-copy")
            o.kopie = false;
        else if (a == "--mmap")
            o.mmapMB = naechste().toInt();
        else if (a == "--keep")
            o.behalten = naechste();
        else {
            zeile("usage: %s [--records N] [--second N] [--journal N] [--repeat N] [--pause-ms MS] [--burst-ms MS] "
                  "[--word W] [--words \"W1 W2\"] [--split] [--trace] [--no-sql] [--no-form] [--no-copy] [--keep DIR]",
                  argv[0]);
            return 2;
        }
    }
    std::optional<QTemporaryDir> tmp;
    QString ordner = o.behalten;
    // A temporary folder unless --keep names one; the QTemporaryDir removes its folder when tmp is
    // destroyed at the end of main. A kept folder must be new or empty, so the database is always
    // built fresh.
    if (ordner.isEmpty()) {
        tmp.emplace();
        ordner = tmp->path();
    } else if (QDir(ordner).exists() && !QDir(ordner).isEmpty()) {
        zeile("--keep must name a new or empty folder: %s", qPrintable(ordner));
        return 2;
    }
    zeile("== browsing benchmark: %d records in list 1, %d in list 2, a journal of %d rows; folder %s", o.datensaetze,
          o.zweite, o.journal, qPrintable(ordner));

    StoreFixture store(ordner);
    store.start();
    // Builds the whole database before any measurement.
    const Bestand b = datenbankBauen(store, o);
    zeile("database: %d data rows and %d journal rows written in %.2f s, file %.1f MB (schema %d, no extra index)",
          b.datenZeilen, b.journalZeilen, b.sekunden, b.dateiBytes / 1e6, DBVersionSoll);

    // The statements part leaves the connection closed and mmap off for the form part.
    if (o.sql)
        anweisungenMessen(o);

    if (o.form) {
        // MB to bytes by shifting left 20 bits; for example, 256 gives 268,435,456.
        if (o.mmapMB > 0) {
            // The main connection lets go of its lock without closing, so the
            // map stays between the form's statements.
            TMeineFDConnection::getInstance()->exec(
                QStringLiteral("PRAGMA mmap_size = %1").arg(qint64(o.mmapMB) << 20));
            zeile("main connection: PRAGMA mmap_size = %d MB", o.mmapMB);
        }
        // So spitzeMB reports the form part's peak, not the build's.
        spitzeZuruecksetzen();
        const FormErgebnis e = formMessen(o);
        leer();
        zeile("== result");
        zeile("  records fill     median %7.2f ms, max %7.2f ms (aim < 30 ms at 100,000)", e.recordsMedian,
              e.recordsMax);
        zeile("  one-word key     median %7.2f ms, max %7.2f ms (aim < 60 ms at 100,000, < 150 ms at 300,000)",
              e.einWortMedian, e.einWortMax);
        zeile("  two-word key     median %7.2f ms, max %7.2f ms (aim < 80 ms at 100,000)", e.zweiWortMedian,
              e.zweiWortMax);
        zeile("  typed every %d ms: last key to its result %.0f / %.0f ms (aim < 100 ms), longest pause of the window "
              "%.0f / %.0f ms (aim < 50 ms)",
              o.burstMs, e.schnell1Ms, e.schnell2Ms, e.schnell1Luecke, e.schnell2Luecke);
        if (o.kopie)
            zeile("  copy             %.0f ms to read, longest pause %.1f ms, %.1f MB for %d rows (%.0f bytes a row)",
                  e.kopieMs, e.kopieLueckeMs, e.kopieMB, e.kopieZeilen, e.kopieBytesJeZeile);
        zeile("  longest pause of the window over the whole form part %.0f ms (aim < 100 ms), in: %s; peak resident "
              "memory of the form part %.0f MB",
              e.stillstandMs, qPrintable(e.stillstandWo), e.spitzeMB);
        // One line of key=value pairs for scripts reading the output.
        zeile("RESULT records=%d lists_ms=%.2f fill_ms=%.2f fill_max_ms=%.2f detail_ms=%.2f key1_ms=%.2f "
              "key1_max_ms=%.2f "
              "key2_ms=%.2f key2_max_ms=%.2f ok=%d copy=%d copy_load_ms=%.1f copy_pause_ms=%.1f copy_mb=%.2f "
              "burst1_ms=%.1f burst1_pause_ms=%.1f burst2_ms=%.1f burst2_pause_ms=%.1f stall_ms=%.1f "
              "copy_bytes_per_row=%.1f peak_rss_mb=%.1f first_fill_ms=%.1f",
              o.datensaetze, e.listenMedian, e.recordsMedian, e.recordsMax, e.detailMedian, e.einWortMedian,
              e.einWortMax, e.zweiWortMedian, e.zweiWortMax, e.ok ? 1 : 0, o.kopie ? 1 : 0, e.kopieMs, e.kopieLueckeMs,
              e.kopieMB, e.schnell1Ms, e.schnell1Luecke, e.schnell2Ms, e.schnell2Luecke, e.stillstandMs,
              e.kopieBytesJeZeile, e.spitzeMB, e.ersteMs);
        // 1 if any check of the form part failed; 2 is used above for bad arguments.
        return e.ok ? 0 : 1;
    }
    return 0;
}
