// The list form's side of the edit journal (store/EditJournal): a row is
// written the moment a value is reported, finished or dropped by the
// editor, and created finished at once by deleting, signing and list
// functions.
//
// Every act that writes more than one statement (save, delete, the
// finished-at-once rows) runs in one transaction: it happens whole or not at
// all, and a failure leaves the record as it was.

#include "records/SorvantoListe.h"

#include "platform/TransactionHolder.h"
#include "platform/logging.h"
#include "platform/text.h"
#include "platform/ui/Dialogs.h"
#include "records/FrameEditBasis.h"
#include "records/FrameEditText1.h"
#include "store/DataTable.h"
#include "store/EditJournal.h"
#include "tables/ListIdsFieldTypes.h"
#include "tables/Spalten.h"

#include <QDateTime>

#include <QLabel>
#include <optional>

namespace fieldtype = tables::fieldtype;

using platform::Field;
using platform::sql::Query;
using platform::sql::SqlError;
using platform::sql::TransactionHolder;

namespace {

using platform::text::trimmedBlanks;

// A transaction on the list form's connection; inside a transaction that is
// already running it only joins. BEGIN and COMMIT run through the held
// query, so they take their turn on the file as every statement of the
// window does (and a COMMIT that finds a run still reading is run again).
// BEGIN takes the file exclusively: it waits (and is retried) outside the
// transaction until a sync run has let go, and from then on no statement of
// the act and not its COMMIT can find the file busy, so a run that works
// meanwhile never makes a save fail.
TransactionHolder::Options journalTransaction()
{
    return {.lock = platform::sql::Transaction::Lock::Exclusive, .throughQuery = true, .joinOpen = true};
}

// A reported value as the journal keeps it in column spalte: texts trimmed,
// numbers as floats, dates by the field's kind; nothing when the value does
// not fit the field type (logged).
std::optional<QVariant> journalValue(const QString &spalte, int FeldTyp, const QVariant &Wert, bool WertIstNULL)
{
    QVariant wert;
    switch (FeldTyp) {
    case fieldtype::Text:
    case fieldtype::Memo:
    case fieldtype::Address:
    case fieldtype::Phone:
    case fieldtype::Email:
    case fieldtype::Web:
    case fieldtype::LongText:
        wert = trimmedBlanks(Wert.toString());
        break;
    case fieldtype::Integer:
    case fieldtype::Decimal: {
        // An empty number is stored as 0; one that does not read as a number
        // is refused, so the value in the journal stays what it was.
        const QString t = trimmedBlanks(Wert.toString());
        double d = 0;
        QString gefiltert;
        if (!t.isEmpty() && !TFrameEdit::ZahlLesen(t, d)
            && !(TFrameEdit::TypFilter(t, fieldtype::Decimal, gefiltert) && TFrameEdit::ZahlLesen(gefiltert, d))) {
            qCWarning(lcRecords) << "refused a value of" << spalte << "that is no number";
            return std::nullopt;
        }
        wert = d;
        break;
    }
    case fieldtype::Date:
    case fieldtype::DateTime:
    case fieldtype::Time: {
        if (WertIstNULL)
            break;
        const QDateTime dt = Field(spalte, Wert).asDateTime();
        if (!dt.isValid()) {
            qCWarning(lcRecords) << "refused a value of" << spalte << "that is no date";
            return std::nullopt;
        }
        if (FeldTyp == fieldtype::Date)
            wert = QDateTime(dt.date(), QTime(0, 0));
        else if (FeldTyp == fieldtype::Time)
            wert = QDateTime(TFrameEditBasis::TagNull().date(), dt.time());
        else
            wert = dt;
        break;
    }
    default:
        qCWarning(lcRecords) << "refused a value of" << spalte << "with field type" << FeldTyp;
        return std::nullopt;
    }
    return wert;
}

} // namespace

EditJournal TSorvantoListe::Journal()
{
    return FAbfrage.journal();
}

DataTable TSorvantoListe::DatenTabelle()
{
    return FAbfrage.dataTable();
}

QString TSorvantoListe::WertSpalte(const QString &FeldName)
{
    const QString s = FeldName.trimmed();
    for (const QString &c : tables::wertSpaltenNamen())
        if (c.compare(s, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

// creating a row

QUuid TSorvantoListe::EditZeileAnlegen(bool bNeu)
{
    const QUuid guid = QUuid::createUuid();
    const QDateTime jetzt = QDateTime::currentDateTime();
    if (bNeu) {
        Journal().addNew(guid, MandantID, ListenID, ParentID, SubID, UserLPE_ID, jetzt);
        return guid;
    }

    // A record that is not (or no longer) stored here gets no row: a copy
    // without values, or with key 0, would reach the server as a change.
    if (MandantID <= 0 || ListenID <= 0 || ObjektID <= 0) {
        qCWarning(lcRecords) << "no journal row for a record without key: list" << ListenID << "record" << ObjektID;
        return {};
    }
    auto q = QueryHolen();
    q->setSql(QStringLiteral("select * from ") + TableDaten
              + QStringLiteral(" Where MandantID = :MandantID and PLD_ID = :PLD_ID and OBJ_ID = :OBJ_ID  and SUB_ID = "
                               ":SUB_ID"));
    q->setParam(QStringLiteral("MandantID"), MandantID);
    q->setParam(QStringLiteral("PLD_ID"), ListenID);
    q->setParam(QStringLiteral("OBJ_ID"), ObjektID);
    q->setParam(QStringLiteral("SUB_ID"), SubID);
    q->open();
    if (q->eof()) {
        qCWarning(lcRecords) << "record to edit is gone: list" << ListenID << "record" << ObjektID << "sub" << SubID;
        return {};
    }

    Journal().addCopy(guid, *q, UserLPE_ID, jetzt);
    return guid;
}

// one value

bool TSorvantoListe::EditSaveDatenAusFrame(QObject *Sender, const QString &FeldName, int FeldTyp, const QVariant &Wert,
                                           bool WertIstNULL)
{
    // A message box takes the focus, and the frame that lost it reports
    // again: that report waits for the user's answer to the first.
    if (FMeldungOffen)
        return false;
    const QString spalte = WertSpalte(FeldName);
    if (spalte.isEmpty()) {
        qCWarning(lcRecords) << "refused to write" << FeldName << "into the journal: not a value column";
        return false;
    }
    if (FGUIDedit.isNull()) {
        qCWarning(lcRecords) << "value of" << spalte << "reported without an open edit";
        return false;
    }

    const std::optional<QVariant> wert = journalValue(spalte, FeldTyp, Wert, WertIstNULL);
    if (!wert)
        return false;

    try {
        Journal().writeValue(FGUIDedit, spalte, *wert);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot write" << spalte << "into the journal:" << e.what();
        QString was;
        if (auto *frame = qobject_cast<TFrameEditBasis *>(Sender))
            was = frame->Bezeichnung->text();
        FMeldungOffen = true;
        platform::ui::dialogs().showMessage(
            ContainerLayout, was.isEmpty()
                                 ? QStringLiteral("Die Eingabe konnte nicht gespeichert werden. Bitte versuchen Sie es "
                                                  "noch einmal.")
                                 : QStringLiteral("Die Eingabe im Feld „%1“ konnte nicht gespeichert werden. Bitte "
                                                  "versuchen Sie es noch einmal.")
                                       .arg(was));
        FMeldungOffen = false;
        return false;
    }
}

// saving

bool TSorvantoListe::EditSpeichern()
{
    if (FGUIDedit.isNull())
        return false;
    try {
        DataTable::Change daten = DatenTabelle().begin(MandantID, journalTransaction());
        EditJournal journal = Journal();
        auto z = journal.row(FGUIDedit);
        if (z->eof())
            throw SqlError(QStringLiteral("the journal row of the open edit is gone"));
        if (z->fieldByName(QStringLiteral("OBJ_ID")).asInteger() > 0) {
            // The local row shows the change until the server's answer
            // comes; sort text, header and parent stay as they are.
            DataTable::Values werte;
            for (const QString &c : tables::wertSpaltenNamen())
                werte.emplace_back(c, EditJournal::typedValue(c, z->fieldByName(c)));
            daten.setValues(z->fieldByName(QStringLiteral("PLD_ID")).asInteger(),
                            z->fieldByName(QStringLiteral("OBJ_ID")).asInteger(),
                            z->fieldByName(QStringLiteral("SUB_ID")).asInteger(), werte);
        }
        journal.finish(FGUIDedit);
        daten.commit();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "saving the edit failed, nothing changed:" << e.what();
        return false;
    }
}

// cancelling

void TSorvantoListe::EditAbbrechen()
{
    if (!FGUIDedit.isNull()) {
        try {
            Journal().remove(FGUIDedit);
        } catch (const std::exception &e) {
            // The open row is never uploaded; it goes when the next list
            // form of the company is created.
            qCWarning(lcRecords) << "cannot remove the cancelled edit's journal row:" << e.what();
        }
        FGUIDedit = QUuid();
    }
    if (QXUReagiereAufEditCancel)
        QXUReagiereAufEditCancel();
}

// rows finished at once

TSorvantoListe::TJournalErgebnis TSorvantoListe::EditZeileFertigEintragen(int TypSql, bool bDatensatzEntfernen,
                                                                          QUuid &Guid)
{
    Guid = QUuid();
    try {
        DataTable::Change daten = DatenTabelle().begin(MandantID, journalTransaction());
        const QUuid g = EditZeileAnlegen(false);
        if (g.isNull())
            return TJournalErgebnis::DatensatzFehlt;
        Journal().finishAs(g, TypSql);
        if (bDatensatzEntfernen)
            daten.deleteRecord(ListenID, ObjektID, SubID);
        daten.commit();
        Guid = g;
        return TJournalErgebnis::Ok;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "journal row of kind" << TypSql << "failed, nothing changed:" << e.what();
        return TJournalErgebnis::Fehler;
    }
}

void TSorvantoListe::JournalMeldung(TJournalErgebnis Ergebnis, const QString &Fehlertext)
{
    if (Ergebnis == TJournalErgebnis::Ok)
        return;
    platform::ui::dialogs().showMessage(
        ContainerLayout, Ergebnis == TJournalErgebnis::DatensatzFehlt
                             ? QStringLiteral("Dieser Datensatz ist auf diesem Gerät nicht mehr vorhanden – der "
                                              "Abgleich hat ihn inzwischen entfernt. Es wurde nichts geändert.")
                             : Fehlertext);
}

TSorvantoListe::TJournalErgebnis TSorvantoListe::UnterschriftEditEintrag()
{
    QUuid g;
    const TJournalErgebnis r = EditZeileFertigEintragen(4, false, g);
    JournalMeldung(r, QStringLiteral("Die Unterschrift konnte nicht für den Abgleich vorgemerkt werden. Bitte "
                                     "versuchen Sie es später erneut."));
    return r;
}

TSorvantoListe::TJournalErgebnis TSorvantoListe::FunktionEditEintrag(int iFunktion)
{
    if (iFunktion <= 0) {
        qCWarning(lcRecords) << "list function without id" << iFunktion;
        return TJournalErgebnis::Fehler;
    }
    QUuid g;
    const TJournalErgebnis r = EditZeileFertigEintragen(1000 + iFunktion, false, g);
    JournalMeldung(r, QStringLiteral("Die Funktion konnte nicht ausgeführt werden. Bitte versuchen Sie es später "
                                     "erneut."));
    return r;
}

void TSorvantoListe::EditZeilenOffenEntfernen()
{
    EditJournal journal = Journal();
    if (!journal.configured())
        return;
    try {
        const int weg = journal.removeUnfinished(MandantID, FGUIDedit);
        if (weg > 0)
            qCInfo(lcRecords) << "removed" << weg << "unfinished journal rows";
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot remove unfinished journal rows:" << e.what();
    }
}
