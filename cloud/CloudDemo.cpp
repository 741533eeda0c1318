// The demo company of the stand-in: the sample account of the login page.

#include "CloudStore.h"

#include "tables/ListIdsFieldTypes.h"
#include "tables/classMeineVerschluesselung.h"

#include <QDate>
#include <QDateTime>
#include <QLatin1String>
#include <QTime>

#include <cmath>
#include <iterator>

namespace cloud {

namespace {

// Builds the definition row of one list as a map for putDefinition. `fields` follows "insert " and
// the update statement, the delete text is fixed, and the sign statement is set only when
// `unterschrift` is above zero. The extra and colour columns start empty, and callers overwrite
// them (or clear SQL texts) on the returned map before storing it. Callers pass 0 as `parent` for
// top-level lists and the parent's list ID otherwise, for example 1 for the orders below the
// customers.
QVariantMap demoList(int id, int parent, const QString &name, int orderBy, const QString &fields, int unterschrift,
                     int dokumente)
{
    // For fields "[Text1] [Text2]" this gives "update QXU_SyncTabelle set [Text1] [Text2]", and
    // the insert text becomes "insert [Text1] [Text2]".
    const QString sqlText = QStringLiteral("update QXU_SyncTabelle set %1").arg(fields);
    return {{QStringLiteral("PLD_ID"), id},
            {QStringLiteral("PLD_Parent"), parent},
            {QStringLiteral("PLD_Bezeichnung"), name},
            {QStringLiteral("PLD_SQLInsert"), QStringLiteral("insert %1").arg(fields)},
            {QStringLiteral("PLD_SQLUpdate"), sqlText},
            {QStringLiteral("PLD_SQLDelete"), QStringLiteral("delete")},
            {QStringLiteral("PLD_ZusatzFeld"), QString()},
            {QStringLiteral("PLD_FarbeFeld"), QString()},
            {QStringLiteral("PLD_Unterschrift"), unterschrift},
            {QStringLiteral("PLD_Dokumente"), dokumente},
            {QStringLiteral("PLD_SQLSign"), unterschrift > 0 ? QStringLiteral("sign") : QString()},
            {QStringLiteral("PLD_ErlaubeEditNachSign"), 1},
            {QStringLiteral("PLD_OrderBy"), orderBy},
            {QStringLiteral("PLD_DokumentePfad"), QString()}};
}

// Builds one field definition for list `pld`: `order` is its position, `typ` the field type number
// and `decimals` the decimal places. `dropDown` is the PAR_ID shared by the drop-down value rows
// it offers, for example 1 for the order status values written at the end of demoCompany; 0 is
// used where no value rows exist. Text colour starts as "S" and both flags as 0, and callers
// change them on the returned map.
QVariantMap demoField(int key, int pld, const QString &caption, const QString &column, int order, int typ,
                      int decimals = 0, int dropDown = 0)
{
    return {{QStringLiteral("PFD_KEY"), key},
            {QStringLiteral("PFD_PLD_ID"), pld},
            {QStringLiteral("PFD_Bezeichnung"), caption},
            {QStringLiteral("PFD_FeldName"), column},
            {QStringLiteral("PFD_Reihenfolge"), order},
            {QStringLiteral("PFD_FeldTyp"), typ},
            {QStringLiteral("PFD_TextFarbe"), QStringLiteral("S")},
            {QStringLiteral("PFD_AnzDezStellen"), decimals},
            {QStringLiteral("PFD_DropDownKey"), dropDown},
            {QStringLiteral("PFD_DDerlaubeEdit"), 0},
            {QStringLiteral("PFD_NurFuerEdit"), 0}};
}

// A permission group that may add and change records; `buero`: it sees
// every list and may delete.
QVariantMap demoGroup(int id, const QString &name, bool buero)
{
    // Only AlleListen and the delete flag follow `buero`. ImmerAnmelden and both scan flags are
    // always 0 for either kind of group.
    return {{QStringLiteral("BER_ID"), id},
            {QStringLiteral("BER_Bezeichnung"), name},
            {QStringLiteral("BER_AlleListen"), buero ? 1 : 0},
            {QStringLiteral("BER_ImmerAnmelden"), 0},
            {QStringLiteral("BER_DataNEU"), 1},
            {QStringLiteral("BER_DataEDIT"), 1},
            {QStringLiteral("BER_DataDelete"), buero ? 1 : 0},
            {QStringLiteral("BER_ScanAktivListe"), 0},
            {QStringLiteral("BER_ScanAktivAuswahl"), 0}};
}

// Returns today's date shifted by `daysFromToday` at the given local time, so the demo dates move
// with the current day. For example, at(-5, 8, 30) is five days ago at 08:30, and at(0, 0, 0) is
// today at midnight.
QDateTime at(int daysFromToday, int hour, int minute)
{
    return QDateTime(QDate::currentDate().addDays(daysFromToday), QTime(hour, minute));
}

// Always the same "random" company, so that the counts and texts of the
// demo are the same on every start.
class Dice {
public:
    // This is a linear congruential step with the multiplier and increment of the classic C
    // rand(); quint32 arithmetic wraps modulo 2^32, and the low 8 bits are dropped before the
    // modulo. `n` must be positive, because 0 divides by zero. From the seed 4772 the first state
    // is 344856589, shifted to 1347096, so the first pick from the 12 places gives index 0.
    int below(int n) // 0 .. n-1
    {
        m_s = m_s * 1103515245u + 12345u;
        return int((m_s >> 8) % quint32(n));
    }
    // N comes from the array type, so only real arrays compile here, not pointers. Each call
    // advances the shared state, so the order of pick and below calls decides every value that
    // follows.
    template <typename T, size_t N>
    const T &pick(const T (&feld)[N])
    {
        return feld[below(int(N))];
    }

private:
    // This is a fixed seed, so every new Dice restarts the same sequence. moreDemoData creates one
    // per call, so every company seeded with the whole demo gets the same generated rows.
    quint32 m_s = 4772;
};

// The tables below hold umlauts as UTF-8 bytes, so they must be converted with fromUtf8.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

const char *const kSurnames[] = {
    "Müller",   "Schmid",  "Schneider", "Fischer",  "Weber",   "Meyer",   "Wagner",     "Becker", "Schulz", "Hoffmann",
    "Koch",     "Richter", "Wolf",      "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun",  "Krüger", "Hofmann",
    "Hartmann", "Lange",   "Schmitt",   "Werner",   "Krause",  "Meier",   "Lehmann",    "Huber",  "Kaiser", "Fuchs",
    "Peters",   "Lang",    "Scholz",    "Möller",   "Weiß",    "Jung",    "Hahn",       "Vogel",  "Keller", "Günther"};
const char *const kFirstNames[] = {"Anna",  "Lena", "Jonas", "Lukas",  "Sophie", "Felix", "Marie",
                                   "Paul",  "Emma", "Elias", "Hannah", "Ben",    "Clara", "Noah",
                                   "Greta", "Till", "Ida",   "Jakob",  "Frieda", "Moritz"};
const char *const kTrades[] = {"Bäckerei",       "Metzgerei",   "Gasthaus",     "Autohaus",
                               "Zahnarztpraxis", "Apotheke",    "Kindergarten", "Hotel",
                               "Weingut",        "Schreinerei", "Friseursalon", "Physiotherapie"};
const char *const kStreets[] = {"Hauptstraße", "Bahnhofstraße", "Kirchweg",  "Schillerstraße",    "Goethestraße",
                                "Lindenallee", "Am Mühlbach",   "Rebweg",    "Schwarzwaldstraße", "Talstraße",
                                "Dorfstraße",  "Gartenstraße",  "Im Winkel", "Eschholzstraße",    "Wiesenweg"};
// Holds the postal code, city and area code with its leading zero. The generated phone numbers
// drop that zero for the +49 form.
struct Place {
    const char *plz, *name, *vorwahl;
};
const Place kPlaces[] = {
    {"79098", "Freiburg", "0761"},     {"79111", "Freiburg", "0761"},    {"79189", "Bad Krozingen", "07633"},
    {"79206", "Breisach", "07667"},    {"79211", "Denzlingen", "07666"}, {"79224", "Umkirch", "07665"},
    {"79249", "Merzhausen", "0761"},   {"79252", "Stegen", "07661"},     {"79271", "St. Peter", "07660"},
    {"79312", "Emmendingen", "07641"}, {"79341", "Kenzingen", "07644"},  {"79183", "Waldkirch", "07681"}};
const char *const kJobKinds[] = {
    "Heizung warten",         "Wasserhahn tauschen",           "Rohrbruch beheben", "Thermostat erneuern",
    "Boiler entkalken",       "Heizkörper entlüften",          "Abfluss reinigen",  "Gastherme prüfen",
    "Badsanierung planen",    "Fußbodenheizung einregulieren", "Pumpe tauschen",    "Solaranlage warten",
    "Druckminderer einbauen", "Wärmepumpe in Betrieb nehmen",  "Leckage suchen",    "Hauswasserstation warten"};
const char *const kDeviceKinds[] = {"Gasbrennwertkessel", "Warmwasserspeicher", "Wärmepumpe",        "Pelletkessel",
                                    "Solarstation",       "Enthärtungsanlage",  "Zirkulationspumpe", "Ölkessel",
                                    "Durchlauferhitzer",  "Lüftungsgerät"};
// Supplies the values of the appliance maker drop-down (PAR_ID 3) and the maker of every generated
// appliance and article.
const char *const kMakers[] = {"Thermora", "Aquavent", "Caldurix", "Heliotherm", "Nordwärme", "Pumpwerk"};
const char *const kRoles[] = {"Inhaber",          "Inhaberin",   "Hausmeister", "Büro",
                              "Geschäftsführung", "Haustechnik", "Verwaltung",  "Mieterin"};
// Holds the name, the unit shown in the description, and a base price in euros. Each generated
// article costs this base plus 0 to 39 percent.
struct ArticleKind {
    const char *name, *einheit;
    double preis;
};
const ArticleKind kArticleKinds[] = {
    {"Kugelhahn", "Stück", 14.9},         {"Pressfitting Bogen", "Stück", 6.4}, {"Kupferrohr", "m", 11.2},
    {"Heizkörperventil", "Stück", 23.5},  {"Thermostatkopf", "Stück", 19.8},    {"Dichtungssatz", "Satz", 4.2},
    {"Umwälzpumpe", "Stück", 289.0},      {"Ausdehnungsgefäß", "Stück", 96.0},  {"Siphon", "Stück", 17.6},
    {"Eckventil", "Stück", 9.9},          {"Mischbatterie", "Stück", 129.0},    {"Brennerdüse", "Stück", 12.3},
    {"Sicherheitsventil", "Stück", 41.0}, {"Rohrisolierung", "m", 3.1},         {"Flexschlauch", "Stück", 8.7}};
// The size moves on once per full pass over kArticleKinds, so articles 1..15 get "DN 15" and
// 16..30 get "DN 20".
const char *const kSizes[] = {"DN 15", "DN 20", "DN 25", "1/2\"", "3/4\"", "1\"", "15 mm", "22 mm", "28 mm", "Gr. 2"};
// Used as the report text only when a maintenance report is drawn as a defect.
const char *const kDefects[] = {
    "Abgasverlust zu hoch, Brenner neu eingestellt.", "Ausdehnungsgefäß ohne Vordruck, Austausch empfohlen.",
    "Undichte Verschraubung am Vorlauf nachgezogen.", "Zündelektrode verschlissen, beim nächsten Termin tauschen."};

// Everything the demo shows beyond the small core: more customers, orders
// and appliances, maintenance reports below the appliances, contacts below
// the customers, an article catalogue that may only be read, extra and
// colour columns, group filters (one with an "or" and both placeholders)
// and documents and signatures in the file register.
void moreDemoData(CloudStore &s, int M)
{
    // Writes one definition row of company M into the named definition table.
    auto def = [&](const char *table, const QVariantMap &v) { s.putDefinition(QLatin1String(table), M, v); };

    // Second lines and colours of the existing lists.
    QVariantMap kunden =
        demoList(1, 0, QStringLiteral("Kunden"), 1,
                 QStringLiteral("[Text1] [Text6] [Text2] [Text3] [Text4] [Text5] [Zahl1] [Memo1] [Text7]"), 0, 1);
    // The customers' second line shows Text7, which holds the city. Text8 holds the colour letter;
    // both are written into every customer row below.
    kunden[QStringLiteral("PLD_ZusatzFeld")] = QStringLiteral("Text7");
    kunden[QStringLiteral("PLD_FarbeFeld")] = QStringLiteral("Text8");
    def("QXU_ListenDef", kunden);
    QVariantMap auftraege = demoList(
        2, 1, QStringLiteral("Aufträge"), 2,
        QStringLiteral("[Text1] [Text2] [Text4] [Datum1] [Datum2] [Datum3] [Zahl1] [Zahl2] [Memo1] [Memo2]"), 1, 1);
    // Shows the order status (Text2) as the second line and the colour letter that farbe puts into
    // Text3.
    auftraege[QStringLiteral("PLD_ZusatzFeld")] = QStringLiteral("Text2");
    auftraege[QStringLiteral("PLD_FarbeFeld")] = QStringLiteral("Text3");
    def("QXU_ListenDef", auftraege);
    QVariantMap geraete =
        demoList(3, 0, QStringLiteral("Geräte"), 3, QStringLiteral("[Text1] [Text2] [Text3] [Text4] [Datum1]"), 0, 0);
    // Shows the maker as the second line. No colour column is set, so appliances stay uncoloured.
    geraete[QStringLiteral("PLD_ZusatzFeld")] = QStringLiteral("Text3");
    def("QXU_ListenDef", geraete);
    // The reports hang below the appliances (parent 3), and with `unterschrift` 1 they get a sign
    // statement and may carry documents.
    QVariantMap wartung = demoList(4, 3, QStringLiteral("Wartungsprotokolle"), 1,
                                   QStringLiteral("[Text1] [Text2] [Text3] [Datum1] [Zahl1] [Zahl2] [Memo1]"), 1, 1);
    wartung[QStringLiteral("PLD_ZusatzFeld")] = QStringLiteral("Text3");
    wartung[QStringLiteral("PLD_FarbeFeld")] = QStringLiteral("Text5");
    wartung[QStringLiteral("PLD_SQLDelete")] = QString(); // reports are never deleted
    def("QXU_ListenDef", wartung);
    // An empty column set still yields "insert " and an update text, so both are cleared below
    // together with the delete text.
    QVariantMap artikel = demoList(5, 0, QStringLiteral("Artikel"), 4, QString(), 0, 0);
    // A catalogue kept in the office: no new records, no changes, no deletes.
    artikel[QStringLiteral("PLD_SQLInsert")] = QString();
    artikel[QStringLiteral("PLD_SQLUpdate")] = QString();
    artikel[QStringLiteral("PLD_SQLDelete")] = QString();
    // Shows the article number as the second line; Text5 is the stock colour set in the catalogue
    // loop.
    artikel[QStringLiteral("PLD_ZusatzFeld")] = QStringLiteral("Text2");
    artikel[QStringLiteral("PLD_FarbeFeld")] = QStringLiteral("Text5");
    def("QXU_ListenDef", artikel);
    // The contacts hang below the customers (parent 1); no colour column is set.
    QVariantMap kontakte =
        demoList(6, 1, QStringLiteral("Ansprechpartner"), 1, QStringLiteral("[Text1] [Text2] [Text3] [Text4]"), 0, 0);
    kontakte[QStringLiteral("PLD_ZusatzFeld")] = QStringLiteral("Text2");
    def("QXU_ListenDef", kontakte);

    // Each list gets its own block of field keys: 60.. for reports, 80.. for articles and 100..
    // for contacts. Keys 9 and 29 add the customer city and the order fitter to the core's
    // customer and order fields. The code below edits entries by their position, so their order
    // matters.
    QList<QVariantMap> felder{
        demoField(9, 1, QStringLiteral("Ort"), QStringLiteral("Text7"), 9, 1),
        demoField(29, 2, QStringLiteral("Monteur"), QStringLiteral("Text4"), 10, 1),
        demoField(60, 4, QStringLiteral("Titel"), QStringLiteral("Text1"), 1, 1),
        demoField(61, 4, QStringLiteral("Techniker"), QStringLiteral("Text2"), 2, 1),
        demoField(62, 4, QStringLiteral("Ergebnis"), QStringLiteral("Text3"), 3, 1),
        demoField(63, 4, QStringLiteral("Durchgeführt am"), QStringLiteral("Datum1"), 4, 6),
        demoField(64, 4, QStringLiteral("Abgasverlust %"), QStringLiteral("Zahl1"), 5, 4, 1),
        demoField(65, 4, QStringLiteral("Dauer (Minuten)"), QStringLiteral("Zahl2"), 6, 3),
        demoField(66, 4, QStringLiteral("Bericht"), QStringLiteral("Memo1"), 7, 11),
        demoField(80, 5, QStringLiteral("Bezeichnung"), QStringLiteral("Text1"), 1, 1),
        demoField(81, 5, QStringLiteral("Artikelnummer"), QStringLiteral("Text2"), 2, 1),
        demoField(82, 5, QStringLiteral("Hersteller"), QStringLiteral("Text3"), 3, 1),
        demoField(83, 5, QStringLiteral("Preis (EUR)"), QStringLiteral("Zahl1"), 4, 4, 2),
        demoField(84, 5, QStringLiteral("Bestand"), QStringLiteral("Zahl2"), 5, 3),
        demoField(85, 5, QStringLiteral("Lieferbar ab"), QStringLiteral("Datum1"), 6, 5),
        demoField(86, 5, QStringLiteral("Datenblatt"), QStringLiteral("Text4"), 7, 10),
        demoField(87, 5, QStringLiteral("Beschreibung"), QStringLiteral("Memo1"), 8, 2),
        demoField(88, 5, QStringLiteral("Einkaufspreis"), QStringLiteral("Zahl3"), 9, 4, 2),
        demoField(100, 6, QStringLiteral("Name"), QStringLiteral("Text1"), 1, 1),
        demoField(101, 6, QStringLiteral("Funktion"), QStringLiteral("Text2"), 2, 1),
        demoField(102, 6, QStringLiteral("Telefon"), QStringLiteral("Text3"), 3, 8),
        demoField(103, 6, QStringLiteral("E-Mail"), QStringLiteral("Text4"), 4, 9),
    };
    // Coloured values and a field that only the editor shows.
    felder[5][QStringLiteral("PFD_TextFarbe")] = QStringLiteral("R");  // Abgasverlust
    felder[13][QStringLiteral("PFD_TextFarbe")] = QStringLiteral("B"); // Preis
    felder[18][QStringLiteral("PFD_NurFuerEdit")] = 1;                 // Einkaufspreis
    // Two more selection lists whose values may also be typed: the
    // technician of a report (the users' short names, which the fitters'
    // filter compares with) and the maker of an appliance.
    felder[3][QStringLiteral("PFD_DropDownKey")] = 2; // Techniker
    felder[3][QStringLiteral("PFD_DDerlaubeEdit")] = 1;
    // Reuses key 42 of the core's maker field of list 3, now with drop-down 3, the PAR_ID of the
    // maker value rows below.
    QVariantMap hersteller = demoField(42, 3, QStringLiteral("Hersteller"), QStringLiteral("Text3"), 3, 1, 0, 3);
    hersteller[QStringLiteral("PFD_DDerlaubeEdit")] = 1;
    // Appended after the position-based edits above, so those positions stay unchanged.
    felder << hersteller;
    for (const QVariantMap &f : felder)
        def("QXU_FelderDef", f);
    // The value rows take IDs 101 and up, clear of the core's status values 1..3. With two short
    // names and six makers they end at 108.
    int wertID = 100;
    // Zahl2 of a value row takes `rang`: 1 and 2 for the short names, and 0 for every maker.
    int rang = 0;
    // These are the same short names that addUser gets for the two users and that the reports
    // store in Text2.
    for (const char *kurz : {"Palk", "Mia"})
        s.putDataRow(
            M, tables::listid::DropDownValues, ++wertID,
            {{QStringLiteral("PAR_ID"), 2}, {QStringLiteral("Text1"), u8(kurz)}, {QStringLiteral("Zahl2"), ++rang}});
    for (const char *h : kMakers)
        s.putDataRow(M, tables::listid::DropDownValues, ++wertID,
                     {{QStringLiteral("PAR_ID"), 3}, {QStringLiteral("Text1"), u8(h)}, {QStringLiteral("Zahl2"), 0}});

    // The fitters see appliances, their reports and the catalogue too, but
    // not the contacts; of the reports only their own.
    for (int pld : {3, 4, 5})
        def("QXU_UserListen",
            {{QStringLiteral("BLI_ID"), pld}, {QStringLiteral("BLI_BER_ID"), 2}, {QStringLiteral("BLI_PLD_ID"), pld}});
    // Keeps a report when Text2 equals the user's short name or Zahl3 equals [LPE_ID]. The reports
    // below put 101 or 102 into Zahl3, the same numbers the core passes as the last addUser
    // argument of Palk and Mia.
    def("QXU_FilterDef", {{QStringLiteral("PFI_ID"), 2},
                          {QStringLiteral("PFI_PLD_ID"), 4},
                          {QStringLiteral("PFI_Name"), QStringLiteral("Eigene Protokolle")},
                          {QStringLiteral("PFI_SQL"), QStringLiteral("Text2 = '[UserKurz]' or Zahl3 = [LPE_ID]")},
                          {QStringLiteral("PFI_Standard"), 0}});
    // Assigns filter 2 to group 2 on list 4. Group 1 has no user filter here.
    def("QXU_UserFilter", {{QStringLiteral("UFI_ID"), 2},
                           {QStringLiteral("UFI_BER_ID"), 2},
                           {QStringLiteral("UFI_PLD_ID"), 4},
                           {QStringLiteral("UFI_PFI_ID"), 2}});

    // One generator feeds every generated row. The order of the sections below fixes which draws
    // each row gets, so adding a draw anywhere changes all the rows after it.
    Dice w;
    // Customers 4..60 beside the three of the core; their city is the second
    // line, "R" marks an open invoice, "G" a regular customer.
    const QStringList kernOrte{QStringLiteral("Freiburg"), QStringLiteral("Merdingen"), QStringLiteral("Freiburg")};
    const char *const kernFarben[] = {"G", "", "R"};
    for (int obj = 1; obj <= 3; ++obj)
        s.putDataRow(
            M, 1, obj,
            {{QStringLiteral("Text7"), kernOrte[obj - 1]}, {QStringLiteral("Text8"), u8(kernFarben[obj - 1])}});
    // Customer IDs 1..3 belong to the core, so generation starts at 4 and runs up to
    // CloudStore::kDemoKunden.
    for (int obj = 4; obj <= CloudStore::kDemoKunden; ++obj) {
        const Place &ort = w.pick(kPlaces);
        const QString nachname = u8(w.pick(kSurnames));
        // below(3) > 0 makes two customers in three a business named trade plus surname; the rest
        // are private persons with a first name.
        const bool firma = w.below(3) > 0;
        const QString name = firma ? u8(w.pick(kTrades)) + u' ' + nachname
                                   : QStringLiteral("%1 %2").arg(u8(w.pick(kFirstNames)), nachname);
        // This is the ASCII form of the surname for mail and web host names; "Müller" becomes
        // "mueller". Only lowercase umlauts are replaced, which suffices after toLower.
        QString kurz = nachname.toLower();
        kurz.replace(QStringLiteral("ä"), QStringLiteral("ae"))
            .replace(QStringLiteral("ö"), QStringLiteral("oe"))
            .replace(QStringLiteral("ü"), QStringLiteral("ue"))
            .replace(QStringLiteral("ß"), QStringLiteral("ss"));
        // The customer number K-(1000 + obj) continues the core's K-1001..K-1003, so customer 4 is
        // K-1004. The phone drops the area code's leading zero ("0761" becomes "761") and adds
        // 100000..999998. Multiples of 9 are red before the test for 4, so 36 gets "R", not "G".
        // Zahl1 is 0..3999999 cents, that is 0 to 39999.99.
        QVariantMap v{
            {QStringLiteral("Text1"), name},
            {QStringLiteral("Text6"), QStringLiteral("K-%1").arg(1000 + obj)},
            {QStringLiteral("Text2"), QStringLiteral("%1 %2, %3 %4")
                                          .arg(u8(w.pick(kStreets)))
                                          .arg(1 + w.below(120))
                                          .arg(u8(ort.plz), u8(ort.name))},
            {QStringLiteral("Text3"),
             QStringLiteral("+49 %1 %2").arg(QString::fromLatin1(ort.vorwahl).mid(1)).arg(100000 + w.below(899999))},
            {QStringLiteral("Text4"),
             QStringLiteral("%1@%2.example").arg(firma ? QStringLiteral("info") : QStringLiteral("post"), kurz)},
            {QStringLiteral("Text7"), u8(ort.name)},
            {QStringLiteral("Text8"),
             obj % 9 == 0 ? QStringLiteral("R") : (obj % 4 == 0 ? QStringLiteral("G") : QString())},
            {QStringLiteral("Zahl1"), double(w.below(4000000)) / 100.0}};
        // Only businesses get a web address; private persons also get "post@" instead of "info@".
        if (firma)
            v.insert(QStringLiteral("Text5"), QStringLiteral("www.%1.example").arg(kurz));
        // Every fifth customer gets the key note, so customers 5, 10, 15 and so on carry Memo1.
        if (obj % 5 == 0)
            v.insert(QStringLiteral("Memo1"), QStringLiteral("Schlüssel liegt beim Nachbarn.\nBitte vorher anrufen."));
        s.putDataRow(M, 1, obj, v);
    }

    // Orders: the core's four get their colour and fitter, then more for
    // every customer. Blue open, violet in progress, green done, red overdue.
    const char *const status[] = {"Offen", "In Arbeit", "Erledigt"};
    // Done is green and in progress violet. An open order, or any other status text, is red when
    // its day lies before today (tage < 0) and blue otherwise. For example, farbe("Offen", -5)
    // gives "R", and farbe("Erledigt", -5) gives "G".
    auto farbe = [](const QString &st, int tage) {
        if (st == QLatin1String("Erledigt"))
            return QStringLiteral("G");
        if (st == QLatin1String("In Arbeit"))
            return QStringLiteral("V");
        return tage < 0 ? QStringLiteral("R") : QStringLiteral("B");
    };
    // These are the same days and statuses as the core's four orders, so their colours agree with
    // the dates there: order 2 is done and thus "G" despite -5.
    const int kernTage[] = {2, -5, 0, 14};
    const char *const kernStatus[] = {"Offen", "Erledigt", "In Arbeit", "Offen"};
    // Odd core orders get Palk and even ones get Mia as fitter.
    for (int obj = 1; obj <= 4; ++obj)
        s.putDataRow(M, 2, obj,
                     {{QStringLiteral("Text3"), farbe(u8(kernStatus[obj - 1]), kernTage[obj - 1])},
                      {QStringLiteral("Text4"), obj % 2 ? QStringLiteral("Palk") : QStringLiteral("Mia")}});
    // Order IDs 1..4 belong to the core, so generated orders start at 5 and their numbers at
    // A-2405.
    for (int obj = 5; obj <= CloudStore::kDemoAuftraege; ++obj) {
        // below(120) - 80 spans -80..39 days around today.
        const int tage = w.below(120) - 80;
        // Past orders are mostly done; one in five is still open, and overdue.
        const QString st = u8(tage < -10 ? (w.below(5) == 0 ? "Offen" : "Erledigt") : w.pick(status));
        const QString titel = u8(w.pick(kJobKinds));
        // PAR_ID is a random customer 1..kDemoKunden. The appointment falls between 07:00 and
        // 16:45 in quarter hours, and the due date is 14 days later at midnight. Datum3 has a
        // fixed base date, with only its time 07:30..15:30 varying. Hours run 0.5..10.25 in
        // quarter steps (0.25 × 2..41), and the fitter count is 1..3.
        QVariantMap v{{QStringLiteral("PAR_ID"), 1 + w.below(CloudStore::kDemoKunden)},
                      {QStringLiteral("Header"), QStringLiteral("Auftrag A-%1").arg(2400 + obj)},
                      {QStringLiteral("Text1"), titel},
                      {QStringLiteral("Text2"), st},
                      {QStringLiteral("Text3"), farbe(st, tage)},
                      {QStringLiteral("Text4"), w.below(2) ? QStringLiteral("Palk") : QStringLiteral("Mia")},
                      {QStringLiteral("Datum1"), at(tage, 7 + w.below(10), 15 * w.below(4))},
                      {QStringLiteral("Datum2"), at(tage + 14, 0, 0)},
                      {QStringLiteral("Datum3"), QDateTime(QDate(1899, 12, 30), QTime(7 + w.below(9), 30))},
                      {QStringLiteral("Zahl1"), 0.25 * (2 + w.below(40))},
                      {QStringLiteral("Zahl2"), 1 + w.below(3)},
                      {QStringLiteral("Memo1"), titel + QStringLiteral(" laut Anruf des Kunden.")}};
        // One order in three also gets the material note in Memo2.
        if (w.below(3) == 0)
            v.insert(QStringLiteral("Memo2"), QStringLiteral("Material vorher im Lager abholen."));
        s.putDataRow(M, 2, obj, v);
    }

    // Appliances belong to a customer (the parent definition of the core):
    // the customer's record in PAR_ID, its number in the appliance's
    // "Kundennummer" too. Each has maintenance reports below it.
    int bericht = 0;
    for (int obj = 1; obj <= CloudStore::kDemoGeraete; ++obj) {
        // Appliances 1..3 come from the core, so only their reports are generated here.
        if (obj > 3) {
            // The serial has the form letter-number-two digits, for example "C-457-08": a letter
            // A..Z, a number 100..999, and 00..99 padded with a leading zero.
            QVariantMap v{{QStringLiteral("Text1"), u8(w.pick(kDeviceKinds))},
                          {QStringLiteral("Text2"), QStringLiteral("%1-%2-%3")
                                                        .arg(QChar(u'A' + w.below(26)))
                                                        .arg(100 + w.below(900))
                                                        .arg(w.below(100), 2, 10, QChar(u'0'))},
                          {QStringLiteral("Text3"), u8(w.pick(kMakers))}};
            // Text4 repeats the customer number K-(1000 + kunde), so it matches that customer's
            // Text6 as in the core's appliances.
            const int kunde = 1 + w.below(CloudStore::kDemoKunden);
            v.insert(QStringLiteral("PAR_ID"), kunde);
            v.insert(QStringLiteral("Text4"), QStringLiteral("K-%1").arg(1000 + kunde));
            // The installation date is the first of a month, with year offset 0..16 and month
            // 1..12.
            v.insert(QStringLiteral("Datum1"), QDateTime(QDate(2008 + w.below(17), 1 + w.below(12), 1), QTime(0, 0)));
            s.putDataRow(M, 3, obj, v);
        }
        // Every third appliance gets two reports and the others three. The inner loop stops for
        // good once kDemoBerichte is reached, so the last appliances may get none.
        const int anzahl = obj % 3 == 0 ? 2 : 3;
        for (int i = 0; i < anzahl && bericht < CloudStore::kDemoBerichte; ++i) {
            ++bericht;
            // One report in six is a defect, and about half are Mia's.
            const bool mangel = w.below(6) == 0;
            const bool mia = w.below(2) == 0;
            // Report i lies about i years further back: 30 to 229 days ago, minus 365 × i, between
            // 08:00 and 15:45.
            const QDateTime wann = at(-30 - 365 * i - w.below(200), 8 + w.below(8), 15 * w.below(4));
            // Zahl3 (101 or 102) is what the fitters' filter compares with [LPE_ID]. Text5 makes
            // defects red and the rest green. Zahl1 runs 4.0..11.9 and Zahl2 runs 30..115 minutes
            // in steps of 5.
            s.putDataRow(M, 4, bericht,
                         {{QStringLiteral("PAR_ID"), obj},
                          {QStringLiteral("Text1"),
                           QStringLiteral("Wartung %1").arg(wann.toString(QStringLiteral("dd.MM.yyyy")))},
                          {QStringLiteral("Text2"), mia ? QStringLiteral("Mia") : QStringLiteral("Palk")},
                          {QStringLiteral("Text3"), mangel ? QStringLiteral("Mangel") : QStringLiteral("in Ordnung")},
                          {QStringLiteral("Text5"), mangel ? QStringLiteral("R") : QStringLiteral("G")},
                          {QStringLiteral("Datum1"), wann},
                          {QStringLiteral("Zahl1"), 4.0 + w.below(80) / 10.0},
                          {QStringLiteral("Zahl2"), 30 + 5 * w.below(18)},
                          {QStringLiteral("Zahl3"), mia ? 102 : 101},
                          {QStringLiteral("Memo1"), mangel ? u8(w.pick(kDefects))
                                                           : QStringLiteral("Anlage gereinigt und geprüft, "
                                                                            "keine Beanstandungen.")}});
        }
    }

    // Contacts of the customers.
    for (int obj = 1; obj <= CloudStore::kDemoKontakte; ++obj) {
        const QString name = QStringLiteral("%1 %2").arg(u8(w.pick(kFirstNames)), u8(w.pick(kSurnames)));
        // Builds the mail address as first.last with umlauts spelled out; "Jonas Müller" gives
        // "jonas.mueller".
        QString mail = name.toLower();
        mail.replace(u' ', u'.')
            .replace(QStringLiteral("ä"), QStringLiteral("ae"))
            .replace(QStringLiteral("ö"), QStringLiteral("oe"))
            .replace(QStringLiteral("ü"), QStringLiteral("ue"))
            .replace(QStringLiteral("ß"), QStringLiteral("ss"));
        // PAR_ID cycles through the customers: contact 1 goes to customer 1, and contact
        // kDemoKunden + 1 goes back to customer 1. The mobile number adds 1000000..9999998.
        s.putDataRow(M, 6, obj,
                     {{QStringLiteral("PAR_ID"), 1 + (obj - 1) % CloudStore::kDemoKunden},
                      {QStringLiteral("Text1"), name},
                      {QStringLiteral("Text2"), u8(w.pick(kRoles))},
                      {QStringLiteral("Text3"), QStringLiteral("+49 170 %1").arg(1000000 + w.below(8999999))},
                      {QStringLiteral("Text4"), mail + QStringLiteral("@mail.example")}});
    }

    // The catalogue: red when out of stock, violet when discontinued.
    for (int obj = 1; obj <= CloudStore::kDemoArtikel; ++obj) {
        // The article kind cycles every 15 articles.
        const ArticleKind &a = kArticleKinds[(obj - 1) % std::size(kArticleKinds)];
        // Size index (obj - 1) / 15 mod 10 changes per pass over the kinds. After 150 articles,
        // names like "Kugelhahn DN 15" repeat.
        const QString groesse = u8(kSizes[((obj - 1) / std::size(kArticleKinds)) % std::size(kSizes)]);
        // One article in five is forced out of stock. The others draw 0..249, so a few more can
        // reach 0 as well.
        const int bestand = w.below(5) == 0 ? 0 : w.below(250);
        const bool auslauf = obj % 17 == 0;
        // The price is the base times 1.00..1.39. Zahl1 rounds it to cents, and Zahl3 takes 62
        // percent of it, also in cents. For a Kugelhahn with no markup, 14.9 × 62 = 923.8 rounds
        // to 924, giving 9.24. Red for out of stock takes precedence over violet for discontinued,
        // and the article number is ART-(10000 + 7 × obj), starting at ART-10007.
        const double preis = a.preis * (1.0 + w.below(40) / 100.0);
        QVariantMap v{
            {QStringLiteral("Text1"), u8(a.name) + u' ' + groesse},
            {QStringLiteral("Text2"), QStringLiteral("ART-%1").arg(10000 + obj * 7)},
            {QStringLiteral("Text3"), u8(w.pick(kMakers))},
            {QStringLiteral("Text5"), bestand == 0 ? QStringLiteral("R") : (auslauf ? QStringLiteral("V") : QString())},
            {QStringLiteral("Zahl1"), std::round(preis * 100.0) / 100.0},
            {QStringLiteral("Zahl2"), bestand},
            {QStringLiteral("Zahl3"), std::round(preis * 62.0) / 100.0},
            {QStringLiteral("Memo1"), QStringLiteral("Einheit: %1").arg(u8(a.einheit))
                                          + (auslauf ? QStringLiteral("\nAuslaufartikel, Nachfolger im Büro "
                                                                      "erfragen.")
                                                     : QString())}};
        // Every third article gets a data sheet link carrying its own article number.
        if (obj % 3 == 0)
            v.insert(QStringLiteral("Text4"), QStringLiteral("https://datenblatt.example/art-%1").arg(10000 + obj * 7));
        // Only out-of-stock articles get an availability date, 7..46 days ahead.
        if (bestand == 0)
            v.insert(QStringLiteral("Datum1"), at(7 + w.below(40), 0, 0));
        s.putDataRow(M, 5, obj, v);
    }

    // Documents and signatures as the server's file table holds them; the
    // server gives each its register row (list 99998).
    const QString stempel = QStringLiteral("20250314101530123");
    // `pld` and `obj` name the list and record the file belongs to, and `typ` is the extension.
    // Cloud names are "<list>_<record>_<name>", while signatures use
    // "sign_<list>_<record>_<stamp>.jpg" as both names.
    struct File {
        int pld, obj;
        bool unterschrift;
        const char *typ;
        QString name, cloud;
    };
    // Signatures go only to order 2 and report 1, whose lists have `unterschrift` set. Customer 1
    // carries two documents, one of them kDemoGrossesDokument.
    const QList<File> dateien{
        {1, 1, false, "pdf", QStringLiteral("Wartungsvertrag.pdf"), QStringLiteral("1_1_Wartungsvertrag.pdf")},
        {1, 2, false, "pdf", QStringLiteral("Wartungsvertrag.pdf"), QStringLiteral("1_2_Wartungsvertrag.pdf")},
        {1, 3, false, "csv", QStringLiteral("Raumliste.csv"), QStringLiteral("1_3_Raumliste.csv")},
        {1, 1, false, "pdf", QLatin1String(CloudStore::kDemoGrossesDokument),
         QStringLiteral("1_1_") + QLatin1String(CloudStore::kDemoGrossesDokument)},
        {2, 1, false, "jpg", QStringLiteral("Foto_%1.jpg").arg(stempel),
         QStringLiteral("2_1_Foto_%1.jpg").arg(stempel)},
        {2, 3, false, "jpg", QStringLiteral("Foto_%1.jpg").arg(stempel),
         QStringLiteral("2_3_Foto_%1.jpg").arg(stempel)},
        {2, 4, false, "pdf", QStringLiteral("Angebot_Sanierung.pdf"), QStringLiteral("2_4_Angebot_Sanierung.pdf")},
        {2, 2, true, "jpg", QStringLiteral("sign_2_2_%1.jpg").arg(stempel),
         QStringLiteral("sign_2_2_%1.jpg").arg(stempel)},
        {4, 1, true, "jpg", QStringLiteral("sign_4_1_%1.jpg").arg(stempel),
         QStringLiteral("sign_4_1_%1.jpg").arg(stempel)},
    };
    // Every row is written with DAT_Status 0, DAT_LPE_ID 101 and one fixed timestamp; only the
    // list, record, flag, type and names vary.
    for (const File &d : dateien)
        s.exec(QStringLiteral("INSERT INTO QXU_Dateien (MandantID, DAT_PLD_ID, DAT_OBJ_ID, DAT_IstUnterschrift, "
                              "DAT_Typ, DAT_FileName, DAT_Status, DAT_TimeStamp, DAT_LPE_ID, DAT_FileNameInCloud) "
                              "VALUES (:m, :p, :o, :u, :t, :n, 0, :z, 101, :c)"),
               {{QStringLiteral("m"), M},
                {QStringLiteral("p"), d.pld},
                {QStringLiteral("o"), d.obj},
                {QStringLiteral("u"), d.unterschrift ? 1 : 0},
                {QStringLiteral("t"), QLatin1String(d.typ)},
                {QStringLiteral("n"), d.name},
                {QStringLiteral("z"), QDateTime(QDate(2025, 3, 14), QTime(10, 15, 30))},
                {QStringLiteral("c"), d.cloud}});
    // Called once, after all nine file rows are in QXU_Dateien.
    s.processPending();
}
} // namespace

// BEGIN periphery demo: list functions of the whole demo company (the core
// has one, on the orders): two on the customers, one without a
// description or question on the appliances. The customers' address,
// phone, e-mail and web fields are the four field actions.
namespace {
// Function IDs 2..4 follow the core's function 1 of the orders, and PAR_ID names the owning list:
// 1 for customers and 3 for appliances. An empty description or question is stored as an empty
// text.
void demoFunctions(CloudStore &s, int M)
{
    struct Funktion {
        int id, liste;
        const char *name, *beschreibung, *frage;
    };
    const Funktion funktionen[] = {
        {2, 1, "Wartungstermin anbieten", "Schickt dem Kunden einen Terminvorschlag für die nächste Wartung.", ""},
        {3, 1, "Rechnung erneut senden",
         "Das Büro schickt die letzte offene Rechnung noch einmal per E-Mail an den Kunden.",
         "Soll die letzte Rechnung wirklich noch einmal gesendet werden?"},
        {4, 3, "Gerät zur Prüfung vormerken", "", ""},
    };
    for (const Funktion &f : funktionen)
        s.putDataRow(M, tables::listid::ListFunctions, f.id,
                     {{QStringLiteral("PAR_ID"), f.liste},
                      {QStringLiteral("Text1"), u8(f.name)},
                      {QStringLiteral("Memo1"), u8(f.beschreibung)},
                      {QStringLiteral("Memo2"), u8(f.frage)}});
}
} // namespace
// END periphery demo

namespace {
// Who works in a demo company.
struct DemoUser {
    bool palk = false; // the sample user, office staff
    bool mia = false;  // a fitter
};

// One demo company: created with its lists, users and records when it is
// new; its FTP settings written every time.
void demoCompany(CloudStore &s, int M, int pin, const QString &kennwort, const QString &firma, DemoUser nutzer,
                 const DemoOptions &o)
{
    // Whether the company exists decides everything except the FTP settings. An existing company
    // keeps its lists, users and records as they are, so changed demo data only shows up when the
    // company is created.
    const bool fresh = !s.mandant(M).has_value();
    if (fresh) {
        MandantInfo mi;
        mi.id = M;
        mi.pin = pin;
        mi.kennwort = kennwort;
        mi.firma = firma;
        mi.serverVersion = 20;
        mi.crypto1 = 8061;
        mi.crypto2 = 7190;
        mi.crypto3 = 6029;
        // The company row is added before any of its definitions, users or records are written.
        s.addMandant(mi);

        // Permission groups: office staff may do everything, fitters see
        // customers and orders only and may not delete.
        s.putDefinition(QStringLiteral("QXU_UserGruppen"), M, demoGroup(1, QStringLiteral("Büro"), true));
        s.putDefinition(QStringLiteral("QXU_UserGruppen"), M, demoGroup(2, QStringLiteral("Monteure"), false));
        // User IDs are fixed (1 for Palk, 2 for Mia) even when only one is created, so a company
        // with only the fitter holds user 2 alone.
        if (nutzer.palk)
            s.addUser(M, 1, QStringLiteral("Palk"), QStringLiteral("palk"), QStringLiteral("Peter Palk"), 1, 101);
        if (nutzer.mia)
            s.addUser(M, 2, QStringLiteral("Mia"), QStringLiteral("mia"), QStringLiteral("Mia Berger"), 2, 102);
        // Group 2 gets lists 1 and 2 here and lists 3..5 in moreDemoData. Group 1 needs no rows,
        // since AlleListen is set.
        s.putDefinition(
            QStringLiteral("QXU_UserListen"), M,
            {{QStringLiteral("BLI_ID"), 1}, {QStringLiteral("BLI_BER_ID"), 2}, {QStringLiteral("BLI_PLD_ID"), 1}});
        s.putDefinition(
            QStringLiteral("QXU_UserListen"), M,
            {{QStringLiteral("BLI_ID"), 2}, {QStringLiteral("BLI_BER_ID"), 2}, {QStringLiteral("BLI_PLD_ID"), 2}});

        // Lists: customers with their orders below them, and appliances that
        // belong to a customer through the parent definition below.
        s.putDefinition(QStringLiteral("QXU_ListenDef"), M,
                        demoList(1, 0, QStringLiteral("Kunden"), 1,
                                 QStringLiteral("[Text1] [Text6] [Text2] [Text3] [Text4] [Text5] [Zahl1] [Memo1]"), 0,
                                 1));
        // Orders hang below the customers, have a sign statement (`unterschrift` 1) and may carry
        // documents.
        s.putDefinition(
            QStringLiteral("QXU_ListenDef"), M,
            demoList(2, 1, QStringLiteral("Aufträge"), 2,
                     QStringLiteral("[Text1] [Text2] [Datum1] [Datum2] [Datum3] [Zahl1] [Zahl2] [Memo1] [Memo2]"), 1,
                     1));
        // A top-level list. Its link to a customer comes only from the parent definition and the
        // parent row below.
        s.putDefinition(QStringLiteral("QXU_ListenDef"), M,
                        demoList(3, 0, QStringLiteral("Geräte"), 3,
                                 QStringLiteral("[Text1] [Text2] [Text3] [Text4] [Datum1]"), 0, 0));

        // Fields: every field type 1..12 occurs.
        const QList<QVariantMap> felder{
            demoField(1, 1, QStringLiteral("Name"), QStringLiteral("Text1"), 1, 1),
            demoField(2, 1, QStringLiteral("Kundennummer"), QStringLiteral("Text6"), 2, 1),
            demoField(3, 1, QStringLiteral("Adresse"), QStringLiteral("Text2"), 3, 7),
            demoField(4, 1, QStringLiteral("Telefon"), QStringLiteral("Text3"), 4, 8),
            demoField(5, 1, QStringLiteral("E-Mail"), QStringLiteral("Text4"), 5, 9),
            demoField(6, 1, QStringLiteral("Webseite"), QStringLiteral("Text5"), 6, 10),
            demoField(7, 1, QStringLiteral("Umsatz"), QStringLiteral("Zahl1"), 7, 4, 2),
            demoField(8, 1, QStringLiteral("Bemerkung"), QStringLiteral("Memo1"), 8, 2),
            demoField(20, 2, QStringLiteral("Titel"), QStringLiteral("Text1"), 1, 1),
            demoField(21, 2, QStringLiteral("Status"), QStringLiteral("Text2"), 2, 1, 0, 1),
            demoField(22, 2, QStringLiteral("Termin"), QStringLiteral("Datum1"), 3, 6),
            demoField(23, 2, QStringLiteral("Fällig am"), QStringLiteral("Datum2"), 4, 5),
            demoField(24, 2, QStringLiteral("Beginn"), QStringLiteral("Datum3"), 5, 12),
            demoField(25, 2, QStringLiteral("Stunden"), QStringLiteral("Zahl1"), 6, 4, 2),
            demoField(26, 2, QStringLiteral("Anzahl Monteure"), QStringLiteral("Zahl2"), 7, 3),
            demoField(27, 2, QStringLiteral("Beschreibung"), QStringLiteral("Memo1"), 8, 11),
            demoField(28, 2, QStringLiteral("Notiz"), QStringLiteral("Memo2"), 9, 2),
            demoField(40, 3, QStringLiteral("Bezeichnung"), QStringLiteral("Text1"), 1, 1),
            demoField(41, 3, QStringLiteral("Seriennummer"), QStringLiteral("Text2"), 2, 1),
            demoField(42, 3, QStringLiteral("Hersteller"), QStringLiteral("Text3"), 3, 1),
            demoField(43, 3, QStringLiteral("Kundennummer"), QStringLiteral("Text4"), 4, 1),
            demoField(44, 3, QStringLiteral("Eingebaut am"), QStringLiteral("Datum1"), 5, 5),
        };
        // Keys are 1..8, 20..28 and 40..44 for lists 1..3. moreDemoData adds keys 9 and 29 and
        // writes key 42 again with a drop-down.
        for (const QVariantMap &f : felder)
            s.putDefinition(QStringLiteral("QXU_FelderDef"), M, f);

        // ifnull makes an order with no status at all count as not done, too.
        s.putDefinition(QStringLiteral("QXU_FilterDef"), M,
                        {{QStringLiteral("PFI_ID"), 1},
                         {QStringLiteral("PFI_PLD_ID"), 2},
                         {QStringLiteral("PFI_Name"), QStringLiteral("Nicht erledigt")},
                         {QStringLiteral("PFI_SQL"), QStringLiteral("ifnull(Text2, '') <> 'Erledigt'")},
                         {QStringLiteral("PFI_Standard"), 0}});
        // Assigns filter 1 to group 2 on list 2, so only the fitters get it.
        s.putDefinition(QStringLiteral("QXU_UserFilter"), M,
                        {{QStringLiteral("UFI_ID"), 1},
                         {QStringLiteral("UFI_BER_ID"), 2},
                         {QStringLiteral("UFI_PLD_ID"), 2},
                         {QStringLiteral("UFI_PFI_ID"), 1}});
        // List 3 is a child of list 1: the parent's OBJ_ID is matched with the child's PAR_ID.
        s.putDefinition(QStringLiteral("QXU_ParentDef"), M,
                        {{QStringLiteral("PAR_ID"), 1},
                         {QStringLiteral("PAR_PLD_ID"), 3},
                         {QStringLiteral("PAR_PLD_ID_PAR"), 1},
                         {QStringLiteral("PAR_FeldBez"), QStringLiteral("OBJ_ID")},
                         {QStringLiteral("PAR_FeldBezChild"), QStringLiteral("PAR_ID")}});

        // Records.
        struct Customer {
            const char *name, *nr, *adresse, *tel, *mail, *web;
            double umsatz;
            const char *memo;
        };
        const Customer kunden[] = {
            {"Bäckerei Sommer", "K-1001", "Hauptstraße 12, 79098 Freiburg", "+49 761 123456",
             "info@baeckerei-sommer.example", "www.baeckerei-sommer.example", 12450.5, "Lieferung nur vormittags."},
            {"Weingut Albrecht", "K-1002", "Rebweg 3, 79291 Merdingen", "+49 7668 9870", "kontakt@albrecht.example",
             "www.albrecht.example", 8300.0, "Hofeinfahrt hinter dem Haus."},
            {"Schule am See", "K-1003", "Seestraße 40, 79111 Freiburg", "+49 761 4455", "sekretariat@schule.example",
             "", 25120.75, ""},
        };
        // Records 1..3 are numbered in array order, the order that kernOrte and kernFarben in
        // moreDemoData follow.
        int obj = 1;
        for (const Customer &k : kunden) {
            s.putDataRow(M, 1, obj++,
                         {{QStringLiteral("Text1"), QString::fromUtf8(k.name)},
                          {QStringLiteral("Text6"), QString::fromUtf8(k.nr)},
                          {QStringLiteral("Text2"), QString::fromUtf8(k.adresse)},
                          {QStringLiteral("Text3"), QString::fromUtf8(k.tel)},
                          {QStringLiteral("Text4"), QString::fromUtf8(k.mail)},
                          {QStringLiteral("Text5"), QString::fromUtf8(k.web)},
                          {QStringLiteral("Zahl1"), k.umsatz},
                          {QStringLiteral("Memo1"), QString::fromUtf8(k.memo)}});
        }
        struct Job {
            int kunde;
            const char *titel, *status;
            int tage;
            double stunden;
            int monteure;
            const char *beschreibung;
        };
        const Job auftraege[] = {
            {1, "Heizung warten", "Offen", 2, 3.5, 1, "Jährliche Wartung der Gasheizung im Backhaus."},
            {1, "Wasserhahn tauschen", "Erledigt", -5, 1.0, 1, "Mischbatterie in der Backstube ersetzt."},
            {2, "Pumpe im Keller prüfen", "In Arbeit", 0, 2.25, 2, "Kellerpumpe läuft unregelmäßig."},
            {3, "Sanitärräume sanieren", "Offen", 14, 40.0, 3, "Zwei Waschräume im Erdgeschoss."},
        };
        obj = 1;
        for (const Job &a : auftraege) {
            // The appointment is at 08:30 and the due date 7 days later, whereas generated orders
            // use 14. Memo2 is passed explicitly as a null value.
            s.putDataRow(M, 2, obj++,
                         {{QStringLiteral("PAR_ID"), a.kunde},
                          {QStringLiteral("Text1"), QString::fromUtf8(a.titel)},
                          {QStringLiteral("Text2"), QString::fromUtf8(a.status)},
                          {QStringLiteral("Datum1"), at(a.tage, 8, 30)},
                          {QStringLiteral("Datum2"), at(a.tage + 7, 0, 0)},
                          {QStringLiteral("Datum3"), QDateTime(QDate(1899, 12, 30), QTime(8, 30))},
                          {QStringLiteral("Zahl1"), a.stunden},
                          {QStringLiteral("Zahl2"), a.monteure},
                          {QStringLiteral("Memo1"), QString::fromUtf8(a.beschreibung)},
                          {QStringLiteral("Memo2"), QVariant()}});
        }
        struct Device {
            const char *name, *serie, *hersteller;
            int kunde, jahr;
        };
        const Device geraete[] = {
            {"Gasbrennwertkessel", "GB-2291-77", "Thermora", 1, 2016},
            {"Warmwasserspeicher", "WS-300-12", "Thermora", 1, 2018},
            {"Tauchpumpe", "TP-55-03", "Aquavent", 2, 2020},
        };
        obj = 1;
        for (const Device &g : geraete) {
            // Text4 is K-(1000 + kunde), so customer 1 gives K-1001, equal to that customer's
            // Text6. The installation date is 1 April of `jahr`.
            s.putDataRow(M, 3, obj++,
                         {{QStringLiteral("PAR_ID"), g.kunde},
                          {QStringLiteral("Text1"), QString::fromUtf8(g.name)},
                          {QStringLiteral("Text2"), QString::fromUtf8(g.serie)},
                          {QStringLiteral("Text3"), QString::fromUtf8(g.hersteller)},
                          {QStringLiteral("Text4"), QStringLiteral("K-%1").arg(1000 + g.kunde)},
                          {QStringLiteral("Datum1"), QDateTime(QDate(g.jahr, 4, 1), QTime(0, 0))}});
        }

        // The parent definition as the client reads it (view over list 99996):
        // an appliance belongs to the customer whose record its PAR_ID names,
        // so the customer's "Geräte des Kunden" lists its appliances, and an
        // appliance added there carries the customer in PAR_ID.
        s.putDataRow(M, tables::listid::ParentDefinitions, 1,
                     {{QStringLiteral("Text1"), QStringLiteral("OBJ_ID")},
                      {QStringLiteral("Text2"), QStringLiteral("PAR_ID")},
                      {QStringLiteral("Text3"), QStringLiteral("Geräte des Kunden")},
                      {QStringLiteral("Zahl1"), 3},
                      {QStringLiteral("Zahl2"), 1},
                      {QStringLiteral("Zahl3"), 1}});
        // A list function of the orders.
        s.putDataRow(M, tables::listid::ListFunctions, 1,
                     {{QStringLiteral("PAR_ID"), 2},
                      {QStringLiteral("Text1"), QStringLiteral("Auftrag abschließen")},
                      {QStringLiteral("Memo1"), QStringLiteral("Meldet den Auftrag im Büro als erledigt.")},
                      {QStringLiteral("Memo2"), QStringLiteral("Auftrag wirklich abschließen?")}});
        // Drop-down values of the order status.
        const char *const status[] = {"Offen", "In Arbeit", "Erledigt"};
        // IDs 1..3 with PAR_ID 1 match the drop-down key of the Status field 21, and Zahl2 1..3
        // keeps the order Offen, In Arbeit, Erledigt.
        for (int i = 0; i < 3; ++i)
            s.putDataRow(M, tables::listid::DropDownValues, i + 1,
                         {{QStringLiteral("PAR_ID"), 1},
                          {QStringLiteral("Text1"), QString::fromUtf8(status[i])},
                          {QStringLiteral("Zahl2"), i + 1}});
        // Runs only when the company is new and after the core, whose list, field and record IDs
        // moreDemoData builds on.
        if (o.fullCompany)
            moreDemoData(s, M);
        if (o.fullCompany)
            demoFunctions(s, M); // periphery demo
    }

    // Company settings: the company's own FTP server. Password and key are
    // scrambled with the standard keys inside the (company-scrambled) row.
    const TVerschluesseln standard = TVerschluesseln::CreateWithStandart();
    // Flags go in the number argument with an empty text, and texts in the text argument with 0.
    // Setting IDs 1..9 are fixed, so every start writes the same nine rows, even for an existing
    // company.
    s.putSetting(M, 1, QStringLiteral("FTPEigener"), 1, QString());
    s.putSetting(M, 2, QStringLiteral("FTPServer"), 0, o.ftpHost);
    s.putSetting(M, 3, QStringLiteral("FTPUser"), 0, o.ftpUser);
    s.putSetting(M, 4, QStringLiteral("FTPPassword"), 0, standard.Verschluesseln(o.ftpPassword));
    // The port is stored as text, like the other text settings.
    s.putSetting(M, 5, QStringLiteral("FTPPort"), 0, QString::number(o.ftpPort));
    s.putSetting(M, 6, QStringLiteral("FTPDirectory"), 0, o.ftpDirectory);
    s.putSetting(M, 7, QStringLiteral("FTPAESverwenden"), o.ftpAes ? 1 : 0, QString());
    // The AES key is scrambled and written even when `ftpAes` is off.
    s.putSetting(M, 8, QStringLiteral("FTPAESKey"), 0, standard.Verschluesseln(o.ftpAesKey));
    s.putSetting(M, 9, QStringLiteral("FTPPassive"), o.ftpPassive ? 1 : 0, QString());
}
} // namespace

void CloudStore::seedDemo(const DemoOptions &o)
{
    // The sample account. The small core keeps the fitter beside the sample
    // user (two logins of one company); the whole demo gives her a company
    // of her own PIN, since the login page turns every login with the
    // sample PIN into the sample user.
    demoCompany(*this, kDemoMandantID, kDemoPin, QStringLiteral("palk"), QStringLiteral("Palk Haustechnik GmbH"),
                {true, !o.fullCompany}, o);
    if (o.fullCompany)
        demoCompany(*this, kDemoMonteurMandantID, kDemoMonteurPin, QStringLiteral("palk"),
                    QStringLiteral("Palk Haustechnik GmbH (Monteure)"), {false, true}, o);
}

// Collects the file register rows of the company whose FlagGeloescht is 0, as pairs of Text3 and
// Text1, in the order dataRows returns them. A row without FlagGeloescht reads as 0 and counts as
// present.
QList<std::pair<QString, QString>> CloudStore::demoRegisterFiles(int mandantID)
{
    QList<std::pair<QString, QString>> files;
    for (const QVariantMap &r : dataRows(mandantID, tables::listid::FileRegister))
        if (r.value(QStringLiteral("FlagGeloescht")).toInt() == 0)
            files << std::pair{r.value(QStringLiteral("Text3")).toString(),
                               r.value(QStringLiteral("Text1")).toString()};
    return files;
}

// Returns each demo company that exists and still has its demo PIN, with the sample company before
// the fitters' one. A company whose PIN was changed is left out, and so is a missing one.
QList<std::pair<int, int>> CloudStore::demoCompanies()
{
    QList<std::pair<int, int>> firmen;
    for (const auto &[id, pin] :
         {std::pair{kDemoMandantID, kDemoPin}, std::pair{kDemoMonteurMandantID, kDemoMonteurPin}})
        if (const auto m = mandant(id); m && m->pin == pin)
            firmen << std::pair{id, pin};
    return firmen;
}

} // namespace cloud
