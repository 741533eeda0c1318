/*
 * Fills a local store with list definitions, fields, parent links, group rights, filters, data
 * rows, edit journal entries and file rows through plain parameterised inserts on the StoreFixture
 * it points at, and builds list forms wired to those tables. Each insert helper writes one row and
 * knows nothing of the others, so a test composes them or calls demo() for a fixed set. The store
 * is either owned and started in the constructor or borrowed from a caller who started it. The
 * fixture owns the list form and its host widget; neueListe() replaces the form and reuses the
 * host.
 */
#include "RecordsFixture.h"

#include <QApplication>
#include <QUuid>
#include <QVBoxLayout>

RecordsFixture::RecordsFixture()
{
    // The owned store goes into m_eigen and m_store points into it, so every helper works the same
    // way whether the store is owned or borrowed. start() runs the full schema creation, not the
    // template copy.
    m_eigen.emplace();
    m_store = &*m_eigen;
    m_store->start();
}

// Only the pointer is kept, so the borrowed store has to outlive this fixture; it is not started
// here.
RecordsFixture::RecordsFixture(StoreFixture &fremd) : m_store(&fremd) {}

RecordsFixture::~RecordsFixture()
{
    // Frees the list form while the host widget, whose layout received its ContainerLayout, still
    // exists; both go before an owned store in m_eigen is destroyed.
    m_liste.reset();
    m_host.reset();
}

void RecordsFixture::liste(int mandant, int pld, const QString &name, const ListenDef &d)
{
    // A null zusatzFeld or farbeFeld is bound as SQL NULL, while an empty but non-null string
    // would be stored as text. A default ListenDef gives parent 0, orderBy 0, no SQL texts and
    // every flag 0.
    m_store->exec(
        QStringLiteral("insert into QXU_ListenDef (MandantID, PLD_ID, PLD_Parent, PLD_Bezeichnung, PLD_OrderBy, "
                       "PLD_SQLInsert, PLD_SQLUpdate, PLD_SQLDelete, PLD_ZusatzFeld, PLD_FarbeFeld, "
                       "PLD_Unterschrift, PLD_Dokumente, PLD_ErlaubeEditNachSign, PLD_DokNurAnzeige) values "
                       "(:m, :pld, :par, :name, :ob, :ins, :upd, :del, :zus, :farbe, :sig, :dok, :ens, :dna)"),
        {{"m", mandant},
         {"pld", pld},
         {"par", d.parent},
         {"name", name},
         {"ob", d.orderBy},
         {"ins", d.insertSql},
         {"upd", d.updateSql},
         {"del", d.deleteSql},
         {"zus", d.zusatzFeld.isNull() ? QVariant() : QVariant(d.zusatzFeld)},
         {"farbe", d.farbeFeld.isNull() ? QVariant() : QVariant(d.farbeFeld)},
         {"sig", d.unterschrift},
         {"dok", d.dokumente},
         {"ens", d.erlaubeEditNachSign},
         {"dna", d.dokNurAnzeige}});
}

void RecordsFixture::feld(int mandant, int key, int pld, const QString &bez, const QString &feldName, int reihenfolge,
                          int typ, const QString &farbe, int dez, int nurEdit)
{
    // One row per field: reihenfolge is stored as the field's position in list pld, and typ is
    // stored as the field type number.
    m_store->exec(
        QStringLiteral("insert into QXU_FelderDef (MandantID, PFD_KEY, PFD_PLD_ID, PFD_Bezeichnung, PFD_FeldName, "
                       "PFD_Reihenfolge, PFD_FeldTyp, PFD_Textfarbe, PFD_AnzDezStellen, PFD_NurFuerEdit) values "
                       "(:m, :k, :pld, :bez, :fn, :r, :t, :f, :d, :ne)"),
        {{"m", mandant},
         {"k", key},
         {"pld", pld},
         {"bez", bez},
         {"fn", feldName},
         {"r", reihenfolge},
         {"t", typ},
         {"f", farbe},
         {"d", dez},
         {"ne", nurEdit}});
}

void RecordsFixture::parentDef(int mandant, int id, int childPld, int parentPld, const QString &feldBez,
                               const QString &feldBezChild, const QString &beschriftung, int allowEdit)
{
    // Written as a data row of QXU_SyncTabelle with PLD_ID fixed at 99996. The three names go into
    // Text1 to Text3, and the child list, the parent list and allowEdit are bound as doubles into
    // Zahl1 to Zahl3.
    m_store->exec(
        QStringLiteral("insert into QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, Text1, Text2, Text3, Zahl1, Zahl2, "
                       "Zahl3) values (:m, 99996, :id, :fb, :fbc, :b, :c, :p, :ae)"),
        {{"m", mandant},
         {"id", id},
         {"fb", feldBez},
         {"fbc", feldBezChild},
         {"b", beschriftung},
         {"c", double(childPld)},
         {"p", double(parentPld)},
         {"ae", double(allowEdit)}});
}

void RecordsFixture::gruppenListe(int mandant, int id, int berId, int pld)
{
    m_store->exec(QStringLiteral(
                      "insert into QXU_UserListen (MandantID, BLI_ID, BLI_BER_ID, BLI_PLD_ID) values (:m, :i, :b, :p)"),
                  {{"m", mandant}, {"i", id}, {"b", berId}, {"p", pld}});
}

void RecordsFixture::filter(int mandant, int pfiId, int pld, const QString &sql)
{
    // Every filter gets the same name 'Filter', so only the SQL text tells them apart.
    m_store->exec(QStringLiteral("insert into QXU_FilterDef (MandantID, PFI_ID, PFI_PLD_ID, PFI_Name, PFI_SQL) values "
                                 "(:m, :i, :p, 'Filter', :s)"),
                  {{"m", mandant}, {"i", pfiId}, {"p", pld}, {"s", sql}});
}

void RecordsFixture::gruppenFilter(int mandant, int id, int berId, int pld, int pfiId)
{
    m_store->exec(
        QStringLiteral("insert into QXU_UserFilter (MandantID, UFI_ID, UFI_BER_ID, UFI_PLD_ID, UFI_PFI_ID) values "
                       "(:m, :i, :b, :p, :f)"),
        {{"m", mandant}, {"i", id}, {"b", berId}, {"p", pld}, {"f", pfiId}});
}

void RecordsFixture::datensatz(int mandant, int pld, int obj, const QString &sortierung, const QVariantMap &werte,
                               int par, int sub)
{
    // The fixed columns come first. Each key of werte is then appended as a column name as it
    // stands, so it has to be a real column of QXU_SyncTabelle.
    QStringList spalten{QStringLiteral("MandantID"), QStringLiteral("PLD_ID"), QStringLiteral("OBJ_ID"),
                        QStringLiteral("PAR_ID"),    QStringLiteral("SUB_ID"), QStringLiteral("Sortierung")};
    QStringList namen{QStringLiteral(":m"),   QStringLiteral(":pld"), QStringLiteral(":obj"),
                      QStringLiteral(":par"), QStringLiteral(":sub"), QStringLiteral(":sort")};
    QVariantMap p{{"m", mandant}, {"pld", pld}, {"obj", obj}, {"par", par}, {"sub", sub}, {"sort", sortierung}};
    int i = 0;
    // QVariantMap iterates its keys in sorted order, so the placeholders :w0, :w1 ... follow that
    // order: {Text1, Header} becomes Header = :w0, Text1 = :w1. Numbered placeholders keep a key
    // such as m from clashing with the fixed names.
    for (auto it = werte.cbegin(); it != werte.cend(); ++it, ++i) {
        spalten << it.key();
        const QString n = QStringLiteral("w%1").arg(i);
        namen << QLatin1Char(':') + n;
        p.insert(n, it.value());
    }
    // With an empty werte the statement holds only the six fixed columns, as for list 20 and
    // company M2 in demo().
    m_store->exec(QStringLiteral("insert into QXU_SyncTabelle (") + spalten.join(QLatin1Char(','))
                      + QStringLiteral(") values (") + namen.join(QLatin1Char(',')) + QStringLiteral(")"),
                  p);
}

void RecordsFixture::vieleDatensaetze(int mandant, int pld, int n, const QString &prefix, int objStart)
{
    // The running number is padded to three digits, so the Sortierung texts sort in numeric order
    // up to 999. For example, prefix "Zeile" with i = 11 gives "Zeile 012" and OBJ_ID objStart +
    // 11. These rows carry no field values.
    for (int i = 0; i < n; ++i)
        datensatz(mandant, pld, objStart + i, QStringLiteral("%1 %2").arg(prefix).arg(i + 1, 3, 10, QLatin1Char('0')));
}

void RecordsFixture::journal(int mandant, int pld, int obj, int par, bool neu)
{
    // Each entry gets a fresh upper-case braced GUID, so repeated calls never share an EDITGUID,
    // and EDITstatus is always 2. neu true gives EDITistNeu 1 and TYPSQL 1; false gives 0 and 2.
    m_store->exec(
        QStringLiteral("insert into QXU_SyncTabelleEDIT (MandantID, PLD_ID, OBJ_ID, PAR_ID, EDITGUID, EDITistNeu, "
                       "EDITstatus, TYPSQL) values (:m, :pld, :obj, :par, :g, :neu, 2, :typ)"),
        {{"m", mandant},
         {"pld", pld},
         {"obj", obj},
         {"par", par},
         {"g", QUuid::createUuid().toString(QUuid::WithBraces).toUpper()},
         {"neu", neu ? 1 : 0},
         {"typ", neu ? 1 : 2}});
}

void RecordsFixture::registerDatei(int mandant, int obj, int pld, int istUnterschrift, const QString &typ,
                                   const QString &name, const QString &cloud)
{
    // The counter is static, so every fixture in the process shares it and it is never reset. The
    // first row gets OBJ_ID 500001 and the next 500002, whatever the company or store.
    static int id = 500000;
    // PLD_ID is fixed at 99998. The record's obj goes into PAR_ID and its list pld into Zahl1 as a
    // double. The parameters take obj before pld, the opposite order to lokaleDatei.
    m_store->exec(
        QStringLiteral("insert into QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, Zahl1, Zahl2, Text1, Text2, "
                       "Text3) values (:m, 99998, :id, :obj, :pld, :z2, :t1, :t2, :t3)"),
        {{"m", mandant},
         {"id", ++id},
         {"obj", obj},
         {"pld", double(pld)},
         {"z2", double(istUnterschrift)},
         {"t1", typ},
         {"t2", name},
         {"t3", cloud}});
}

void RecordsFixture::lokaleDatei(int mandant, int pld, int obj, const QString &typ, const QString &name,
                                 const QString &cloud, bool hochgeladen)
{
    // DAT_IstUnterschrift is always 0 and DAT_Pfad an empty string. hochgeladen becomes
    // DAT_FTPuploaded 1 or 0, and every row gets a new GUID.
    m_store->exec(
        QStringLiteral("insert into QXU_Dateien (MandantID, DAT_GUID, DAT_PLD_ID, DAT_OBJ_ID, DAT_IstUnterschrift, "
                       "DAT_Typ, DAT_FileName, DAT_Pfad, DAT_FTPuploaded, DAT_FileNameInCloud) values "
                       "(:m, :g, :pld, :obj, 0, :typ, :name, '', :up, :cloud)"),
        {{"m", mandant},
         {"g", QUuid::createUuid().toString(QUuid::WithBraces).toUpper()},
         {"pld", pld},
         {"obj", obj},
         {"typ", typ},
         {"name", name},
         {"up", hochgeladen ? 1 : 0},
         {"cloud", cloud}});
}

void RecordsFixture::demo()
{
    // Kunden names Text2 as its extra column and Text3 as its colour column; record 1 below fills
    // both.
    ListenDef kunden;
    kunden.orderBy = 1;
    kunden.insertSql = QStringLiteral("insert ...");
    kunden.updateSql = QStringLiteral("update ...");
    kunden.deleteSql = QStringLiteral("delete ...");
    kunden.zusatzFeld = QStringLiteral("Text2");
    kunden.farbeFeld = QStringLiteral("Text3");
    kunden.unterschrift = 1;
    kunden.dokumente = 1;
    liste(M1, 10, QStringLiteral("Kunden"), kunden);
    ListenDef auftraege;
    auftraege.orderBy = 1;
    liste(M1, 20, QStringLiteral("Aufträge"), auftraege);
    ListenDef ansprech;
    // Lists 30 and 40 are children of 10 through parent = 10, and only 30 gets an insert
    // statement.
    ansprech.parent = 10;
    ansprech.orderBy = 1;
    ansprech.insertSql = QStringLiteral("insert ...");
    liste(M1, 30, QStringLiteral("Ansprechpartner"), ansprech);
    ListenDef notizen;
    notizen.parent = 10;
    notizen.orderBy = 2;
    liste(M1, 40, QStringLiteral("Notizen"), notizen);
    ListenDef geraete;
    geraete.orderBy = 3;
    liste(M1, 50, QStringLiteral("Geräte"), geraete);
    // Links list 50 under list 10 by the parent's Text4 and the child's Text5, with allowEdit 0.
    // Müller has Text4 "17", Bohrmaschine has the same value in Text5, and Fräse has "99".
    parentDef(M1, 1, 50, 10, QStringLiteral("Text4"), QStringLiteral("Text5"), QStringLiteral("Geräte des Kunden"), 0);

    // Every display type, in order.
    int r = 0;
    // r numbers all sixteen fields of list 10 from 1 to 16; fields 101 to 112 take type numbers 1
    // to 12.
    feld(M1, 101, 10, QStringLiteral("Name"), QStringLiteral("Text1"), ++r, 1);
    feld(M1, 102, 10, QStringLiteral("Notiz"), QStringLiteral("Memo1"), ++r, 2);
    feld(M1, 103, 10, QStringLiteral("Anzahl"), QStringLiteral("Zahl1"), ++r, 3);
    feld(M1, 104, 10, QStringLiteral("Betrag"), QStringLiteral("Zahl2"), ++r, 4, QStringLiteral("R"), 2);
    feld(M1, 105, 10, QStringLiteral("Datum"), QStringLiteral("Datum1"), ++r, 5);
    feld(M1, 106, 10, QStringLiteral("Termin"), QStringLiteral("Datum2"), ++r, 6);
    feld(M1, 107, 10, QStringLiteral("Adresse"), QStringLiteral("Text6"), ++r, 7);
    feld(M1, 108, 10, QStringLiteral("Telefon"), QStringLiteral("Text7"), ++r, 8);
    feld(M1, 109, 10, QStringLiteral("E-Mail"), QStringLiteral("Text8"), ++r, 9);
    feld(M1, 110, 10, QStringLiteral("Web"), QStringLiteral("Text9"), ++r, 10);
    feld(M1, 111, 10, QStringLiteral("Langtext"), QStringLiteral("Memo2"), ++r, 11);
    feld(M1, 112, 10, QStringLiteral("Uhrzeit"), QStringLiteral("Datum3"), ++r, 12);
    // Fields 113 to 116 pair types with unusual data: Text10 holds only blanks in record 1, field
    // 114 has nurEdit 1, Gibtsnicht is written by no record, and Text12 holds the text abc under
    // type 3.
    feld(M1, 113, 10, QStringLiteral("Leer"), QStringLiteral("Text10"), ++r, 1);
    feld(M1, 114, 10, QStringLiteral("Intern"), QStringLiteral("Text11"), ++r, 1, QStringLiteral("S"), 2, 1);
    feld(M1, 115, 10, QStringLiteral("Kein Feld"), QStringLiteral("Gibtsnicht"), ++r, 1);
    feld(M1, 116, 10, QStringLiteral("Ganzzahl als Text"), QStringLiteral("Text12"), ++r, 3);
    feld(M1, 301, 30, QStringLiteral("Name"), QStringLiteral("Text1"), 1, 1);
    feld(M1, 501, 50, QStringLiteral("Gerät"), QStringLiteral("Text1"), 1, 1);

    // Record 1 fills every field column of list 10 plus Header, Text2, Text3 and Text4. Datum1 has
    // a midnight time, Datum2 a time of day, and Datum3 a time on the date 1899-12-30.
    datensatz(M1, 10, 1, QStringLiteral("Müller GmbH"),
              {{"Header", QStringLiteral("Stammkunde")},
               {"Text1", QStringLiteral("Müller GmbH")},
               {"Text2", QStringLiteral("Ölkännchen-Vertrieb")},
               {"Text3", QStringLiteral("R")},
               {"Text4", QStringLiteral("17")},
               {"Memo1", QStringLiteral("Zweizeilige\nNotiz")},
               {"Zahl1", 7.6},
               {"Zahl2", 5678.25},
               {"Datum1", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
               {"Datum2", QDateTime(QDate(2024, 3, 5), QTime(14, 30))},
               {"Datum3", QDateTime(QDate(1899, 12, 30), QTime(9, 15))},
               {"Text6", QStringLiteral("Hauptstraße 1, 12345 Musterstadt")},
               {"Text7", QStringLiteral("+49 30 123456")},
               {"Text8", QStringLiteral("info@mueller.example")},
               {"Text9", QStringLiteral("https://mueller.example")},
               {"Memo2", QStringLiteral("Ein langer Text")},
               {"Text10", QStringLiteral("   ")},
               {"Text11", QStringLiteral("nur im Editor")},
               {"Text12", QStringLiteral("abc")}});
    // Adler gets colour G and a Datum1 of 1899-12-30 at midnight. zeppelin is written in lower
    // case with colour r, so its case differs from the other two in both Sortierung and colour.
    datensatz(M1, 10, 2, QStringLiteral("Adler KG"),
              {{"Text1", QStringLiteral("Adler KG")},
               {"Text3", QStringLiteral("G")},
               {"Datum1", QDateTime(QDate(1899, 12, 30), QTime(0, 0))}});
    datensatz(M1, 10, 3, QStringLiteral("zeppelin AG"),
              {{"Text2", QStringLiteral("Luftfahrt")}, {"Text3", QStringLiteral("r")}});
    // Children of Müller (OBJ 1) in Ansprechpartner; Geräte linked through Text5 = 17.
    datensatz(M1, 30, 1, QStringLiteral("Frau Berg"), {{"Text1", QStringLiteral("Frau Berg")}}, 1);
    datensatz(M1, 30, 2, QStringLiteral("Herr Kurz"), {{"Text1", QStringLiteral("Herr Kurz")}}, 1);
    // Herr Fremd hangs under PAR_ID 2, Adler, not under Müller.
    datensatz(M1, 30, 3, QStringLiteral("Herr Fremd"), {{"Text1", QStringLiteral("Herr Fremd")}}, 2);
    datensatz(M1, 50, 1, QStringLiteral("Bohrmaschine"),
              {{"Text1", QStringLiteral("Bohrmaschine")}, {"Text5", QStringLiteral("17")}});
    datensatz(M1, 50, 2, QStringLiteral("Fräse"),
              {{"Text1", QStringLiteral("Fräse")}, {"Text5", QStringLiteral("99")}});
    datensatz(M1, 20, 1, QStringLiteral("Auftrag 1"));

    // The other company: same list id, other names.
    liste(M2, 10, QStringLiteral("Fremde Kunden"));
    // List 10 and OBJ_ID 1 exist again under M2, so only MandantID tells these rows from M1's.
    datensatz(M2, 10, 1, QStringLiteral("Müller fremd"));
}

TSorvantoListe *RecordsFixture::neueListe(bool phone, QSize groesse)
{
    // The previous form is freed first, so at most one list form exists and any pointer returned
    // earlier is invalid from here on.
    m_liste.reset();
    // The host widget and its zero-margin layout are made once and kept across calls and across
    // listeFreigeben().
    if (!m_host) {
        m_host = std::make_unique<QWidget>();
        auto *l = new QVBoxLayout(m_host.get());
        l->setContentsMargins(0, 0, 0, 0);
    }
    m_liste = std::make_unique<TSorvantoListe>();
    TSorvantoListe *f = m_liste.get();
    // The query factory reads the global dm at each call, so it uses whichever store is started
    // when the form runs a query.
    f->FDQueryGet = [] { return std::unique_ptr<platform::sql::Query>(dm->GetQueryInstance()); };
    f->SetTableListen(QXU_ListenDef);
    f->TableFelder = QXU_FelderDef;
    f->TableDaten = QXU_SyncTabelle;
    f->TableFilterDef = QXU_FilterDef;
    f->TableUserFilter = QXU_UserFilter;
    f->TableEDIT = QXU_SyncTabelleEDIT;
    f->TableParentDef = QXU_ParentView;
    f->TableDateien = QXU_Dateien;
    f->TableUserListen = QXU_UserListen;
    // Every form runs as company M1 with the fixed user, PIN, rights and colours set here.
    f->MandantID = M1;
    f->MandantPIN = QStringLiteral("4711");
    f->ZeigeSortierungASCDESC = true;
    f->MaxListenEintraege = 200;
    f->ZeigeAlleListen = true;
    f->bBerechtigtInsert = true;
    f->bBerechtigtEdit = true;
    f->bBerechtigtDelete = true;
    f->UserKurz = QStringLiteral("anna");
    f->UserLPE_ID = 42;
    f->QXUStyleBookVorhanden = true;
    f->Setqxu_ColorHintergrund(0xFF2C3E50);
    f->Setqxu_ColorSchriftTop(0xFFFFFFFF);
    f->Setqxu_ColorBeschriftung(0xFF7F8C8D);
    f->Setqxu_ColorButtonText(0xFFFFFFFF);
    // Files go to a Dateien folder inside the store's folder.
    f->QXUDateienPfad = m_store->folder() + QStringLiteral("/Dateien");
    f->QXUiAmPhone = phone;
    f->bListenAnsicht = true;
    // resize and show come before processEvents, so pending layout and show events are handled
    // before the test looks at the form.
    m_host->layout()->addWidget(f->ContainerLayout);
    m_host->resize(groesse);
    m_host->show();
    QApplication::processEvents();
    return f;
}

void RecordsFixture::listeFreigeben()
{
    // The host widget stays, so the next neueListe() puts its form into the same window.
    m_liste.reset();
}
