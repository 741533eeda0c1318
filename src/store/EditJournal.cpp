/*
 * Runs the statements on the edit journal's table. Each method takes a new query from query(),
 * which throws when the factory or the table name is missing, then splices the table name into its
 * statement and binds its values. GUIDs are bound as braced upper-case text through guidText, so
 * lookups by EDITGUID match what addNew and addCopy wrote. A row moves from status 1 to status 2
 * through the list form, and to status 3 when the upload copies it; removeProcessed then deletes
 * it, and waitingRecords shields its record from a download meanwhile.
 */
#include "store/EditJournal.h"

#include "platform/field.h"
#include "platform/text.h"
#include "store/StoreNames.h"
#include "tables/Spalten.h"

using platform::Field;
using platform::sql::Query;
using platform::sql::SqlError;

namespace {

using platform::text::numberText;

// Drops the first and last character, so "{AB-CD}" becomes "AB-CD"; the input is expected to be
// braced.
QString withoutBraces(const QString &guid)
{
    return guid.mid(1, guid.size() - 2);
}

} // namespace

const QString &EditJournal::defaultTable()
{
    return QXU_SyncTabelleEDIT;
}

QString EditJournal::guidText(const QUuid &g)
{
    // Qt writes the hex digits in lower case, so toUpper is what makes the text match the braced
    // upper-case form the journal stores.
    return g.toString(QUuid::WithBraces).toUpper();
}

QVariant EditJournal::typedValue(const QString &column, const Field &f)
{
    if (f.isNull())
        return QVariant();
    // The column's name prefix picks the type, ignoring case: a column "ZAHL3" gives a float,
    // "Datum1" a date when the value parses as one, and any other column gives text.
    if (column.startsWith(QLatin1String("Zahl"), Qt::CaseInsensitive))
        return f.asFloat();
    if (column.startsWith(QLatin1String("Datum"), Qt::CaseInsensitive)) {
        const QDateTime dt = f.asDateTime();
        // A stored text that is no date is kept as it stands rather than lost.
        return dt.isValid() ? QVariant(dt) : f.value();
    }
    return f.asString();
}

EditJournal::EditJournal(QueryFactory factory, QString table) : m_factory(std::move(factory)), m_table(std::move(table))
{}

std::unique_ptr<Query> EditJournal::query() const
{
    if (!m_factory)
        throw SqlError(QStringLiteral("the edit journal has no query factory"));
    // A blank or whitespace-only table name throws here, before any statement is built.
    if (!configured())
        throw SqlError(QStringLiteral("the edit journal has no table"));
    auto q = m_factory();
    if (!q)
        throw SqlError(QStringLiteral("the edit journal's query factory gave no query"));
    return q;
}

// the list form's acts

void EditJournal::addNew(const QUuid &guid, int mandant, int list, int parent, int sub, int lpe, const QDateTime &at)
{
    auto q = query();
    q->setSql(QStringLiteral("insert into ") + m_table
              + QStringLiteral(" (MandantID, PLD_ID, OBJ_ID, PAR_ID, SUB_ID, EDITGUID, EDITistNeu, EDITstatus, "
                               "LPE_ID, MUTTimeStamp, TYPSQL) values (:MandantID, :PLD_ID, :OBJ_ID, :PAR_ID, "
                               ":SUB_ID, :EDITGUID, :EDITistNeu, :EDITstatus, :LPE_ID, :MUTTimeStamp, :TYPSQL)"));
    q->setParam(QStringLiteral("MandantID"), mandant);
    q->setParam(QStringLiteral("PLD_ID"), list);
    q->setParam(QStringLiteral("OBJ_ID"), -1);
    q->setParam(QStringLiteral("PAR_ID"), parent);
    q->setParam(QStringLiteral("SUB_ID"), sub);
    q->setParam(QStringLiteral("EDITGUID"), guidText(guid));
    // hasPendingNew counts rows with EditIstNeu = 1 for the list and parent, so this row is what
    // it finds.
    q->setParam(QStringLiteral("EDITistNeu"), 1);
    q->setParam(QStringLiteral("EDITstatus"), 1);
    q->setParam(QStringLiteral("LPE_ID"), lpe);
    q->setParam(QStringLiteral("MUTTimeStamp"), at);
    q->setParam(QStringLiteral("TYPSQL"), 1);
    q->execSql();
}

void EditJournal::addCopy(const QUuid &guid, const Query &record, int lpe, const QDateTime &at)
{
    // The columns in spalten are copied from the record, and those in eigene are set here. namen
    // holds ":" plus each name in the same order as spalten followed by eigene, so columns and
    // parameters line up.
    QStringList spalten{QStringLiteral("MandantID"), QStringLiteral("PLD_ID"),     QStringLiteral("OBJ_ID"),
                        QStringLiteral("PAR_ID"),    QStringLiteral("Sortierung"), QStringLiteral("Header")};
    spalten << tables::wertSpaltenNamen() << QStringLiteral("FlagGeloescht");
    QStringList namen;
    for (const QString &s : spalten)
        namen << QLatin1Char(':') + s;
    const QStringList eigene{QStringLiteral("EDITGUID"), QStringLiteral("EDITistNeu"),   QStringLiteral("EDITstatus"),
                             QStringLiteral("LPE_ID"),   QStringLiteral("MUTTimeStamp"), QStringLiteral("TYPSQL"),
                             QStringLiteral("SUB_ID")};
    for (const QString &s : eigene)
        namen << QLatin1Char(':') + s;

    auto ins = query();
    ins->setSql(QStringLiteral("insert into ") + m_table + QStringLiteral(" (")
                + (spalten + eigene).join(QStringLiteral(", ")) + QStringLiteral(") values (")
                + namen.join(QStringLiteral(", ")) + QStringLiteral(")"));
    // The four key columns are bound as integers, Sortierung and Header as text or NULL, and the
    // value columns re-typed by typedValue. The copy's FlagGeloescht is always false.
    for (const char *c : {"MandantID", "PLD_ID", "OBJ_ID", "PAR_ID"})
        ins->setParam(QLatin1String(c), record.fieldByName(QLatin1String(c)).asInteger());
    for (const char *c : {"Sortierung", "Header"}) {
        const Field f = record.fieldByName(QLatin1String(c));
        ins->setParam(QLatin1String(c), f.isNull() ? QVariant() : QVariant(f.asString()));
    }
    for (const QString &c : tables::wertSpaltenNamen())
        ins->setParam(c, typedValue(c, record.fieldByName(c)));
    ins->setParam(QStringLiteral("FlagGeloescht"), false);
    ins->setParam(QStringLiteral("EDITGUID"), guidText(guid));
    ins->setParam(QStringLiteral("EDITistNeu"), 0);
    ins->setParam(QStringLiteral("EDITstatus"), 1);
    ins->setParam(QStringLiteral("LPE_ID"), lpe);
    ins->setParam(QStringLiteral("MUTTimeStamp"), at);
    ins->setParam(QStringLiteral("TYPSQL"), 2);
    // SUB_ID is listed among the journal's own columns but is still taken from the record.
    ins->setParam(QStringLiteral("SUB_ID"), record.fieldByName(QStringLiteral("SUB_ID")).asInteger());
    ins->execSql();
}

void EditJournal::writeValue(const QUuid &guid, const QString &column, const QVariant &value)
{
    // The column's name goes into the statement: only a value column may.
    if (!tables::wertSpaltenNamen().contains(column))
        throw SqlError(QStringLiteral("not a value column of the journal: ") + column);
    auto q = query();
    q->setSql(QStringLiteral("update ") + m_table + QStringLiteral(" set ") + column
              + QStringLiteral(" = :wert where EDITGUID = :dieGuid"));
    q->setParam(QStringLiteral("wert"), value);
    q->setParam(QStringLiteral("dieGuid"), guidText(guid));
    q->execSql();
    // No row holds that GUID, for example after remove() or removeUnfinished() took it. The value
    // then has nowhere to go, and this is reported instead of passing silently.
    if (q->rowsAffected() < 1)
        throw SqlError(QStringLiteral("the journal row of the open edit is gone"));
}

std::unique_ptr<Query> EditJournal::row(const QUuid &guid)
{
    auto z = query();
    z->setSql(QStringLiteral("select * from ") + m_table + QStringLiteral(" where EDITGUID = :dieGuid"));
    z->setParam(QStringLiteral("dieGuid"), guidText(guid));
    // The query comes back open; a caller learns that no row exists from eof().
    z->open();
    return z;
}

void EditJournal::finish(const QUuid &guid)
{
    auto s = query();
    s->setSql(QStringLiteral("update ") + m_table + QStringLiteral(" set EDITStatus = 2 where EDITGUID = :dieGuid"));
    s->setParam(QStringLiteral("dieGuid"), guidText(guid));
    // A GUID with no row changes nothing here and raises no error.
    s->execSql();
}

void EditJournal::finishAs(const QUuid &guid, int typSql)
{
    auto q = query();
    q->setSql(QStringLiteral("update ") + m_table
              + QStringLiteral(" set TYPSQL = :typ, EDITStatus = 2 Where EDITGUID = :dieGuid"));
    q->setParam(QStringLiteral("typ"), typSql);
    q->setParam(QStringLiteral("dieGuid"), guidText(guid));
    q->execSql();
}

void EditJournal::remove(const QUuid &guid)
{
    auto q = query();
    q->setSql(QStringLiteral("delete from ") + m_table + QStringLiteral(" where EDITGUID = :dieGuid"));
    q->setParam(QStringLiteral("dieGuid"), guidText(guid));
    q->execSql();
}

int EditJournal::removeUnfinished(int mandant, const QUuid &keep)
{
    auto q = query();
    // Only this company's rows still at status 1 go, and the edit named by keep is spared, so an
    // act in progress survives.
    q->setSql(QStringLiteral("delete from ") + m_table + QStringLiteral(" where MandantID = ") + numberText(mandant)
              + QStringLiteral(" and EDITstatus = 1 and EDITGUID <> :offen"));
    q->setParam(QStringLiteral("offen"), keep.isNull() ? QString() : guidText(keep));
    q->execSql();
    return q->rowsAffected();
}

bool EditJournal::hasPendingNew(int mandant, int list, int parent)
{
    auto q = query();
    q->setSql(
        QStringLiteral(" Select count(*) Anzahl from  ") + m_table
        + QStringLiteral(" where MandantID = :mandantid and PLD_ID = :PLDID and PAR_ID = :PARID and EditIstNeu = 1"));
    q->setParam(QStringLiteral("mandantid"), mandant);
    q->setParam(QStringLiteral("PLDID"), list);
    q->setParam(QStringLiteral("PARID"), parent);
    q->open();
    // count(*) yields one row even when nothing matches; the eof check guards the field read
    // anyway.
    return !q->eof() && q->fields(0).asInteger() > 0;
}

QString EditJournal::markJoin(int mandant, int list, const QString &dataTable) const
{
    // List 0 leaves out the PLD_ID filter, so the join covers the journal rows of every list of
    // the company.
    const QString listeImJournal = list == 0 ? QString() : QStringLiteral(" AND PLD_ID = ") + numberText(list);
    // Each group shares one MandantID, so the sum is the company number times the group's row
    // count. For example, company 7 with two journal rows for a record gives jSumme 14, and a
    // record with none gets NULL from the LEFT JOIN.
    return QStringLiteral(
               " LEFT JOIN (select MandantID jMandant, PLD_ID jListe, OBJ_ID jObjekt, sum(MandantID) jSumme from ")
           + m_table + QStringLiteral(" Where MandantID = ") + numberText(mandant) + listeImJournal
           + QStringLiteral(" group by MandantID, PLD_ID, OBJ_ID) j ON j.jMandant = ") + dataTable
           + QStringLiteral(".MandantID AND j.jListe = ") + dataTable + QStringLiteral(".PLD_ID AND j.jObjekt = ")
           + dataTable + QStringLiteral(".OBJ_ID");
}

QString EditJournal::markSum(const QString &dataTable) const
{
    // A correlated subquery computes the same sum for the current row of dataTable, and ifnull
    // turns "no journal rows" into 0.
    return QStringLiteral("ifnull((select sum(mandantID) from ") + m_table + QStringLiteral(" where MandantID = ")
           + dataTable + QStringLiteral(".MandantID AND ") + QStringLiteral(" PLD_ID = ") + dataTable
           + QStringLiteral(".PLD_ID AND OBJ_ID = ") + dataTable + QStringLiteral(".OBJ_ID ),0)");
}

// the upload

std::unique_ptr<Query> EditJournal::finishedRows(int mandant)
{
    auto edit = query();
    // In the order the rows were made: the server applies the changes in
    // the order they arrive, so a later save must not overtake an earlier one.
    edit->setSql(QStringLiteral(" select * from ") + m_table + QStringLiteral(" where EDITstatus = 2 AND MandantID = ")
                 + numberText(mandant) + QStringLiteral(" ORDER BY rowid"));
    edit->open();
    return edit;
}

void EditJournal::markCopied(const QVariant &guid)
{
    auto q = query();
    // guid is bound exactly as the row holds it, not through guidText, so it matches the stored
    // form whatever its case or braces.
    q->setSql(QStringLiteral(" Update ") + m_table + QStringLiteral(" set EDITstatus = :status ")
              + QStringLiteral(" where EDITGUID = :guid"));
    q->setParam(QStringLiteral("status"), 3);
    q->setParam(QStringLiteral("guid"), guid);
    q->execSql();
}

void EditJournal::removeProcessed(const QString &guid)
{
    auto q = query();
    // Only the stored column is upper-cased, so guid must already be upper case. "{AB}" then
    // matches a stored "{ab}" as well as a stored "ab".
    q->setSql(QStringLiteral(" delete from ") + m_table
              + QStringLiteral(" where upper(EDITGUID) = :guid OR upper(EDITGUID) = :guidOhne"));
    q->setParam(QStringLiteral("guid"), guid);
    q->setParam(QStringLiteral("guidOhne"), withoutBraces(guid));
    q->execSql();
}

// the download

std::set<std::tuple<int, int, int>> EditJournal::waitingRecords(int mandant)
{
    std::set<std::tuple<int, int, int>> warten;
    auto j = query();
    j->setSql(QStringLiteral(" select PLD_ID, OBJ_ID, SUB_ID from ") + m_table
              + QStringLiteral(" where MandantID = :MandantID and (ifnull(EDITstatus, 0) <> 1 or TYPSQL = 3)"));
    j->setParam(QStringLiteral("MandantID"), mandant);
    j->open();
    for (; !j->eof(); j->next())
        warten.emplace(j->fields(0).asInteger(), j->fields(1).asInteger(), j->fields(2).asInteger());
    return warten;
}

// the store

void EditJournal::removeAll()
{
    auto q = query();
    // Without a WHERE clause, this clears the rows of every company.
    q->setSql(QStringLiteral(" delete from  ") + m_table);
    q->execSql();
}

void EditJournal::removeCompany(int mandant)
{
    auto q = query();
    q->setSql(QStringLiteral(" delete from ") + m_table + QStringLiteral(" where MandantID = :ID"));
    q->setParam(QStringLiteral("ID"), mandant);
    q->execSql();
}
