/*
 * Wraps every statement on the QXU_Aenderungen table. Each method gets a fresh query from the
 * factory, sets its SQL and parameters, and runs it. addCopy writes rows with status 2, pending
 * lists them, and markSent sets them to 3. removeProcessed, removeCompany and removeAll delete
 * rows.
 */
#include "store/ChangeTable.h"

#include "platform/text.h"
#include "store/StoreNames.h"
#include "tables/Spalten.h"

#include <QStringList>

using platform::sql::Query;
using platform::sql::SqlError;
using platform::text::numberText;

namespace {

QString withoutBraces(const QString &guid)
{
    // Drops the first and last character, so "{AB-12}" becomes "AB-12". The input is assumed to be
    // braced.
    return guid.mid(1, guid.size() - 2);
}

// The insert of a copied journal row, as status 2 (to send).
const QString &insertSql()
{
    // The statement is built once, on the first call, and reused after that.
    static const QString sql = [] {
        QStringList spalten{QStringLiteral("MandantID"), QStringLiteral("PAT_GUID"), QStringLiteral("PLD_ID"),
                            QStringLiteral("OBJ_ID"), QStringLiteral("PAR_ID")};
        spalten << tables::wertSpaltenNamen();
        spalten << QStringLiteral("MUTTimeStamp") << QStringLiteral("EditStatus") << QStringLiteral("LPE_ID")
                << QStringLiteral("TYPSQL") << QStringLiteral("SUB_ID");
        QStringList params;
        // EditStatus becomes the literal 2, so callers bind no status. Every other column becomes
        // a named parameter of the same name, giving for example "( MandantID, PAT_GUID, … )
        // VALUES ( :MandantID, :PAT_GUID, …, 2, :LPE_ID, … )".
        for (const QString &s : spalten)
            params << (s == QLatin1String("EditStatus") ? QStringLiteral("2") : QStringLiteral(":") + s);
        return QStringLiteral("  INSERT OR REPLACE into ") + QXU_Aenderungen + QStringLiteral(" ( ")
               + spalten.join(QStringLiteral(", ")) + QStringLiteral(" )VALUES( ") + params.join(QStringLiteral(", "))
               + QStringLiteral(")");
    }();
    return sql;
}

} // namespace

ChangeTable::ChangeTable(QueryFactory factory) : m_factory(std::move(factory)) {}

std::unique_ptr<Query> ChangeTable::query() const
{
    // Both a missing factory and a factory that returns null throw SqlError, so the methods never
    // work on a null query.
    if (!m_factory)
        throw SqlError(QStringLiteral("the change table has no query factory"));
    auto q = m_factory();
    if (!q)
        throw SqlError(QStringLiteral("the change table's query factory gave no query"));
    return q;
}

void ChangeTable::addCopy(const Values &values)
{
    auto q = query();
    q->setSql(insertSql());
    // Names are bound as given, without a colon. They must match the column names in insertSql.
    for (const auto &[name, wert] : values)
        q->setParam(name, wert);
    q->execSql();
}

// A replaced row (INSERT OR REPLACE) is inserted anew and so takes the next
// rowid: the order of the rowids is the order of the copies, and the copy
// reads the journal in the order its rows were made.
std::unique_ptr<Query> ChangeTable::pending(int mandant)
{
    auto a = query();
    // The company number goes into the SQL as text rather than as a bound parameter.
    a->setSql(QStringLiteral(" select * from ") + QXU_Aenderungen
              + QStringLiteral(" where EDITstatus = 2 AND MandantID = ") + numberText(mandant)
              + QStringLiteral(" ORDER BY rowid"));
    a->open();
    return a;
}

void ChangeTable::markSent(int mandant, const QVariant &guid)
{
    auto q = query();
    q->setSql(QStringLiteral(" Update ") + QXU_Aenderungen + QStringLiteral(" set EDITstatus = :status ")
              + QStringLiteral(" where PAT_GUID = :guid AND MandantID = ") + numberText(mandant));
    q->setParam(QStringLiteral("status"), 3);
    q->setParam(QStringLiteral("guid"), guid);
    q->execSql();
}

void ChangeTable::removeProcessed(const QString &guid)
{
    auto q = query();
    q->setSql(QStringLiteral(" delete from ") + QXU_Aenderungen
              + QStringLiteral(" where upper(PAT_GUID) = :guid OR upper(PAT_GUID) = :guidOhne"));
    q->setParam(QStringLiteral("guid"), guid);
    q->setParam(QStringLiteral("guidOhne"), withoutBraces(guid));
    q->execSql();
}

std::set<std::tuple<int, int, int>> ChangeTable::waitingRecords(int mandant)
{
    // The set removes duplicates, so several changes to one record give a single tuple. There is
    // no status filter, so it covers both status 2 and status 3.
    std::set<std::tuple<int, int, int>> warten;
    auto q = query();
    q->setSql(QStringLiteral(" select PLD_ID, OBJ_ID, SUB_ID from ") + QXU_Aenderungen
              + QStringLiteral(" where MandantID = :MandantID"));
    q->setParam(QStringLiteral("MandantID"), mandant);
    q->open();
    for (; !q->eof(); q->next())
        warten.emplace(q->fields(0).asInteger(), q->fields(1).asInteger(), q->fields(2).asInteger());
    return warten;
}

void ChangeTable::removeCompany(int mandant)
{
    auto q = query();
    q->setSql(QStringLiteral(" delete from ") + QXU_Aenderungen + QStringLiteral(" where MandantID = :ID"));
    q->setParam(QStringLiteral("ID"), mandant);
    q->execSql();
}

void ChangeTable::removeAll()
{
    auto q = query();
    q->setSql(QStringLiteral(" delete from  ") + QXU_Aenderungen);
    q->execSql();
}
