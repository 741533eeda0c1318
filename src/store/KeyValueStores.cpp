/*
 * Builds and runs the SQL for reading and writing single values in the device table INTERNAL, the
 * per-company table QXU_Grundlagen and the company settings rows of QXU_SyncTabelle. Every
 * statement gets a fresh query from the factory. The reads go through selectOne, which binds the
 * company (when given), the key and an optional value, and returns the first column of the first
 * row. The static toInt and toText helpers turn that variant into a value, with a fallback for
 * absent or NULL.
 */
#include "store/KeyValueStores.h"

#include "platform/field.h"
#include "store/dm1.h"
#include "tables/ListIdsFieldTypes.h"

const QString KeyValueStores::IntColumn = QStringLiteral("INTVALUE");
const QString KeyValueStores::TextColumn = QStringLiteral("TXTVALUE");

namespace {

const QString kDeviceCondition = QStringLiteral(" WHERE KEYVALUE = :KEYVALUE");
const QString kCompanyCondition = QStringLiteral(" WHERE MandantID = :MandantID and KEYVALUE = :KEYVALUE");
// The settings list id is put into the SQL as a number. The key is matched against the row's Text1
// rather than a KEYVALUE column.
const QString kSettingCondition = QStringLiteral(" WHERE MandantID = :MandantID and PLD_ID = ")
                                  + QString::number(tables::listid::CompanySettings)
                                  + QStringLiteral(" and Text1 = :KEYVALUE");

} // namespace

KeyValueStores::KeyValueStores(QueryFactory factory) : m_factory(std::move(factory)) {}

// mandantId < 0: a device key (no company parameter).
QVariant KeyValueStores::selectOne(const QString &sql, int mandantId, const QString &key, const QVariant *value) const
{
    auto q = m_factory();
    q->setSql(sql);
    if (mandantId >= 0)
        q->setParam(QStringLiteral("MandantID"), mandantId);
    q->setParam(QStringLiteral("KEYVALUE"), key);
    if (value)
        q->setParam(QStringLiteral("VALUE"), *value);
    q->open();
    // No row and a NULL column both give an invalid variant, so callers cannot tell an absent key
    // from a NULL value.
    if (q->eof() || q->fields(0).isNull())
        return {};
    return q->fields(0).value();
}

QVariant KeyValueStores::device(const QString &key, const QString &column) const
{
    return selectOne(QStringLiteral(" SELECT ") + column + QStringLiteral(" FROM ") + TabINTERNAL + kDeviceCondition,
                     -1, key);
}

// SELECT * tests only whether a row exists, so a key whose values are all NULL still counts as
// present here, while device() reads it as invalid.
bool KeyValueStores::deviceHas(const QString &key) const
{
    auto q = m_factory();
    q->setSql(QStringLiteral(" SELECT * FROM ") + TabINTERNAL + kDeviceCondition);
    q->setParam(QStringLiteral("KEYVALUE"), key);
    q->open();
    return !q->eof();
}

void KeyValueStores::setDevice(const QString &key, const QString &column, const QVariant &value) const
{
    // setDevice checks first and then picks the statement. UPDATE touches only the named column of
    // an existing row. INSERT sets the key and that column, leaving the other column to the
    // table's default.
    const bool found = deviceHas(key);
    auto q = m_factory();
    if (found)
        q->setSql(QStringLiteral(" UPDATE ") + TabINTERNAL + QStringLiteral(" SET ") + column
                  + QStringLiteral(" = :VALUE WHERE KEYVALUE = :KEYVALUE"));
    else
        q->setSql(QStringLiteral(" INSERT INTO ") + TabINTERNAL + QStringLiteral(" (KEYVALUE, ") + column
                  + QStringLiteral(") VALUES (:KEYVALUE, :VALUE)"));
    q->setParam(QStringLiteral("KEYVALUE"), key);
    q->setParam(QStringLiteral("VALUE"), value);
    q->execSql();
}

QVariant KeyValueStores::company(int mandantId, const QString &key, const QString &column) const
{
    return selectOne(QStringLiteral(" SELECT ") + column + QStringLiteral(" FROM ") + QXU_Grundlagen
                         + kCompanyCondition,
                     mandantId, key);
}

void KeyValueStores::setCompany(int mandantId, const QString &key, const QString &column, const QVariant &value) const
{
    auto q = m_factory();
    // INSERT OR REPLACE removes a row it conflicts with and inserts a new one, so only the named
    // column takes the given value.
    q->setSql(QStringLiteral(" INSERT OR REPLACE into ") + QXU_Grundlagen + QStringLiteral(" (MandantID, KEYVALUE, ")
              + column + QStringLiteral(")  VALUES  (:MandantID, :KEYVALUE, :VALUE)"));
    q->setParam(QStringLiteral("MandantID"), mandantId);
    q->setParam(QStringLiteral("KEYVALUE"), key);
    q->setParam(QStringLiteral("VALUE"), value);
    q->execSql();
}

// IS compares NULL as a value; the bound value meets the column's affinity as
// it would when stored, so equal here means the same stored row.
bool KeyValueStores::deviceUnchanged(const QString &key, const QString &column, const QVariant &value) const
{
    // SELECT 1 yields a valid variant only when a row matches. Binding an invalid variant as NULL
    // makes IS match a NULL column.
    return selectOne(QStringLiteral(" SELECT 1 FROM ") + TabINTERNAL + kDeviceCondition + QStringLiteral(" and ")
                         + column + QStringLiteral(" IS :VALUE"),
                     -1, key, &value)
        .isValid();
}

bool KeyValueStores::companyUnchanged(int mandantId, const QString &key, const QString &column,
                                      const QVariant &value) const
{
    // The other column as the table's default puts it back.
    const QString andere = column == TextColumn ? QStringLiteral(" and INTVALUE IS 0")
                                                : QStringLiteral(" and TXTVALUE IS ''");
    // For TextColumn with value "x", the row must hold TXTVALUE IS 'x' and INTVALUE IS 0. The row
    // setCompany would write must therefore already be there as a whole.
    return selectOne(QStringLiteral(" SELECT 1 FROM ") + QXU_Grundlagen + kCompanyCondition + QStringLiteral(" and ")
                         + column + QStringLiteral(" IS :VALUE") + andere,
                     mandantId, key, &value)
        .isValid();
}

QVariant KeyValueStores::companySetting(int mandantId, const QString &key, const QString &column) const
{
    return selectOne(QStringLiteral(" SELECT ") + column + QStringLiteral(" from ") + QXU_SyncTabelle
                         + kSettingCondition,
                     mandantId, key);
}

int KeyValueStores::toInt(const QVariant &v, int fallback)
{
    // Converts through platform::Field. An invalid variant, meaning absent or NULL, skips the
    // conversion and returns the fallback.
    return v.isValid() ? platform::Field({}, v).asInteger() : fallback;
}

QString KeyValueStores::toText(const QVariant &v, const QString &fallback)
{
    return v.isValid() ? platform::Field({}, v).asString() : fallback;
}
