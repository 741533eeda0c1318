#pragma once

// The three key/value stores of the local database: INTERNAL (this device),
// QXU_Grundlagen (per company) and the company settings rows (list 99995 of
// the data table). One implementation for the data module and the sync run;
// each reaches the database through its own query factory and puts its own
// error policy (log and default, or throw) around these calls.

#include "platform/sql.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class KeyValueStores {
public:
    using QueryFactory = std::function<std::unique_ptr<platform::sql::Query>()>;

    static const QString IntColumn;  // "INTVALUE"
    static const QString TextColumn; // "TXTVALUE"

    explicit KeyValueStores(QueryFactory factory);

    // Every call throws on a database error. A key that is absent, or whose
    // value is NULL, reads as an invalid variant.
    QVariant device(const QString &key, const QString &column) const;
    bool deviceHas(const QString &key) const;
    // Changes only that column; the key's other value stays.
    void setDevice(const QString &key, const QString &column, const QVariant &value) const;

    QVariant company(int mandantId, const QString &key, const QString &column) const;
    // Replaces the whole row of a company key: the other value column gets
    // its default.
    void setCompany(int mandantId, const QString &key, const QString &column, const QVariant &value) const;

    // Whether the write of the same name would leave the file as it is: the
    // key's row already holds exactly what it would write (for a company key
    // also the other column's default). A writer that skips such a write
    // saves a write transaction and its fsyncs.
    bool deviceUnchanged(const QString &key, const QString &column, const QVariant &value) const;
    bool companyUnchanged(int mandantId, const QString &key, const QString &column, const QVariant &value) const;

    // A company setting row: "Zahl1" or "Memo1".
    QVariant companySetting(int mandantId, const QString &key, const QString &column) const;

    static int toInt(const QVariant &v, int fallback);
    static QString toText(const QVariant &v, const QString &fallback);

private:
    // value: bound as :VALUE when given.
    QVariant selectOne(const QString &sql, int mandantId, const QString &key, const QVariant *value = nullptr) const;

    QueryFactory m_factory;
};
