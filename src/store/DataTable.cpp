/*
 * Carries out every write of the data table. A DataTable only holds a query factory and a table
 * name, and begin() makes a Change whose TransactionHolder runs on a query of its own. Each write
 * of the Change first passes mayWrite(), then runs one statement on a fresh query from the
 * factory, and notes either the list it touched (m_lists) or that the whole company changed
 * (m_company). commit() hands those notes to DatenStand around the transaction's commit. A
 * RowInsert prepares its INSERT OR REPLACE once and keeps its query and parameter slots, so
 * insertRow only binds and executes.
 */
#include "store/DataTable.h"

#include "platform/text.h"
#include "store/DatenStand.h"
#include "store/StoreNames.h"
#include "tables/SyncTabelle.h"

#include <QStringList>

#include <stdexcept>

using platform::sql::Query;
using platform::sql::SqlError;
using platform::sql::TransactionHolder;
using platform::text::numberText;

const QString &DataTable::defaultTable()
{
    return QXU_SyncTabelle;
}

DataTable::DataTable(QueryFactory factory, QString table) : m_factory(std::move(factory)), m_table(std::move(table)) {}

DataTable::Change DataTable::begin(int mandant, TransactionHolder::Options options) const
{
    return Change(*this, mandant, std::move(options));
}

// The parameter names follow the column list one to one, so for columns A and B the statement ends
// in "( A, B )VALUES( :A, :B)". Each parameter's slot is kept in column order, which is what lets
// insertRow bind values by position.
DataTable::RowInsert::RowInsert(const DataTable &table)
{
    if (!table.m_factory)
        throw SqlError(QStringLiteral("data table without a query factory"));
    m_query = table.m_factory();
    const QStringList &spalten = QXU_SyncTabelleSpalten();
    QString params;
    for (const QString &c : spalten)
        params += (params.isEmpty() ? QStringLiteral(":") : QStringLiteral(", :")) + c;
    m_query->setSql(QStringLiteral(" INSERT OR REPLACE into ") + table.m_table + QStringLiteral(" ( ")
                    + spalten.join(QStringLiteral(", ")) + QStringLiteral(" )VALUES( ") + params + QStringLiteral(")"));
    for (const QString &c : spalten)
        m_slots.push_back(m_query->paramSlot(c));
}

// the change

DataTable::Change::Change(const DataTable &table, int mandant, TransactionHolder::Options options)
    : m_factory(table.m_factory), m_table(table.m_table), m_mandant(mandant)
{
    // The holder gets its own query from the same factory. Whether it started the transaction or
    // joined one already open is what mayWrite() later asks it.
    m_tr = std::make_unique<TransactionHolder>(query(), std::move(options));
}

void DataTable::Change::mayWrite() const
{
    // Runs before each write's statement, so a joined change throws with nothing written.
    if (m_tr->joined())
        throw SqlError(QStringLiteral("a write of the data table inside a transaction it does not hold"));
}

std::unique_ptr<Query> DataTable::Change::query() const
{
    if (!m_factory)
        throw SqlError(QStringLiteral("data table without a query factory"));
    auto q = m_factory();
    if (!q)
        throw SqlError(QStringLiteral("the query factory gave no query"));
    return q;
}

void DataTable::Change::insertRow(RowInsert &insert, std::span<const QVariant> values)
{
    mayWrite();
    // Values are bound by position into the prepared slots, so their count must match the slot
    // count exactly.
    if (values.size() != insert.m_slots.size())
        throw std::logic_error("a data row of the wrong width");
    for (size_t i = 0; i < values.size(); ++i)
        insert.m_query->setParamAt(insert.m_slots[i], values[i]);
    // The second value in the table's order is taken as the list number and noted for report()
    // before the statement runs.
    m_lists.insert(values[1].toInt());
    insert.m_query->execSql();
}

bool DataTable::Change::keepRecord(int list, int record, int sub)
{
    mayWrite();
    auto q = query();
    q->setSql(QStringLiteral(" update ") + m_table + QStringLiteral(" set FlagGeloescht = 0 where MandantID = ")
              + numberText(m_mandant)
              + QStringLiteral(" and PLD_ID = :PLD_ID and OBJ_ID = :OBJ_ID and SUB_ID = :SUB_ID"));
    q->setParam(QStringLiteral("PLD_ID"), list);
    q->setParam(QStringLiteral("OBJ_ID"), record);
    q->setParam(QStringLiteral("SUB_ID"), sub);
    q->execSql();
    // No row of that record exists for this company, so nothing changed; the list is not noted and
    // report() leaves it out.
    if (q->rowsAffected() == 0)
        return false;
    m_lists.insert(list);
    return true;
}

void DataTable::Change::flagRows(qint64 from, qint64 to)
{
    mayWrite();
    // NOT INDEXED: by the company's index every statement would walk all of
    // the company's rows; the row id range is what bounds a statement.
    auto q = query();
    // With from 1000 and to 2000 the statement flags row ids 1000 to 1999. With to -1 the upper
    // bound and its parameter are both left out, and every row from 1000 on is flagged.
    q->setSql(QStringLiteral(" Update ") + m_table + QStringLiteral(" NOT INDEXED SET FlagGeloescht = 1 ")
              + QStringLiteral(" Where MandantID = ") + numberText(m_mandant) + QStringLiteral(" AND rowid >= :ab")
              + (to < 0 ? QString() : QStringLiteral(" AND rowid < :bis")));
    q->setParam(QStringLiteral("ab"), from);
    if (to >= 0)
        q->setParam(QStringLiteral("bis"), to);
    // The flags change the company's rows (a list may filter on them).
    m_company = true;
    q->execSql();
}

bool DataTable::Change::deleteFlagged()
{
    mayWrite();
    auto q = query();
    q->setSql(QStringLiteral(" delete from ") + m_table + QStringLiteral(" where MandantID = ") + numberText(m_mandant)
              + QStringLiteral(" and FlagGeloescht <> 0"));
    q->execSql();
    // When nothing was deleted, m_company stays as it was, so an empty delete reports nothing.
    if (q->rowsAffected() == 0)
        return false;
    m_company = true;
    return true;
}

void DataTable::Change::setValues(int list, int record, int sub, const Values &values)
{
    mayWrite();
    QStringList sets;
    // Each column of values gets a parameter of the same name in the SET part. The key parameters
    // carry an x prefix so they cannot clash with a value column that has the same name.
    for (const auto &[spalte, wert] : values)
        sets << spalte + QStringLiteral(" = :") + spalte;
    auto u = query();
    u->setSql(QStringLiteral("update ") + m_table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
              + QStringLiteral(" where MandantID = :xMandantID and PLD_ID = :xPLD_ID and OBJ_ID = :xOBJ_ID "
                               "and SUB_ID = :xSUB_ID"));
    for (const auto &[spalte, wert] : values)
        u->setParam(spalte, wert);
    u->setParam(QStringLiteral("xMandantID"), m_mandant);
    u->setParam(QStringLiteral("xPLD_ID"), list);
    u->setParam(QStringLiteral("xOBJ_ID"), record);
    u->setParam(QStringLiteral("xSUB_ID"), sub);
    m_lists.insert(list);
    u->execSql();
}

void DataTable::Change::deleteRecord(int list, int record, int sub)
{
    mayWrite();
    auto d = query();
    // The numbers go into the statement text through numberText rather than as bound parameters.
    d->setSql(QStringLiteral("delete from ") + m_table + QStringLiteral(" where mandantid = ") + numberText(m_mandant)
              + QStringLiteral(" and PLD_ID = ") + numberText(list) + QStringLiteral(" and OBJ_ID = ")
              + numberText(record) + QStringLiteral(" and SUB_ID = ") + numberText(sub));
    m_lists.insert(list);
    d->execSql();
}

void DataTable::Change::removeCompany()
{
    mayWrite();
    auto q = query();
    q->setSql(QStringLiteral(" delete from ") + m_table + QStringLiteral(" where MandantID = :ID"));
    q->setParam(QStringLiteral("ID"), m_mandant);
    m_company = true;
    q->execSql();
}

void DataTable::Change::report() const
{
    // A company-wide change is reported as list 0 only. Stand() takes the (company, 0) entry into
    // every list's count, so reporting each list as well would add nothing.
    if (m_company) {
        DatenStand::Geaendert(m_mandant, 0);
        return;
    }
    for (const int pld : m_lists)
        DatenStand::Geaendert(m_mandant, pld);
}

// Before the commit is visible, so no fill keeps using a copy of the old
// rows once they are replaced, and again after it, so a copy read from the
// old rows meanwhile is not kept either.
void DataTable::Change::commit()
{
    report();
    // When the commit throws, the second report is skipped and the exception leaves the change
    // open.
    m_tr->commit();
    report();
}
