// The demo company of the stand-in: the sample account of the login page.

#include "CloudStore.h"

#include "store/classMeineVerschluesselung.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace cloud {

namespace {

QVariantMap liste(int id, int parent, const QString &name, int orderBy, const QString &fields, int unterschrift,
                  int dokumente)
{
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

QVariantMap feld(int key, int pld, const QString &caption, const QString &column, int order, int typ,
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

QDateTime at(int daysFromToday, int hour, int minute)
{
    return QDateTime(QDate::currentDate().addDays(daysFromToday), QTime(hour, minute));
}

} // namespace

void CloudStore::seedDemo(const DemoOptions &o)
{
    constexpr int M = kDemoMandantID;
    const bool fresh = !mandant(M).has_value();
    if (fresh) {
        MandantInfo mi;
        mi.id = M;
        mi.pin = kDemoPin;
        mi.kennwort = QStringLiteral("palk");
        mi.firma = QStringLiteral("Palk Haustechnik GmbH");
        mi.serverVersion = 20;
        mi.crypto1 = 8061;
        mi.crypto2 = 7190;
        mi.crypto3 = 6029;
        addMandant(mi);

        // Permission groups: office staff may do everything, fitters see
        // customers and orders only and may not delete.
        putDefinition(QStringLiteral("QXU_UserGruppen"), M,
                      {{QStringLiteral("BER_ID"), 1}, {QStringLiteral("BER_Bezeichnung"), QStringLiteral("Büro")},
                       {QStringLiteral("BER_AlleListen"), 1}, {QStringLiteral("BER_ImmerAnmelden"), 0},
                       {QStringLiteral("BER_DataNEU"), 1}, {QStringLiteral("BER_DataEDIT"), 1},
                       {QStringLiteral("BER_DataDelete"), 1}, {QStringLiteral("BER_ScanAktivListe"), 0},
                       {QStringLiteral("BER_ScanAktivAuswahl"), 0}});
        putDefinition(QStringLiteral("QXU_UserGruppen"), M,
                      {{QStringLiteral("BER_ID"), 2}, {QStringLiteral("BER_Bezeichnung"), QStringLiteral("Monteure")},
                       {QStringLiteral("BER_AlleListen"), 0}, {QStringLiteral("BER_ImmerAnmelden"), 0},
                       {QStringLiteral("BER_DataNEU"), 1}, {QStringLiteral("BER_DataEDIT"), 1},
                       {QStringLiteral("BER_DataDelete"), 0}, {QStringLiteral("BER_ScanAktivListe"), 0},
                       {QStringLiteral("BER_ScanAktivAuswahl"), 0}});
        addUser(M, 1, QStringLiteral("Palk"), QStringLiteral("palk"), QStringLiteral("Peter Palk"), 1, 101);
        addUser(M, 2, QStringLiteral("Mia"), QStringLiteral("mia"), QStringLiteral("Mia Berger"), 2, 102);
        putDefinition(QStringLiteral("QXU_UserListen"), M,
                      {{QStringLiteral("BLI_ID"), 1}, {QStringLiteral("BLI_BER_ID"), 2}, {QStringLiteral("BLI_PLD_ID"), 1}});
        putDefinition(QStringLiteral("QXU_UserListen"), M,
                      {{QStringLiteral("BLI_ID"), 2}, {QStringLiteral("BLI_BER_ID"), 2}, {QStringLiteral("BLI_PLD_ID"), 2}});

        // Lists: customers with their orders below them, and appliances that
        // belong to a customer through the customer number.
        putDefinition(QStringLiteral("QXU_ListenDef"), M,
                      liste(1, 0, QStringLiteral("Kunden"), 1,
                            QStringLiteral("[Text1] [Text6] [Text2] [Text3] [Text4] [Text5] [Zahl1] [Memo1]"), 0, 1));
        putDefinition(QStringLiteral("QXU_ListenDef"), M,
                      liste(2, 1, QStringLiteral("Aufträge"), 2,
                            QStringLiteral("[Text1] [Text2] [Datum1] [Datum2] [Datum3] [Zahl1] [Zahl2] [Memo1] [Memo2]"),
                            1, 1));
        putDefinition(QStringLiteral("QXU_ListenDef"), M,
                      liste(3, 0, QStringLiteral("Geräte"), 3,
                            QStringLiteral("[Text1] [Text2] [Text3] [Text4] [Datum1]"), 0, 0));

        // Fields: every field type 1..12 occurs.
        const QList<QVariantMap> felder{
            feld(1, 1, QStringLiteral("Name"), QStringLiteral("Text1"), 1, 1),
            feld(2, 1, QStringLiteral("Kundennummer"), QStringLiteral("Text6"), 2, 1),
            feld(3, 1, QStringLiteral("Adresse"), QStringLiteral("Text2"), 3, 7),
            feld(4, 1, QStringLiteral("Telefon"), QStringLiteral("Text3"), 4, 8),
            feld(5, 1, QStringLiteral("E-Mail"), QStringLiteral("Text4"), 5, 9),
            feld(6, 1, QStringLiteral("Webseite"), QStringLiteral("Text5"), 6, 10),
            feld(7, 1, QStringLiteral("Umsatz"), QStringLiteral("Zahl1"), 7, 4, 2),
            feld(8, 1, QStringLiteral("Bemerkung"), QStringLiteral("Memo1"), 8, 2),
            feld(20, 2, QStringLiteral("Titel"), QStringLiteral("Text1"), 1, 1),
            feld(21, 2, QStringLiteral("Status"), QStringLiteral("Text2"), 2, 1, 0, 1),
            feld(22, 2, QStringLiteral("Termin"), QStringLiteral("Datum1"), 3, 6),
            feld(23, 2, QStringLiteral("Fällig am"), QStringLiteral("Datum2"), 4, 5),
            feld(24, 2, QStringLiteral("Beginn"), QStringLiteral("Datum3"), 5, 12),
            feld(25, 2, QStringLiteral("Stunden"), QStringLiteral("Zahl1"), 6, 4, 2),
            feld(26, 2, QStringLiteral("Anzahl Monteure"), QStringLiteral("Zahl2"), 7, 3),
            feld(27, 2, QStringLiteral("Beschreibung"), QStringLiteral("Memo1"), 8, 11),
            feld(28, 2, QStringLiteral("Notiz"), QStringLiteral("Memo2"), 9, 2),
            feld(40, 3, QStringLiteral("Bezeichnung"), QStringLiteral("Text1"), 1, 1),
            feld(41, 3, QStringLiteral("Seriennummer"), QStringLiteral("Text2"), 2, 1),
            feld(42, 3, QStringLiteral("Hersteller"), QStringLiteral("Text3"), 3, 1),
            feld(43, 3, QStringLiteral("Kundennummer"), QStringLiteral("Text4"), 4, 1),
            feld(44, 3, QStringLiteral("Eingebaut am"), QStringLiteral("Datum1"), 5, 5),
        };
        for (const QVariantMap &f : felder)
            putDefinition(QStringLiteral("QXU_FelderDef"), M, f);

        putDefinition(QStringLiteral("QXU_FilterDef"), M,
                      {{QStringLiteral("PFI_ID"), 1}, {QStringLiteral("PFI_PLD_ID"), 2},
                       {QStringLiteral("PFI_Name"), QStringLiteral("Nicht erledigt")},
                       {QStringLiteral("PFI_SQL"), QStringLiteral("ifnull(Text2, '') <> 'Erledigt'")},
                       {QStringLiteral("PFI_Standard"), 0}});
        putDefinition(QStringLiteral("QXU_UserFilter"), M,
                      {{QStringLiteral("UFI_ID"), 1}, {QStringLiteral("UFI_BER_ID"), 2},
                       {QStringLiteral("UFI_PLD_ID"), 2}, {QStringLiteral("UFI_PFI_ID"), 1}});
        putDefinition(QStringLiteral("QXU_ParentDef"), M,
                      {{QStringLiteral("PAR_ID"), 1}, {QStringLiteral("PAR_PLD_ID"), 3},
                       {QStringLiteral("PAR_PLD_ID_PAR"), 1}, {QStringLiteral("PAR_FeldBez"), QStringLiteral("Text6")},
                       {QStringLiteral("PAR_FeldBezChild"), QStringLiteral("Text4")}});

        // Records.
        struct Kunde {
            const char *name, *nr, *adresse, *tel, *mail, *web;
            double umsatz;
            const char *memo;
        };
        const Kunde kunden[] = {
            {"Bäckerei Sommer", "K-1001", "Hauptstraße 12, 79098 Freiburg", "+49 761 123456",
             "info@baeckerei-sommer.example", "www.baeckerei-sommer.example", 12450.5, "Lieferung nur vormittags."},
            {"Weingut Albrecht", "K-1002", "Rebweg 3, 79291 Merdingen", "+49 7668 9870", "kontakt@albrecht.example",
             "www.albrecht.example", 8300.0, "Hofeinfahrt hinter dem Haus."},
            {"Schule am See", "K-1003", "Seestraße 40, 79111 Freiburg", "+49 761 4455", "sekretariat@schule.example",
             "", 25120.75, ""},
        };
        int obj = 1;
        for (const Kunde &k : kunden) {
            putDataRow(M, 1, obj++,
                       {{QStringLiteral("Text1"), QString::fromUtf8(k.name)},
                        {QStringLiteral("Text6"), QString::fromUtf8(k.nr)},
                        {QStringLiteral("Text2"), QString::fromUtf8(k.adresse)},
                        {QStringLiteral("Text3"), QString::fromUtf8(k.tel)},
                        {QStringLiteral("Text4"), QString::fromUtf8(k.mail)},
                        {QStringLiteral("Text5"), QString::fromUtf8(k.web)},
                        {QStringLiteral("Zahl1"), k.umsatz},
                        {QStringLiteral("Memo1"), QString::fromUtf8(k.memo)}});
        }
        struct Auftrag {
            int kunde;
            const char *titel, *status;
            int tage;
            double stunden;
            int monteure;
            const char *beschreibung;
        };
        const Auftrag auftraege[] = {
            {1, "Heizung warten", "Offen", 2, 3.5, 1, "Jährliche Wartung der Gasheizung im Backhaus."},
            {1, "Wasserhahn tauschen", "Erledigt", -5, 1.0, 1, "Mischbatterie in der Backstube ersetzt."},
            {2, "Pumpe im Keller prüfen", "In Arbeit", 0, 2.25, 2, "Kellerpumpe läuft unregelmäßig."},
            {3, "Sanitärräume sanieren", "Offen", 14, 40.0, 3, "Zwei Waschräume im Erdgeschoss."},
        };
        obj = 1;
        for (const Auftrag &a : auftraege) {
            putDataRow(M, 2, obj++,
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
        struct Geraet {
            const char *name, *serie, *hersteller, *kunde;
            int jahr;
        };
        const Geraet geraete[] = {
            {"Gasbrennwertkessel", "GB-2291-77", "Thermora", "K-1001", 2016},
            {"Warmwasserspeicher", "WS-300-12", "Thermora", "K-1001", 2018},
            {"Tauchpumpe", "TP-55-03", "Aquavent", "K-1002", 2020},
        };
        obj = 1;
        for (const Geraet &g : geraete) {
            putDataRow(M, 3, obj++,
                       {{QStringLiteral("Text1"), QString::fromUtf8(g.name)},
                        {QStringLiteral("Text2"), QString::fromUtf8(g.serie)},
                        {QStringLiteral("Text3"), QString::fromUtf8(g.hersteller)},
                        {QStringLiteral("Text4"), QString::fromUtf8(g.kunde)},
                        {QStringLiteral("Datum1"), QDateTime(QDate(g.jahr, 4, 1), QTime(0, 0))}});
        }

        // The parent definition as the client reads it (view over list 99996).
        putDataRow(M, 99996, 1,
                   {{QStringLiteral("Text1"), QStringLiteral("Text6")},
                    {QStringLiteral("Text2"), QStringLiteral("Text4")},
                    {QStringLiteral("Text3"), QStringLiteral("Geräte des Kunden")},
                    {QStringLiteral("Zahl1"), 3},
                    {QStringLiteral("Zahl2"), 1},
                    {QStringLiteral("Zahl3"), 1}});
        // A list function of the orders.
        putDataRow(M, 99997, 1,
                   {{QStringLiteral("PAR_ID"), 2},
                    {QStringLiteral("Text1"), QStringLiteral("Auftrag abschließen")},
                    {QStringLiteral("Memo1"), QStringLiteral("Meldet den Auftrag im Büro als erledigt.")},
                    {QStringLiteral("Memo2"), QStringLiteral("Auftrag wirklich abschließen?")}});
        // Drop-down values of the order status.
        const char *const status[] = {"Offen", "In Arbeit", "Erledigt"};
        for (int i = 0; i < 3; ++i)
            putDataRow(M, 99999, i + 1,
                       {{QStringLiteral("PAR_ID"), 1},
                        {QStringLiteral("Text1"), QString::fromUtf8(status[i])},
                        {QStringLiteral("Zahl2"), i + 1}});
    }

    // Company settings: the company's own FTP server. Password and key are
    // scrambled with the standard keys inside the (company-scrambled) row.
    const TVerschluesseln standard = TVerschluesseln::CreateWithStandart();
    putSetting(M, 1, QStringLiteral("FTPEigener"), 1, QString());
    putSetting(M, 2, QStringLiteral("FTPServer"), 0, o.ftpHost);
    putSetting(M, 3, QStringLiteral("FTPUser"), 0, o.ftpUser);
    putSetting(M, 4, QStringLiteral("FTPPassword"), 0, standard.Verschluesseln(o.ftpPassword));
    putSetting(M, 5, QStringLiteral("FTPPort"), 0, QString::number(o.ftpPort));
    putSetting(M, 6, QStringLiteral("FTPDirectory"), 0, o.ftpDirectory);
    putSetting(M, 7, QStringLiteral("FTPAESverwenden"), o.ftpAes ? 1 : 0, QString());
    putSetting(M, 8, QStringLiteral("FTPAESKey"), 0, standard.Verschluesseln(o.ftpAesKey));
    putSetting(M, 9, QStringLiteral("FTPPassive"), o.ftpPassive ? 1 : 0, QString());
}

} // namespace cloud
