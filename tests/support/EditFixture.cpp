/*
 * Builds the Wartung record list that edit-frame tests use, and gives helpers to reach its frames
 * and open it. aufbauen writes the list definition, seventeen field definitions, three records and
 * the dropdown values of key 7, all in one transaction. frames and frame find TFrameEditBasis
 * widgets inside the form's scroll area. oeffnen looks the list up by the name aufbauen gives it,
 * so aufbauen must run first.
 */
#include "support/EditFixture.h"

#include "records/FrameEditBasis.h"
#include "records/ListenModell.h"
#include "store/DM_Sqlite1.h"
#include "tables/Spalten.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace editfixture {

void aufbauen(RecordsFixture &fx)
{
    // One transaction for the few hundred rows: quick on a busy disk.
    auto *con = TMeineFDConnection::getInstance();
    con->ensureOpen();
    con->startTransaction();
    // Commits on every exit from aufbauen, whether normal or by exception, if the transaction is
    // still open. Rows written before a failure are therefore kept.
    struct Abschluss {
        TMeineFDConnection *c;
        ~Abschluss()
        {
            if (c->inTransaction())
                c->commit();
        }
    } abschluss{con};
    constexpr int M = RecordsFixture::M1;
    // Names every value column in brackets, plus text7 without brackets and text9 in lower case.
    // Fields 614 and 617 check those spellings against the same string in insertSql and updateSql.
    const QString alle = QStringLiteral("[Text1] [Memo1] [Zahl1] [Zahl2] [Datum1] [Datum2] [Datum3] [Text2] [Text3] "
                                        "[Text4] [Text5] [Memo2] [Text6] [FlagGeloescht] [Text8] text7 [text9]");
    ListenDef d;
    d.orderBy = 9;
    d.insertSql = QStringLiteral("insert ") + alle;
    d.updateSql = QStringLiteral("update ") + alle;
    d.deleteSql = QStringLiteral("delete");
    fx.liste(M, kListe, QStringLiteral("Wartung"), d);
    int r = 0;
    // ++r gives each field its own row in definition order, 1 to 17. The last argument is the
    // field type; 616's type 0 is one of the cases left out.
    fx.feld(M, 601, kListe, QStringLiteral("Titel"), QStringLiteral("Text1"), ++r, 1);
    fx.feld(M, 602, kListe, QStringLiteral("Bericht"), QStringLiteral("Memo1"), ++r, 2);
    fx.feld(M, 603, kListe, QStringLiteral("Anzahl"), QStringLiteral("Zahl1"), ++r, 3);
    fx.feld(M, 604, kListe, QStringLiteral("Betrag"), QStringLiteral("Zahl2"), ++r, 4);
    fx.feld(M, 605, kListe, QStringLiteral("Fällig am"), QStringLiteral("Datum1"), ++r, 5);
    fx.feld(M, 606, kListe, QStringLiteral("Termin"), QStringLiteral("Datum2"), ++r, 6);
    fx.feld(M, 607, kListe, QStringLiteral("Beginn"), QStringLiteral("Datum3"), ++r, 12);
    fx.feld(M, 608, kListe, QStringLiteral("Adresse"), QStringLiteral("Text2"), ++r, 7);
    fx.feld(M, 609, kListe, QStringLiteral("Telefon"), QStringLiteral("Text3"), ++r, 8);
    fx.feld(M, 610, kListe, QStringLiteral("E-Mail"), QStringLiteral("Text4"), ++r, 9);
    fx.feld(M, 611, kListe, QStringLiteral("Webseite"), QStringLiteral("Text5"), ++r, 10);
    fx.feld(M, 612, kListe, QStringLiteral("Langtext"), QStringLiteral("Memo2"), ++r, 11);
    fx.feld(M, 613, kListe, QStringLiteral("Status"), QStringLiteral("Text6"), ++r, 1);
    // Left out: a name without brackets, a control column, type 0, a
    // bracketed name in another letter case.
    fx.feld(M, 614, kListe, QStringLiteral("Ohne Klammern"), QStringLiteral("Text7"), ++r, 1);
    fx.feld(M, 615, kListe, QStringLiteral("Steuerspalte"), QStringLiteral("FlagGeloescht"), ++r, 1);
    fx.feld(M, 616, kListe, QStringLiteral("Typ null"), QStringLiteral("Text8"), ++r, 0);
    fx.feld(M, 617, kListe, QStringLiteral("Großschreibung"), QStringLiteral("Text9"), ++r, 1);
    // Gives field 613 dropdown key 7 and sets PFD_DDerlaubeEdit to 0. Key 7 matches the PAR_ID of
    // the QXU_SyncTabelle rows added below.
    fx.store().exec(QStringLiteral("update QXU_FelderDef set PFD_DropDownKey = 7, PFD_DDerlaubeEdit = 0 where "
                                   "PFD_KEY = 613"));

    // Text7 gets a value even though its field 614 is left out of the form.
    const QVariantMap werte{{"Header", QStringLiteral("Kopf")},
                            {"Text1", QStringLiteral("Heizung warten")},
                            {"Memo1", QStringLiteral("Zeile eins\nZeile zwei")},
                            {"Zahl1", 12.0},
                            {"Zahl2", 5678.25},
                            {"Datum1", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
                            {"Datum2", QDateTime(QDate(2024, 3, 5), QTime(14, 30))},
                            {"Datum3", QDateTime(QDate(1899, 12, 30), QTime(9, 15))},
                            {"Text2", QStringLiteral("Hauptstraße 1\n79098 Freiburg")},
                            {"Text3", QStringLiteral("+49 761 123456")},
                            {"Text4", QStringLiteral("info@example.org")},
                            {"Text5", QStringLiteral("https://example.org")},
                            {"Memo2", QStringLiteral("Ein langer Text")},
                            {"Text6", QStringLiteral("Offen")},
                            {"Text7", QStringLiteral("bleibt")}};
    fx.datensatz(M, kListe, 1, QStringLiteral("Heizung warten"), werte);
    QVariantMap zweite = werte;
    zweite["Text1"] = QStringLiteral("Zweite Zeile");
    // Shares object id 1 with the first record and differs only in the two trailing arguments and
    // in Text1.
    fx.datensatz(M, kListe, 1, QStringLiteral("Heizung warten 2"), zweite, 0, 1);
    // Record 2 gets no values at all.
    fx.datensatz(M, kListe, 2, QStringLiteral("Leerer Eintrag"));

    // 250 values of key 7, ordered by Zahl2 (five groups) and then by text.
    for (int i = 1; i <= 250; ++i)
        fx.store().exec(QStringLiteral("insert into QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, Text1, Zahl2) "
                                       "values (:m, 99999, :o, 7, :t, :z)"),
                        {{"m", M},
                         {"o", i},
                         {"t", QStringLiteral("Wert %1").arg(i, 3, 10, QLatin1Char('0'))},
                         {"z", double(i % 5)}});
    // These three key-7 values have Zahl2 of -1, so they sort before the five groups of the loop.
    // Their OBJ_IDs, 1001 to 1003, lie past the loop's 1 to 250, and one text has an apostrophe
    // and an umlaut.
    int o = 1000;
    for (const QString &t : {QStringLiteral("Offen"), QStringLiteral("O'Brien prüft"), QStringLiteral("Übergabe")})
        fx.store().exec(QStringLiteral("insert into QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, Text1, Zahl2) "
                                       "values (:m, 99999, :o, 7, :t, -1)"),
                        {{"m", M}, {"o", ++o}, {"t", t}});
    // A key-8 row of the same company, which a key-7 lookup leaves out.
    fx.store().exec(QStringLiteral("insert into QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, Text1, Zahl2) "
                                   "values (:m, 99999, 2001, 8, 'Anderer Schlüssel', -5)"),
                    {{"m", M}});
    // A key-7 row under M2, which lookups under M1 leave out.
    fx.store().exec(QStringLiteral("insert into QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, Text1, Zahl2) "
                                   "values (:m, 99999, 2002, 7, 'Andere Firma', -5)"),
                    {{"m", RecordsFixture::M2}});
}

QStringList wertSpalten()
{
    return tables::wertSpaltenNamen();
}

// Returns the frames in layout order from the scroll area's content widget. The result is empty if
// there is no VSB or no content widget. Layout items that hold no frame give null from
// qobject_cast and are skipped.
QList<TFrameEditBasis *> frames(TSorvantoListe *f)
{
    QList<TFrameEditBasis *> r;
    if (!f->VSB || !f->VSB->widget())
        return r;
    QLayout *l = f->VSB->widget()->layout();
    for (int i = 0; i < l->count(); ++i)
        if (auto *fr = qobject_cast<TFrameEditBasis *>(l->itemAt(i)->widget()))
            r << fr;
    return r;
}

TFrameEditBasis *frame(TSorvantoListe *f, int key)
{
    if (!f->VSB)
        return nullptr;
    // Looks up the object name F plus the key, for example 605 gives "F605". findChild searches
    // all descendants, so this also finds frames that frames() would miss, and it returns null if
    // there is none.
    return f->VSB->findChild<TFrameEditBasis *>(QStringLiteral("F%1").arg(key));
}

void oeffnen(TSorvantoListe *f, int obj, int sub)
{
    // From the list of lists, as after a start.
    f->LPC().clear();
    // Clearing LPC and zeroing all four ids before StarteDatenanzeige brings the form back to the
    // list of lists, whatever was open before.
    f->ListenID = f->ObjektID = f->ParentID = f->SubID = 0;
    f->bListenAnsicht = true;
    f->StarteDatenanzeige(-1, false);
    const TListenModell *m = f->ModellRechts();
    for (int i = 0; i < m->Count(); ++i)
        if (m->Eintrag(i).Text1 == QLatin1String("Wartung")) {
            f->ListView_RechtsItemClick(i);
            break;
        }
    // With obj of 0 or less only the list itself is opened.
    if (obj <= 0)
        return;
    // The model is fetched again after the click, which loads the list's records.
    m = f->ModellRechts();
    for (int i = 0; i < m->Count(); ++i)
        if (m->Eintrag(i).Tag == obj && m->Eintrag(i).TagString.toInt() == sub) {
            f->ListView_RechtsItemClick(i);
            return;
        }
}

} // namespace editfixture
